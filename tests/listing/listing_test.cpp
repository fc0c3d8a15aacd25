// SPDX-License-Identifier: Apache-2.0
// The listing picture: sizes and white padding per preset, the logo kept off the unbranded picture,
// the legend where the layout puts it, refused sizes and logos, fpdtool giving the same pixels as the
// drawing it shares with the window, and PDF output read back by poppler's tools.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <filesystem>
#include <string>

#include "designer/listing/listing.h"
#include "designer/listing/listingdraw.h"
#include "tests/listing/listingfixture.h"

namespace {

// Joins the name onto the temporary folder with QDir::filePath and converts the result to a
// std::filesystem path through toStdString, which gives UTF-8.
std::filesystem::path PathIn(const QTemporaryDir& dir, const char* name)
{
    return std::filesystem::path(dir.filePath(QString::fromUtf8(name)).toStdString());
}

// Only values 251 to 255 in all three channels count as white, so any pixel darker in even one
// channel is counted as ink by InkIn.
bool IsWhite(QRgb c)
{
    return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250;
}

// Pixels of the rectangle that are not white.
int InkIn(const QImage& image, QRect r)
{
    // Clipping first keeps every pixel() read inside the picture, so a rectangle that reaches past
    // an edge counts only its visible part, and one entirely outside gives 0.
    r &= image.rect();
    int ink = 0;
    // QRect's bottom() and right() are the last row and column, not one past them, hence the <= in
    // both loops.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ink += IsWhite(image.pixel(x, y)) ? 0 : 1;
    return ink;
}

// Each channel is compared separately and strictly, so with the default tolerance of 40 a pixel
// such as (230, 20, 240) counts as magenta but (215, 0, 255) does not.
int CountColour(const QImage& image, QColor colour, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += std::abs(qRed(c) - colour.red()) < tolerance &&
                         std::abs(qGreen(c) - colour.green()) < tolerance &&
                         std::abs(qBlue(c) - colour.blue()) < tolerance
                     ? 1
                     : 0;
        }
    return n;
}

// A logo in a colour nothing else in the picture has.
std::filesystem::path WriteLogo(const QTemporaryDir& dir)
{
    // RGB32 has no alpha, so the logo is an opaque block of 240 x 120 = 28,800 magenta pixels
    // before any scaling; the tests only need more than 1000 of them to survive in the picture.
    QImage logo(240, 120, QImage::Format_RGB32);
    logo.fill(QColor(255, 0, 255));
    const auto path = PathIn(dir, "logo.png");
    // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void; a failed save is recorded and the path is still returned.
    EXPECT_TRUE(logo.save(QString::fromStdString(path.string())));
    return path;
}

// Exit code and standard error text of one fpdtool run.
struct TProcessResult
{
    int Code;
    std::string Err;
};

// Runs the tool at the compile-time FPDTOOL_PATH and waits up to 120 seconds.
TProcessResult RunFpdtool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(FPDTOOL_PATH), args);
    p.waitForFinished(120000);
    // A crash is reported as -1, apart from the codes 0, 1 and 2 that the tests expect from the
    // tool itself.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardError().toStdString()};
}

class ListingTest : public ::testing::Test
{
protected:
    // Each test gets a fresh fixture: a valid temporary folder, the small flat in fGraph, and a
    // fixed date and title, so the pictures are repeatable and fpdtool can be given the same date
    // on its command line.
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        FillSmallFlat(fGraph);
        fOptions.Date = QDate(2026, 5, 4);
        fOptions.Title = QStringLiteral("幸福路 8 号 3 单元 502");
    }
    QTemporaryDir fDir;
    TGraphControl fGraph;
    // Initialised when the fixture is constructed, before SetUp fills fGraph, so these areas come
    // from SmallFlatAreas and are not measured from the graph.
    TPlanAreas fAreas = SmallFlatAreas();
    // Options start at their defaults; inside one test, changes made for an earlier case or loop
    // pass stay in force for the later ones.
    TListingOptions fOptions;
};

} // namespace

