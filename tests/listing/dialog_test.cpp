// SPDX-License-Identifier: Apache-2.0
// The 导出房源图片 dialog and the window's hooks: the preview and the files come from the same drawing
// as fpdtool's, the logo is chosen once and remembered, a bad logo or size is said and changes
// nothing, 全部导出 writes every preset, and the window prints to scale over several sheets.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>

#include "designer/listing/listing.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/listingdialog.h"
#include "tests/listing/listingfixture.h"
#include "widget/graphwidget.h"

namespace {

// Goes through QString::fromUtf8 so names such as "幸福路 8.2号" are read as UTF-8, and back out
// through toStdString, which gives UTF-8 bytes for std::filesystem to use.
std::filesystem::path PathIn(const QTemporaryDir& dir, const char* name)
{
    return std::filesystem::path(dir.filePath(QString::fromUtf8(name)).toStdString());
}

// Writes a 200 x 80 magenta picture to use as the logo. The check is EXPECT_TRUE rather than
// ASSERT_TRUE because gtest's ASSERT macros can only be used in functions that return void.
std::filesystem::path WriteLogo(const QTemporaryDir& dir, const char* name)
{
    QImage logo(200, 80, QImage::Format_RGB32);
    logo.fill(QColor(255, 0, 255));
    const auto path = PathIn(dir, name);
    EXPECT_TRUE(logo.save(QString::fromStdString(path.string())));
    return path;
}

// The dialog keeps the logo and its other choices under the "Listing" settings group between
// instances, so each test begins and ends with that group removed. fAnswers supplies the save
// path, save filter, folder and logo to a dialog whose Scripted points at it, so no file dialog is
// shown.
class ListingDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this, a logo or style that an earlier test left behind would appear in Options()
        // and change previews and file names. TearDown removes the group again so that the next
        // test also starts from the defaults.
        QSettings().remove(QStringLiteral("Listing"));
        FillSmallFlat(fGraph);
    }
    void TearDown() override { QSettings().remove(QStringLiteral("Listing")); }
    QTemporaryDir fDir;
    TGraphControl fGraph;
    TListingDialog::TScriptedAnswers fAnswers;
};

} // namespace

TEST_F(ListingDialogTest, ThePreviewAndTheFileAreThePictureFpdtoolDraws)
{
    TListingDialog dialog(fGraph, QStringLiteral("幸福路"));
    dialog.Scripted = &fAnswers;
    TListingOptions o = dialog.Options();
    o.Preset = TListingPreset::lp1420x800;
    o.Title = QStringLiteral("幸福路 8 号");
    o.Style = TListingStyle::lsColour;
    dialog.SetOptions(o);
    // The preview is redrawn explicitly after SetOptions, before it is read.
    dialog.UpdatePreview();
    // The preview is the picture scaled into the preview box.
    ASSERT_FALSE(dialog.PreviewImage().isNull());
    // The check uses the width-to-height ratio, 1420 / 800 = 1.775, with a tolerance of 0.02. It
    // passes only if the picture was scaled into the box with its proportions kept, not stretched
    // to fill the box.
    EXPECT_NEAR(double(dialog.PreviewImage().width()) / dialog.PreviewImage().height(), 1420.0 / 800, 0.02);
    EXPECT_TRUE(dialog.Message().isEmpty()) << dialog.Message().toStdString();

    const auto out = PathIn(fDir, "a.png");
    fAnswers.SavePath = out;
    // ExportOne returns the files it wrote, one here. An empty list means nothing was written.
    ASSERT_EQ(dialog.ExportOne().size(), 1u);
    const QImage written(QString::fromStdString(out.string()));
    // The expected picture is rendered from the same graph, measured afresh, with the dialog's own
    // options. Both sides are converted to RGB32 because the loaded PNG may come back in another
    // format. Exact equality works because PNG keeps every pixel.
    const QImage expected = RenderListing(fGraph, MeasurePlan(fGraph), dialog.Options());
    EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB32) == expected);

    // A name ending in .pdf writes a PDF whatever the format box says.
    fAnswers.SavePath = PathIn(fDir, "a.pdf");
    // The filter answer is still the one used before, so only the ".pdf" in the name can select
    // PDF here. The first five bytes are then checked against the PDF header.
    ASSERT_EQ(dialog.ExportOne().size(), 1u);
    QFile pdf(QString::fromStdString(PathIn(fDir, "a.pdf").string()));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    // Cancelled: nothing.
    fAnswers.SavePath = std::optional<std::filesystem::path>();
    EXPECT_TRUE(dialog.ExportOne().empty());
}