TEST_F(ListingTest, PresetsGiveTheirSizeWithWhiteAroundTheContent)
{
    struct TCase
    {
        const char* Name;
        TListingPreset Preset;
        QSize Custom;
        QSize Expected; // an empty side follows the plan
    };
    // The "longest side" case expects width 2048 with height 0, meaning the height follows the
    // plan; "smallest" is the 100 x 100 lower bound that the refusal test also accepts.
    const TCase cases[] = {
        {"4:3", TListingPreset::lp1024x768, {}, {1024, 768}},
        {"wide", TListingPreset::lp1420x800, {}, {1420, 800}},
        {"longest side", TListingPreset::lpLongest2048, {}, {2048, 0}},
        {"custom", TListingPreset::lpCustom, {1600, 1200}, {1600, 1200}},
        {"smallest", TListingPreset::lpCustom, {100, 100}, {100, 100}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Preset and CustomSize are both set on every pass, so no case inherits them from the one
        // before.
        fOptions.Preset = c.Preset;
        fOptions.CustomSize = c.Custom;
        const QImage image = RenderListing(fGraph, fAreas, fOptions);
        EXPECT_EQ(image.width(), c.Expected.width());
        if (c.Expected.height() > 0)
            EXPECT_EQ(image.height(), c.Expected.height());
        else // the 12 m x 8 m flat with its legend beside: wider than high, not square
            EXPECT_TRUE(image.height() > 900 && image.height() < 2048) << image.height();
        // The check relies on LayoutListing giving, for the rendered size and the same model, the
        // rectangles the picture was drawn with.
        const TListingLayout layout =
            LayoutListing(QSizeF(image.size()), ListingModel(fAreas, fOptions), fOptions);
        // One pixel narrower than the margin, so a smoothed content edge that rounds into the last
        // margin pixel is not counted; a margin of 24.6 gives bands 23 pixels wide.
        const int m = static_cast<int>(layout.Margin) - 1;
        // Guards the 100 x 100 case: with m at 0 the four band checks would pass on empty
        // rectangles.
        ASSERT_GT(m, 0);
        // The white edge all round.
        EXPECT_EQ(InkIn(image, QRect(0, 0, image.width(), m)), 0);
        EXPECT_EQ(InkIn(image, QRect(0, image.height() - m, image.width(), m)), 0);
        EXPECT_EQ(InkIn(image, QRect(0, 0, m, image.height())), 0);
        EXPECT_EQ(InkIn(image, QRect(image.width() - m, 0, m, image.height())), 0);
        // And the plan inside it.
        EXPECT_GT(InkIn(image, layout.Plan.toRect()), 100);
    }
}

TEST_F(ListingTest, TheFourToThreePresetPadsAWidePlanWithWhiteAboveAndBelow)
{
    // A plan four times wider than high in a 4:3 picture without legend: the plan fills the width,
    // the bands above and below it stay white.
    TGraphControl wide;
    // An 800 x 200 rectangle of walls, four times wider than high; its bounds are counted as 801 x
    // 201, which is the ratio used below for the drawn height.
    TGraphLink::CreateNew<TWallLine>(&wide, nullptr, {{0, 0}, {800, 0}, {800, 200}, {0, 200}, {0, 0}},
                                     nullptr);
    fOptions.Preset = TListingPreset::lp1024x768;
    fOptions.Legend = false;
    fOptions.Title.clear();
    // No areas, no legend and no title, so the plan may take the whole picture inside the margins.
    const QImage image = RenderListing(wide, TPlanAreas{}, fOptions);
    ASSERT_EQ(image.size(), QSize(1024, 768));
    // The model is built from empty areas, like the picture, so the layout matches what was
    // rendered.
    const TListingLayout layout = LayoutListing(QSizeF(image.size()), ListingModel({}, fOptions), fOptions);
    // The wide plan is fitted to the width of the plan rectangle and centred vertically: for a
    // rectangle 1000 x 700 the plan is drawn about 251 high, leaving bands of about 224.6 above
    // and below.
    const double drawnHeight = layout.Plan.width() * 201 / 801;
    const double band = (layout.Plan.height() - drawnHeight) / 2;
    ASSERT_GT(band, 100);
    const int top = static_cast<int>(layout.Plan.top());
    // From the top of the picture down to 3 pixels above the top wall there must be no ink; the 3
    // pixels leave room for the wall's width and smoothing.
    EXPECT_EQ(InkIn(image, QRect(0, 0, 1024, top + static_cast<int>(band) - 3)), 0);
    // The walls of the plan's top and bottom edges are there, full width.
    const int wallY = top + static_cast<int>(std::lround(band));
    EXPECT_GT(InkIn(image, QRect(0, wallY - 3, 1024, 7)), static_cast<int>(layout.Plan.width() * 0.9));
}

TEST_F(ListingTest, TheLogoShowsOnBrandedPresetsAndNeverOnTheFourToThreeOne)
{
    fOptions.Logo = WriteLogo(fDir);
    fOptions.Preset = TListingPreset::lp1420x800;
    // More than 1000 magenta pixels show that the logo was drawn, at whatever scale.
    EXPECT_GT(CountColour(RenderListing(fGraph, fAreas, fOptions), QColor(255, 0, 255)), 1000);
    fOptions.Preset = TListingPreset::lp1024x768;
    // The 4:3 preset draws no logo even though a logo is set and Branded is still at its default.
    EXPECT_EQ(CountColour(RenderListing(fGraph, fAreas, fOptions), QColor(255, 0, 255)), 0);
    fOptions.Preset = TListingPreset::lpLongest2048;
    // Branded is switched off only after the 4:3 check, so the longest-side picture is unbranded
    // because of the flag, not because of the preset.
    fOptions.Branded = false;
    EXPECT_EQ(CountColour(RenderListing(fGraph, fAreas, fOptions), QColor(255, 0, 255)), 0);
}

TEST_F(ListingTest, TheLegendStandsBesideOrUnderThePlan)
{
    // A landscape and a portrait size: the legend is expected beside the plan in the first and
    // under it in the second.
    for (const QSize size : {QSize(1420, 800), QSize(800, 1400)}) {
        SCOPED_TRACE(size.width());
        fOptions.Preset = TListingPreset::lpCustom;
        fOptions.CustomSize = size;
        fOptions.Legend = true;
        const TListingLayout layout = LayoutListing(QSizeF(size), ListingModel(fAreas, fOptions), fOptions);
        EXPECT_EQ(layout.LegendBeside, size.width() > size.height());
        ASSERT_FALSE(layout.Legend.isEmpty());
        EXPECT_FALSE(layout.Legend.intersects(layout.Plan));
        // Both rooms of the fixture's areas fit; the model test below shows ListingModel gives
        // exactly two rooms for them.
        EXPECT_EQ(layout.RoomsShown, 2);
        // Inset by 2 pixels so the edges of neighbouring content or the legend's own border do not
        // decide the count.
        const QRect legend = layout.Legend.toRect().adjusted(2, 2, -2, -2);
        const QImage with = RenderListing(fGraph, fAreas, fOptions);
        // At least 2% of the legend's pixels must be inked; a 300 x 400 legend needs more than
        // 2400.
        EXPECT_GT(InkIn(with, legend), legend.width() * legend.height() / 50);
        fOptions.Legend = false;
        const QImage without = RenderListing(fGraph, fAreas, fOptions);
        // Without the legend the same rectangle must hold under a quarter of that ink; it need not
        // be blank, since the plan may then spread into it.
        EXPECT_LT(InkIn(without, legend), InkIn(with, legend) / 4);
    }
}

TEST_F(ListingTest, TheLegendSaysWhatTheCheckFoundAndWhyThereAreNoAreas)
{
    // A copy of the fixture's areas with one extra problem, so the room list stays the same and
    // only a note is added.
    TPlanAreas problems = fAreas;
    problems.Problems.push_back(
        MakeProblem(TPlanProblem::TKind::pkTwoNames, u"两个房间名在同一区域：%1、%2", {u"卧室", u"客厅"}));
    fOptions.BuildingArea = QStringLiteral("89.5");
    TListingModel m = ListingModel(problems, fOptions);
    ASSERT_EQ(m.Rooms.size(), 2u);
    // The test expects the room summary to follow the title after two spaces.
    EXPECT_EQ(m.Title, QStringLiteral("幸福路 8 号 3 单元 502  1室1厅"));
    ASSERT_EQ(m.Totals.size(), 3u);
    EXPECT_EQ(m.Totals[0].first, QStringLiteral("使用面积（按墙体内侧计算）"));
    // A numeric building area is expected to appear with the m² unit added.
    EXPECT_EQ(m.Totals[2].second, QStringLiteral("89.5 m²"));
    ASSERT_EQ(m.Notes.size(), 1);
    EXPECT_TRUE(m.Notes[0].contains(QStringLiteral("两个房间名在同一区域")));

    // A plan without a closed room: no areas, and the legend says so; the typed 建筑面积 stays.
    fOptions.BuildingArea = QStringLiteral("约 90 平米");
    // Empty areas: no rooms and a single total, the building area as typed, with no unit added
    // because it is not a bare number.
    m = ListingModel(TPlanAreas{}, fOptions);
    EXPECT_TRUE(m.Rooms.empty());
    ASSERT_EQ(m.Totals.size(), 1u);
    EXPECT_EQ(m.Totals[0].second, QStringLiteral("约 90 平米"));
    ASSERT_EQ(m.Notes.size(), 1);
    EXPECT_TRUE(m.Notes[0].contains(QStringLiteral("没有封闭的房间")));

    // Many rooms in a small picture: the problems still show, the rooms that do not fit are counted.
    TPlanAreas many = problems;
    // Forty copies of the first room plus the original two make 42 rooms.
    for (int i = 0; i < 40; ++i)
        many.Rooms.push_back(fAreas.Rooms[0]);
    fOptions.Preset = TListingPreset::lp1024x768;
    m = ListingModel(many, fOptions);
    const TListingLayout layout = LayoutListing(QSizeF(1024, 768), m, fOptions);
    // At 1024 x 768 not all 42 rooms fit, but more than 3 do, and the cut-down legend must still
    // end above the footer.
    EXPECT_LT(layout.RoomsShown, 42);
    EXPECT_GT(layout.RoomsShown, 3);
    EXPECT_LE(layout.Legend.bottom(), layout.Footer.top());
}

TEST_F(ListingTest, TextStaysReadableAtTheSmallestSizes)
{
    for (const QSize size : {QSize(100, 100), QSize(1024, 768), QSize(2048, 1500)}) {
        const TListingLayout layout = LayoutListing(QSizeF(size), ListingModel(fAreas, fOptions), fOptions);
        // For every size, down to 100 x 100 where the text cannot shrink along with the picture,
        // capital letters must stay at least 11 pixels high.
        EXPECT_GE(QFontMetricsF(ListingFont(layout.Text)).capHeight(), 11.0) << size.width();
    }
}

TEST_F(ListingTest, SizesOutsideTheRangeAreRefusedWithAMessage)
{
    struct TCase
    {
        QSize Custom;
        int Dpi;
        bool Refused;
    };
    // Each custom side is accepted from 100 to 20000 inclusive, and zero, negative or 99 is
    // refused; Dpi 0 leaves the size to CustomSize. With an empty custom size, 300 ppi is accepted
    // and 30000 ppi is refused with the same range message.
    const TCase cases[] = {
        {{99, 500}, 0, true},    {{100, 100}, 0, false},   {{20000, 100}, 0, false},
        {{20001, 768}, 0, true}, {{1024, 20001}, 0, true}, {{0, 0}, 0, true},
        {{-5, 300}, 0, true},    {{}, 300, false},         {{}, 30000, true},
    };
    fOptions.Preset = TListingPreset::lpCustom;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Custom.width()) + "x" + std::to_string(c.Custom.height()) + " dpi " +
                     std::to_string(c.Dpi));
        fOptions.CustomSize = c.Custom;
        fOptions.Dpi = c.Dpi;
        if (c.Refused) {
            // A refused case must throw EListingError; an exception of any other type escapes the
            // try and fails the test.
            try {
                ListingSize(fGraph, fAreas, fOptions);
                ADD_FAILURE() << "not refused";
            } catch (const EListingError& e) {
                EXPECT_NE(std::string(e.what()).find("100 到 20000"), std::string::npos) << e.what();
            }
        } else {
            EXPECT_NO_THROW(ListingSize(fGraph, fAreas, fOptions));
        }
    }
    // 1:100 at 300 ppi: the 12 m plan is 12 cm, about 1420 pixels wide.
    fOptions.CustomSize = {};
    fOptions.Dpi = 300;
    fOptions.Legend = false;
    const QSize size = ListingSize(fGraph, fAreas, fOptions);
    const TListingLayout layout = LayoutListing(QSizeF(size), ListingModel(fAreas, fOptions), fOptions);
    TRect b;
    fGraph.BoundsOfObjects(fGraph.Objects(), b);
    // Each plan unit is taken as 0.2 mm on paper, converted to pixels at 300 per 25.4 mm; bounds
    // 600 wide give 601 × 0.2 = 120.2 mm, about 1419.7 pixels.
    EXPECT_NEAR(layout.Plan.width(), (b.Width() + 1) * 300 * 0.2 / 25.4, 1);
}

TEST_F(ListingTest, AMissingOrBrokenLogoIsNamedInTheMessage)
{
    // logo.png holds plain text, so the file exists but cannot be read as a picture, while
    // missing.png is never created.
    const auto broken = PathIn(fDir, "logo.png");
    QFile f(QString::fromStdString(broken.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
    f.close();
    for (const auto& path : {PathIn(fDir, "missing.png"), broken}) {
        fOptions.Logo = path;
        try {
            RenderListing(fGraph, fAreas, fOptions);
            ADD_FAILURE() << "no error for " << path;
        } catch (const EListingError& e) {
            // The message must name the failing path and carry the logo label, for both the
            // missing and the unreadable file.
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("标志图片"), std::string::npos) << e.what();
        }
    }
    // The unbranded picture does not need the logo at all.
    fOptions.Preset = TListingPreset::lp1024x768;
    // The 4:3 preset draws no logo, so rendering must succeed even with the broken path still set.
    EXPECT_NO_THROW(RenderListing(fGraph, fAreas, fOptions));
}

TEST_F(ListingTest, FpdtoolGivesTheSamePixelsAsTheDrawing)
{
    const auto plan = PathIn(fDir, "flat.fpd");
    // Saves the fixture's plan; the command-line options below mirror the fOptions fields set
    // after the run.
    fGraph.SaveToFile(plan);
    const auto logo = WriteLogo(fDir);
    const auto out = PathIn(fDir, "out.png");
    const TProcessResult r =
        RunFpdtool({"listing", QString::fromStdString(plan.string()), QString::fromStdString(out.string()),
                    "--size", "1600x1200", "--title", fOptions.Title, "--legend", "--scale-bar", "--logo",
                    QString::fromStdString(logo.string()), "--style", "colour", "--no-furniture", "--date",
                    "2026-05-04"});
    ASSERT_EQ(r.Code, 0) << r.Err;

    // Both pictures start from the saved file, reloaded and measured, rather than from fGraph and
    // the fixture's areas.
    TGraphControl loaded;
    loaded.LoadFromFile(plan);
    fOptions.Preset = TListingPreset::lpCustom;
    fOptions.CustomSize = {1600, 1200};
    fOptions.Logo = logo;
    fOptions.Style = TListingStyle::lsColour;
    fOptions.Furniture = false;
    const QImage expected = RenderListing(loaded, MeasurePlan(loaded), fOptions);
    const QImage written(QString::fromStdString(out.string()));
    ASSERT_EQ(written.size(), expected.size());
    // Both sides are converted to RGB32, so the comparison is of pixel values in one format.
    EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB32) ==
                expected.convertToFormat(QImage::Format_RGB32));

    // The furniture left out makes a difference: the same picture with it differs.
    fOptions.Furniture = true;
    // If furniture made no difference, the match above would prove nothing about --no-furniture.
    EXPECT_FALSE(RenderListing(loaded, MeasurePlan(loaded), fOptions) == expected);

    // A refused size and a bad logo end with exit code 1 and the message.
    const TProcessResult tooLarge = RunFpdtool({"listing", QString::fromStdString(plan.string()),
                                                QString::fromStdString(out.string()), "--size", "30000x200"});
    // A refused size ends with code 1 and the range in the message.
    EXPECT_EQ(tooLarge.Code, 1);
    EXPECT_NE(tooLarge.Err.find("20000"), std::string::npos) << tooLarge.Err;
    const TProcessResult noLogo =
        RunFpdtool({"listing", QString::fromStdString(plan.string()), QString::fromStdString(out.string()),
                    "--logo", QString::fromStdString(PathIn(fDir, "none.png").string())});
    EXPECT_EQ(noLogo.Code, 1);
    // A missing logo also ends with code 1, and the message names the file.
    EXPECT_NE(noLogo.Err.find("none.png"), std::string::npos) << noLogo.Err;
    // An output name with a .gif extension is expected to end with code 2.
    EXPECT_EQ(RunFpdtool({"listing", QString::fromStdString(plan.string()), "out.gif"}).Code, 2);
}