TEST_F(ListingDialogTest, TheLogoIsChosenOnceAndABadOneIsRefused)
{
    const auto logo = WriteLogo(fDir, "logo.png");
    {
        TListingDialog dialog(fGraph, QString());
        dialog.Scripted = &fAnswers;
        fAnswers.Logo = logo;
        // ChooseLogo takes the path from fAnswers.Logo and, as the next check shows, stores it in
        // the options.
        dialog.ChooseLogo();
        EXPECT_EQ(dialog.Options().Logo, logo);
        // A file that is not a picture: the message names it, the logo stays.
        const auto text = PathIn(fDir, "notes.png");
        // The file has a .png name but holds "hello", so only its content, not its extension, can
        // make it fail as a picture.
        QFile f(QString::fromStdString(text.string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello");
        f.close();
        fAnswers.Logo = text;
        dialog.ChooseLogo();
        EXPECT_TRUE(dialog.Message().contains(QStringLiteral("notes.png"))) << dialog.Message().toStdString();
        EXPECT_EQ(dialog.Options().Logo, logo);
    }
    // The next dialog has it.
    TListingDialog again(fGraph, QString());
    EXPECT_EQ(again.Options().Logo, logo);
    // Gone since: the preview says so, and nothing can be exported until it is chosen again or cleared.
    std::filesystem::remove(logo);
    // The remembered logo file was deleted after it was stored. The preview therefore names the
    // missing file and stays null, and the tests above show that a refused state writes nothing.
    again.UpdatePreview();
    EXPECT_TRUE(again.Message().contains(QStringLiteral("logo.png"))) << again.Message().toStdString();
    EXPECT_TRUE(again.PreviewImage().isNull());
    // No UpdatePreview follows ClearLogo, so ClearLogo itself brings the preview back.
    again.ClearLogo();
    EXPECT_FALSE(again.PreviewImage().isNull());
}

TEST_F(ListingDialogTest, ARefusedSizeIsSaidAndNothingIsWritten)
{
    TListingDialog dialog(fGraph, QString());
    dialog.Scripted = &fAnswers;
    TListingOptions o = dialog.Options();
    o.Preset = TListingPreset::lpCustom;
    // The width of 25000 is beyond the 20000 that the message is expected to name, while the
    // height of 800 is ordinary.
    o.CustomSize = QSize(25000, 800);
    dialog.SetOptions(o);
    dialog.UpdatePreview();
    EXPECT_TRUE(dialog.Message().contains(QStringLiteral("20000"))) << dialog.Message().toStdString();
    fAnswers.SavePath = PathIn(fDir, "big.png");
    // The save path is answered, yet ExportOne returns nothing and no file appears. A refused size
    // therefore blocks the export itself, not only the preview.
    EXPECT_TRUE(dialog.ExportOne().empty());
    EXPECT_FALSE(std::filesystem::exists(PathIn(fDir, "big.png")));
}

TEST_F(ListingDialogTest, ANameTypedWithoutExtensionGetsTheChosenTypesOwn)
{
    TListingDialog dialog(fGraph, QStringLiteral("flat"));
    dialog.Scripted = &fAnswers;
    // Reads up to 64 leading bytes, or returns an empty array if the file cannot be opened. A
    // missing file therefore fails every startsWith check against a non-empty signature.
    auto head = [](const std::filesystem::path& file) {
        QFile f(QString::fromStdString(file.string()));
        return f.open(QIODevice::ReadOnly) ? f.read(64) : QByteArray();
    };
    // Each case holds the name typed, the type chosen in the save dialog's filter, the file name
    // expected on disk, and the signature that file must begin with: the PNG, JPEG and PDF
    // signatures, and an XML declaration for SVG.
    const struct
    {
        const char* Typed;
        TListingFormat Filter;
        const char* Written;
        QByteArray Magic;
    } cases[] = {
        {"listing", TListingFormat::lfPng, "listing.png", "\x89PNG"},
        {"listing", TListingFormat::lfJpeg, "listing.jpg", "\xFF\xD8\xFF"},
        {"listing", TListingFormat::lfPdf, "listing.pdf", "%PDF-"},
        {"listing", TListingFormat::lfSvg, "listing.svg", "<?xml"},
        // A dot in the name is no extension of a picture.
        {"幸福路 8.2号", TListingFormat::lfPng, "幸福路 8.2号.png", "\x89PNG"},
        // The name's own extension says the format whatever the type chosen.
        {"named.jpeg", TListingFormat::lfPng, "named.jpeg", "\xFF\xD8\xFF"},
    };
    // All cases export into the same folder. The name "listing" is exported four times and comes
    // out as four different files, one for each extension.
    for (const auto& c : cases) {
        fAnswers.SavePath = PathIn(fDir, c.Typed);
        fAnswers.SaveFilter = c.Filter;
        const auto written = dialog.ExportOne();
        ASSERT_EQ(written.size(), 1u) << c.Written << ": " << dialog.Message().toStdString();
        // The returned path is the name with the extension added, not the name as typed.
        EXPECT_EQ(written[0], PathIn(fDir, c.Written));
        EXPECT_TRUE(head(PathIn(fDir, c.Written)).startsWith(c.Magic)) << c.Written;
        // The message names the file actually written, extension included.
        EXPECT_TRUE(dialog.Message().contains(QString::fromUtf8(c.Written)))
            << dialog.Message().toStdString();
    }
    // None of the four exports of "listing" left a file under the bare name.
    EXPECT_FALSE(std::filesystem::exists(PathIn(fDir, "listing")));
    // 全部导出 names every file with its format's extension.
    const auto folder = PathIn(fDir, "all");
    std::filesystem::create_directory(folder);
    // ExportAll takes its folder from fAnswers.Folder and its format from the options, set to JPEG
    // just below. The filter answer from the last case plays no part here.
    fAnswers.Folder = folder;
    TListingOptions o = dialog.Options();
    o.Format = TListingFormat::lfJpeg;
    dialog.SetOptions(o);
    for (const auto& file : dialog.ExportAll()) {
        EXPECT_EQ(file.extension(), ".jpg") << file;
        EXPECT_TRUE(head(file).startsWith("\xFF\xD8\xFF")) << file;
    }
}

TEST_F(ListingDialogTest, ExportAllWritesEveryPresetBrandedAndNot)
{
    TListingDialog dialog(fGraph, QStringLiteral("flat"));
    dialog.Scripted = &fAnswers;
    fAnswers.Logo = WriteLogo(fDir, "logo.png");
    // With a logo chosen, ExportAll also writes branded copies, marked by the "_logo" suffix.
    dialog.ChooseLogo();
    const auto folder = PathIn(fDir, "out");
    std::filesystem::create_directory(folder);
    fAnswers.Folder = folder;
    const auto files = dialog.ExportAll();
    // The five names show the 1024x768 preset only without the logo, while 1420x800 and 2048 come
    // both with and without it. Names are built as the title, an underscore, then the preset.
    ASSERT_EQ(files.size(), 5u);
    for (const char* name : {"flat_1024x768.png", "flat_1420x800.png", "flat_2048.png",
                             "flat_1420x800_logo.png", "flat_2048_logo.png"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_EQ(QImage(QString::fromStdString((folder / "flat_1024x768.png").string())).size(),
              QSize(1024, 768));
}

TEST_F(ListingDialogTest, ExportAllWritesThePlanAndThe3DViewOfEveryPreset)
{
    TListingDialog dialog(fGraph, QStringLiteral("flat"));
    dialog.Scripted = &fAnswers;
    TListingOptions o = dialog.Options();
    o.Style = TListingStyle::lsDrafting;
    // With both batch flags set, every preset gives a plan and a view whose name ends in "_3d", so
    // the three presets give six files.
    o.BatchPlan = true;
    o.Batch3D = true;
    o.ViewAngle = 90;
    dialog.SetOptions(o);
    const auto folder = PathIn(fDir, "views");
    std::filesystem::create_directory(folder);
    fAnswers.Folder = folder;
    const auto files = dialog.ExportAll();
    ASSERT_EQ(files.size(), 6u);
    for (const char* size : {"1024x768", "1420x800", "2048"}) {
        SCOPED_TRACE(size);
        const auto plan = folder / (std::string("flat_") + size + ".png");
        const auto view = folder / (std::string("flat_") + size + "_3d.png");
        ASSERT_TRUE(std::filesystem::exists(plan));
        ASSERT_TRUE(std::filesystem::exists(view));
        const QImage a(QString::fromStdString(plan.string())), b(QString::fromStdString(view.string()));
        // Sizes are compared only for the two fixed presets. For the 2048 preset the test does not
        // require the plan and the view to be the same size.
        if (std::string(size) != "2048") {
            EXPECT_EQ(a.size(), b.size());
        }
        // Whatever their sizes, the plan and the 3D view must differ as pictures, which shows the
        // view is not the plan saved twice.
        EXPECT_FALSE(a == b);
    }
    // The 3D view alone.
    o.BatchPlan = false;
    dialog.SetOptions(o);
    const auto only = PathIn(fDir, "only3d");
    std::filesystem::create_directory(only);
    fAnswers.Folder = only;
    for (const auto& file : dialog.ExportAll())
        EXPECT_TRUE(file.stem().string().ends_with("_3d")) << file;
}

TEST_F(ListingDialogTest, TheDraftingAndViewChoicesAreKeptForTheNextPlan)
{
    TListingOptions o;
    {
        TListingDialog dialog(fGraph, QString());
        dialog.Scripted = &fAnswers;
        o = dialog.Options();
        o.Style = TListingStyle::lsDrafting;
        o.RoomFill = TRoomFill::rfPlain;
        o.WallFill = TWallFill::wfHatched;
        o.RoomAreas = false;
        o.TitleBlock = true;
        o.View = TListingView::lv3D;
        o.ViewAngle = 135;
        o.ViewTilt = 50;
        o.Batch3D = true;
        // The preview is drawn once as the 3D view and once as the plan, and the two must differ.
        // The view is then set back to 3D so that lv3D is what is kept.
        dialog.SetOptions(o);
        // The preview follows: the 3D view differs from the plan.
        dialog.UpdatePreview();
        const QImage view = dialog.PreviewImage();
        o.View = TListingView::lvPlan;
        dialog.SetOptions(o);
        dialog.UpdatePreview();
        EXPECT_FALSE(view.isNull());
        EXPECT_FALSE(view == dialog.PreviewImage());
        o.View = TListingView::lv3D;
        dialog.SetOptions(o);
        fAnswers.SavePath = PathIn(fDir, "kept.png");
        // An export is made before the dialog is destroyed at the end of the block. The next
        // dialog must then find every choice set above.
        ASSERT_EQ(dialog.ExportOne().size(), 1u);
    }
    TListingDialog again(fGraph, QString());
    const TListingOptions k = again.Options();
    EXPECT_EQ(k.Style, TListingStyle::lsDrafting);
    EXPECT_EQ(k.RoomFill, TRoomFill::rfPlain);
    EXPECT_EQ(k.WallFill, TWallFill::wfHatched);
    EXPECT_FALSE(k.RoomAreas);
    EXPECT_TRUE(k.TitleBlock);
    EXPECT_EQ(k.View, TListingView::lv3D);
    EXPECT_EQ(k.ViewAngle, 135);
    EXPECT_EQ(k.ViewTilt, 50);
    EXPECT_TRUE(k.Batch3D);
    // Settings edited by hand to nonsense fall back rather than turn the view into nothing.
    QSettings().setValue(QStringLiteral("Listing/ViewAngle"), QStringLiteral("nan"));
    QSettings().setValue(QStringLiteral("Listing/ViewTilt"), 400);
    QSettings().setValue(QStringLiteral("Listing/Style"), 9);
    // SettingsOptions is static and reads the options straight from the QSettings given. The
    // nonsense above must come back as a finite angle, a tilt of 80 and the drafting style.
    const TListingOptions f = TListingDialog::SettingsOptions(QSettings());
    EXPECT_TRUE(std::isfinite(f.ViewAngle));
    EXPECT_EQ(f.ViewTilt, 80);
    EXPECT_EQ(f.Style, TListingStyle::lsDrafting);
}

TEST(ListingWindow, TheToolBarOpensTheDialogAndPrintsGoToScale)
{
    QTemporaryDir dir;
    THouseDesigner window(DESIGNER_FOLDER);
    THouseDesigner::TScriptedAnswers answers;
    window.Scripted = &answers;
    FillSmallFlat(window.Canvas().Graph());
    // UpdateActions runs after the flat is filled, so the listing action's enabled state reflects
    // a plan that has rooms.
    window.UpdateActions();
    QAction* listing = window.Action(TActionId::actFileListing);
    ASSERT_NE(listing, nullptr);
    EXPECT_TRUE(listing->isEnabled());
    int shown = 0;
    // This callback runs with the dialog in place of showing it to a user. It counts the showings,
    // compares the dialog's rooms with a fresh measurement of the window's plan, and types the
    // address and area.
    answers.ListingDialog = [&](TListingDialog& dialog) {
        ++shown;
        EXPECT_EQ(dialog.Areas().Rooms.size(), MeasurePlan(window.Canvas().Graph()).Rooms.size());
        EXPECT_FALSE(dialog.PreviewImage().isNull());
        // On the first export of a plan the title starts empty.
        EXPECT_TRUE(dialog.Options().Title.isEmpty());
        // The agent types the address and 建筑面积 ...
        TListingOptions o = dialog.Options();
        o.Title = QStringLiteral("幸福路 8 号 3 单元 502");
        o.BuildingArea = QStringLiteral("89.5");
        dialog.SetOptions(o);
    };
    listing->trigger();
    EXPECT_EQ(shown, 1);
    // ... and finds them again at the next export of the same plan.
    answers.ListingDialog = [&](TListingDialog& dialog) {
        ++shown;
        EXPECT_EQ(dialog.Options().Title, QStringLiteral("幸福路 8 号 3 单元 502"));
        EXPECT_EQ(dialog.Options().BuildingArea, QStringLiteral("89.5"));
    };
    listing->trigger();
    EXPECT_EQ(shown, 2);

    // 1:50 on A4: the 12 m x 8 m flat is 240 x 160 mm and fits a sheet across; with a garden wall
    // 4 m beyond it, 320 mm do not.
    TGraphLink::CreateNew<TWallLine>(&window.Canvas().Graph(), nullptr, {{600, 0}, {800, 0}}, nullptr);
    const QString pdf = dir.filePath(QStringLiteral("plan.pdf"));
    // PrintToPdf sends FilePrint's output to this file, and PrintScale answers the scale question
    // with 1:50 on A4.
    answers.PrintToPdf = std::filesystem::path(pdf.toStdString());
    answers.PrintScale = TScalePrintOptions{50, QPageSize::A4, {}};
    window.FilePrint();
    QProcess info;
    // pdfinfo is run as an outside program and must be on the PATH. Its "Pages:" line gives the
    // sheet count, and the process is allowed up to 60 s.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString about = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(about.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << about.toStdString();
    // Fitted to the page, as before: one sheet.
    answers.PrintScale = std::optional<TScalePrintOptions>();
    window.FilePrint();
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // The plan is marked unmodified after the prints, and SaveChanges answers No in case a prompt
    // still comes when FileNew replaces the plan.
    window.Canvas().Graph().SetModified(false);

    // Another plan is another flat: no address.
    answers.SaveChanges = TPlanPrompt::TAnswer::No;
    window.FileNew();
    // The new plan is filled with the same flat, yet the title and area start empty. What is typed
    // is kept per plan, not matched by the plan's content.
    FillSmallFlat(window.Canvas().Graph());
    window.UpdateActions();
    answers.ListingDialog = [&](TListingDialog& dialog) {
        ++shown;
        EXPECT_TRUE(dialog.Options().Title.isEmpty());
        EXPECT_TRUE(dialog.Options().BuildingArea.isEmpty());
    };
    window.Action(TActionId::actFileListing)->trigger();
    EXPECT_EQ(shown, 3);
    window.Canvas().Graph().SetModified(false);
}