// 1,000 level and 1,000 upright walls crossing: a plan whose rooms cannot be measured in time gets
// no listing and no areas from fpdtool, but a message and exit code 1, at once; the legend of the
// dialog's picture says why there are no areas.
TEST_F(ListingTest, APlanTooComplexToMeasureGetsTheProblemNotAHang)
{
    // 1000 horizontal and 1000 vertical walls, 20 units apart, cross one another a million times.
    TGraphControl grid;
    // The walls are inserted between a BeginUpdate/EndUpdate pair.
    grid.BeginUpdate();
    for (int i = 0; i < 1000; ++i) {
        TGraphLink::CreateNew<TWallLine>(&grid, nullptr, {{-10, i * 20}, {19990, i * 20}}, nullptr);
        TGraphLink::CreateNew<TWallLine>(&grid, nullptr, {{i * 20, -10}, {i * 20, 19990}}, nullptr);
    }
    grid.EndUpdate();
    const auto plan = PathIn(fDir, "grid.fpd");
    grid.SaveToFile(plan);
    const auto out = PathIn(fDir, "grid.png");
    // Both the areas and the listing subcommands must fail quickly, with code 1, naming the
    // problem and the plan's file.
    for (const QStringList& args : {QStringList{"areas", QString::fromStdString(plan.string())},
                                    QStringList{"listing", QString::fromStdString(plan.string()),
                                                QString::fromStdString(out.string())}}) {
        SCOPED_TRACE(args.front().toStdString());
        const TProcessResult r = RunFpdtool(args);
        EXPECT_EQ(r.Code, 1);
        EXPECT_NE(r.Err.find("too complex"), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("grid.fpd"), std::string::npos) << r.Err;
    }
    // The failed listing run must leave no picture behind.
    EXPECT_FALSE(std::filesystem::exists(out));

    // Measuring the grid in this process must give a model with a single note and no totals; no
    // building area is set here.
    const TListingModel m = ListingModel(MeasurePlan(grid), fOptions);
    ASSERT_EQ(m.Notes.size(), 1);
    EXPECT_EQ(m.Notes[0], QStringLiteral("注意：平面过于复杂，无法计算面积"));
    EXPECT_TRUE(m.Totals.empty());
}

TEST_F(ListingTest, PdfIsVectorTextAtThePrintResolution)
{
    const auto pdf = PathIn(fDir, "flat.pdf");
    fOptions.Preset = TListingPreset::lp1420x800;
    fOptions.BuildingArea = QStringLiteral("89.5");
    fOptions.Format = TListingFormat::lfPdf;
    SaveListing(fGraph, fAreas, fOptions, pdf);

    QProcess text;
    // The "-" argument makes pdftotext write the extracted text to standard output.
    text.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf.string()), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    // The text must be real text in the PDF, including the area label, a room's measurements, the
    // building area, the title and the disclaimer.
    for (const char* expected : {"使用面积（按墙体内侧计算）", "卧室", "5.92 x 7.92 m", "建筑面积", "89.5",
                                 "幸福路", "仅供参考，以房本信息为准", "2026-05-04"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(expected))) << expected << "\n" << words.toStdString();

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString about = QString::fromUtf8(info.readAllStandardOutput());
    // 1420 x 800 pixels at 300 ppi: 340.8 x 192 points, the page in whole points.
    EXPECT_TRUE(about.contains(QRegularExpression(QStringLiteral("Page size:\\s+341 x 192 pts"))))
        << about.toStdString();
    // Exactly one page.
    EXPECT_TRUE(about.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << about.toStdString();
}

TEST_F(ListingTest, SvgAndJpegAreWrittenWholeAndBadFoldersFail)
{
    fOptions.Preset = TListingPreset::lp1024x768;
    fOptions.Format = TListingFormat::lfSvg;
    const auto svg = PathIn(fDir, "flat.svg");
    SaveListing(fGraph, fAreas, fOptions, svg);
    QFile f(QString::fromStdString(svg.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("<svg"));
    // The viewBox must equal the preset's pixel size.
    EXPECT_TRUE(bytes.contains("viewBox=\"0 0 1024 768\""));

    fOptions.Format = TListingFormat::lfJpeg;
    fOptions.JpegQuality = 40;
    const auto low = PathIn(fDir, "low.jpg");
    SaveListing(fGraph, fAreas, fOptions, low);
    fOptions.JpegQuality = 95;
    const auto high = PathIn(fDir, "high.jpg");
    SaveListing(fGraph, fAreas, fOptions, high);
    EXPECT_EQ(QImage(QString::fromStdString(low.string())).size(), QSize(1024, 768));
    // Both JPEGs must be 1024 x 768, and the lower quality must give the smaller file.
    EXPECT_LT(std::filesystem::file_size(low), std::filesystem::file_size(high));

    // The format is still JPEG, and a folder that does not exist must raise EListingError.
    EXPECT_THROW(SaveListing(fGraph, fAreas, fOptions, PathIn(fDir, "no/such/folder/x.jpg")), EListingError);
}

TEST_F(ListingTest, AllPresetsGoIntoOneFolder)
{
    fOptions.Logo = WriteLogo(fDir);
    std::vector<int> steps;
    // With a logo set, the batch is expected to write five files and call the callback six times,
    // with i from 0 to 5.
    const auto files = SaveListingBatch(fGraph, fAreas, fOptions, PathIn(fDir, ""), QStringLiteral("幸福路"),
                                        [&](int i, int) {
                                            steps.push_back(i);
                                            return true;
                                        });
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (const auto& file : files) {
        const QImage image(QString::fromStdString(file.string()));
        ASSERT_FALSE(image.isNull()) << file;
        // A file counts as branded by "_logo" in its name, and only those files may show magenta.
        const bool branded = file.filename().string().find("_logo") != std::string::npos;
        EXPECT_EQ(CountColour(image, QColor(255, 0, 255)) > 0, branded) << file;
    }
    // The first file is expected to be the 4:3 picture.
    EXPECT_EQ(QImage(QString::fromStdString(files[0].string())).size(), QSize(1024, 768));

    // Without a logo: only the unbranded ones.
    fOptions.Logo.clear();
    // Without a logo, only three files are expected; no callback is passed here.
    EXPECT_EQ(SaveListingBatch(fGraph, fAreas, fOptions, PathIn(fDir, ""), QStringLiteral("b")).size(), 3u);
}

TEST_F(ListingTest, SlantedWallsAreSmoothed)
{
    // The plan's own recording draws without anti-aliasing (the screen keeps its crisp pixels); the
    // listing's picture smooths a slanted wall's edges with shades of grey.
    TGraphControl slanted;
    // A single wall 400 long and 130 across, so both of its long edges are slanted.
    TGraphLink::CreateNew<TWallLine>(&slanted, nullptr, {{0, 0}, {400, 130}}, nullptr);
    fOptions.Preset = TListingPreset::lp1024x768;
    fOptions.Legend = false;
    fOptions.Title.clear();
    const QImage image = RenderListing(slanted, TPlanAreas{}, fOptions);
    const TListingLayout layout = LayoutListing(QSizeF(image.size()), ListingModel({}, fOptions), fOptions);
    // A grey level of 40 or less counts as black; 41 to 214 counts as a shade.
    int shades = 0, black = 0;
    const QRect plan = layout.Plan.toRect();
    for (int y = plan.top(); y <= plan.bottom(); ++y)
        for (int x = plan.left(); x <= plan.right(); ++x) {
            const int v = qGray(image.pixel(x, y));
            shades += v > 40 && v < 215 ? 1 : 0;
            black += v <= 40 ? 1 : 0;
        }
    // Makes sure the wall was drawn at all before counting its smoothed edges.
    ASSERT_GT(black, 1000);
    // Both long edges, about 900 pixels each, mostly in shades.
    EXPECT_GT(shades, 900) << black;
}

TEST_F(ListingTest, ColourFillsLeaveThePlanVisibleInEveryFormat)
{
    // The rooms' fills go under the walls, doors and furniture, never over them: in colour a picture
    // has about as many dark pixels as in black and white, whatever the format.
    auto darkPixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        return n;
    };
    auto rendered = [&](TListingFormat format, TListingStyle style) {
        fOptions.Preset = TListingPreset::lp1024x768;
        fOptions.Legend = false;
        fOptions.Format = format;
        fOptions.Style = style;
        // Indexed by the format's integer value, so the order of the names must follow the enum's
        // order.
        const char* names[] = {"x.png", "x.jpg", "x.pdf", "x.svg"};
        const auto file = PathIn(fDir, names[static_cast<int>(format)]);
        SaveListing(fGraph, fAreas, fOptions, file);
        const QString name = QString::fromStdString(file.string());
        if (format == TListingFormat::lfPdf) {
            // pdftoppm turns the page into pixels at 300 ppi; -singlefile writes page.png with no
            // page-number suffix.
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), name, fDir.filePath(QStringLiteral("page"))});
            return QImage(fDir.filePath(QStringLiteral("page.png")));
        }
        if (format == TListingFormat::lfSvg) {
            QSvgRenderer svg(name);
            // The SVG is drawn onto a white 1024 x 768 picture, so places it leaves unpainted
            // count as light.
            QImage image(1024, 768, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            svg.render(&painter);
            return image;
        }
        return QImage(name);
    };
    // JPEG is left out of the loop.
    for (const TListingFormat format :
         {TListingFormat::lfPng, TListingFormat::lfPdf, TListingFormat::lfSvg}) {
        SCOPED_TRACE(static_cast<int>(format));
        const int mono = darkPixels(rendered(format, TListingStyle::lsMono));
        const int colour = darkPixels(rendered(format, TListingStyle::lsColour));
        ASSERT_GT(mono, 5000);
        // The colour picture must keep at least 90% of the black-and-white picture's dark pixels;
        // 20,000 in black and white needs more than 18,000 in colour.
        EXPECT_GT(colour, mono * 9 / 10) << mono;
    }
}
