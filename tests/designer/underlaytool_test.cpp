// SPDX-License-Identifier: Apache-2.0
// The underlay tool in the real window under the offscreen platform: a drawn plan imported, faded on
// the canvas, straightened and calibrated by lines dragged over it, its walls found off the window's
// thread and accepted as one undo step, in whole or in a dragged rectangle.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>

#include "designer/plan/underlayrole.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
#include "designer/trace/calibration.h"
#include "designer/trace/picturefile.h"
#include "designer/trace/underlay.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/planundo.h"
#include "designer/ui/tools/proposaltool.h"
#include "designer/ui/tools/underlaytool.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "i18n/translations.h"
#include "widget/graphwidget.h"

namespace {

// 80 pixels a metre, like a 1:100 plan scanned at about 200 dpi.
constexpr double kPpm = 80;

// Two rooms side by side, 4 m x 3 m each inside walls 24 cm thick outside and 12 cm between, with a
// margin of a metre of paper, turned by `degrees` about the middle.
QImage FlatPicture(double degrees = 0)
{
    const double m = kPpm;
    QImage image(static_cast<int>(10.6 * m), static_cast<int>(5.6 * m), QImage::Format_RGB32);
    image.fill(Qt::white);
    // The file says 203.2 dpi: a 1:100 plan at that resolution is 80 px a metre of the flat.
    image.setDotsPerMeterX(8000);
    image.setDotsPerMeterY(8000);
    QPainter p(&image);
    // Turning about the middle keeps the flat centred: the origin moves to the middle, the painter
    // rotates, and the origin moves back. With y pointing down, positive degrees turn clockwise on
    // screen, so the top wall runs down to the right.
    p.translate(image.width() / 2.0, image.height() / 2.0);
    p.rotate(degrees);
    p.translate(-image.width() / 2.0, -image.height() / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The outer walls are 19.2 px thick and the partition is 9.6 px.
    const double o = 0.24 * m, i = 0.12 * m;
    // right is 80 + 8.6 × 80 = 768 px and bottom is 80 + 278.4 = 358.4 px. Inside the walls, each
    // room is 320 by 240 px, which is 4 m by 3 m.
    const double left = m, top = m, right = m + 0.24 * m + 8 * m + 0.12 * m + 0.24 * m, bottom = m + 3.48 * m;
    p.drawRect(QRectF(left, top, right - left, o));             // top
    p.drawRect(QRectF(left, bottom - o, right - left, o));      // bottom
    p.drawRect(QRectF(left, top, o, bottom - top));             // left
    p.drawRect(QRectF(right - o, top, o, bottom - top));        // right
    // The partition starts at 80 + 19.2 + 320 = 419.2 px, just after the left room.
    p.drawRect(QRectF(left + o + 4 * m, top, i, bottom - top)); // the partition
    return image;
}

// Each test gets a fresh designer window shown offscreen. The tool reads file names, typed lengths
// and yes-or-no answers from answers instead of opening dialogs. Members are built in declaration
// order, so dir and window exist before the constructor body points the tool at answers.
class UnderlayToolTest : public ::testing::Test
{
protected:
    UnderlayToolTest() : window(DESIGNER_FOLDER)
    {
        window.resize(1000, 700);
        window.show();
        // Grabbing pixels and sending mouse events both need the window exposed first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        tool().Scripted = &answers;
    }
    TUnderlayTool& tool() { return window.UnderlayTool(); }
    TGraphControl& Graph() { return window.Canvas().Graph(); }
    QString Save(const QImage& image, const char* name)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(image.save(path));
        return path;
    }
    int Walls()
    {
        int n = 0;
        // Only wall lines are counted, so the underlay node adds nothing to the total.
        for (int i = 0; i < Graph().Objects().Count(); ++i)
            n += Graph().Objects().Items(i)->InheritsFrom(&TWallLine::ClassInfo);
        return n;
    }
    void Drag(QWidget* on, QPoint from, QPoint to)
    {
        // The move halfway between press and release makes the tool see a drag with motion in it,
        // not a bare click.
        QTest::mousePress(on, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(on, (from + to) / 2);
        QTest::mouseMove(on, to);
        QTest::mouseRelease(on, Qt::LeftButton, Qt::NoModifier, to);
    }
    // A point of the underlay's picture on the canvas, in client pixels.
    QPoint OnCanvas(QPointF pixel)
    {
        // A picture pixel goes through the underlay's own placement into plan units. It is then
        // rounded, because GraphToClient takes whole units.
        const QPointF plan = PictureToPlan(*FindUnderlay(Graph()), pixel);
        const TPoint c = Graph().GraphToClient(static_cast<int>(std::lround(plan.x())),
                                               static_cast<int>(std::lround(plan.y())));
        return {c.X, c.Y};
    }
    void Import(const QImage& image)
    {
        // Import takes its file from answers.File instead of a file dialog.
        answers.File = Save(image, "plan.png");
        ASSERT_TRUE(tool().Import());
        ASSERT_NE(FindUnderlay(Graph()), nullptr);
        // The whole picture in view.
        Graph().SetZoom(60);
        Graph().ScrollInView(FindUnderlay(Graph())->BoundsRect());
    }
    void Recognise()
    {
        // Recognition runs off the window's thread, so Recognising is true straight after the
        // call. QTRY keeps the event loop turning for up to a minute, so the finished result can
        // be delivered back and the flag can drop.
        tool().Recognise();
        EXPECT_TRUE(tool().Recognising());
        QTRY_VERIFY_WITH_TIMEOUT(!tool().Recognising(), 60000);
    }

    QTemporaryDir dir;
    THouseDesigner window;
    TUnderlayTool::TScripted answers;
};

TEST_F(UnderlayToolTest, AnImportedPlanIsFadedOnTheCanvasAndOneUndoStep)
{
    // The picture is 10.6 m by 5.6 m of paper at 80 px a metre, so 848 by 448 pixels. The flat
    // drawn on it measures 8.6 m by 3.48 m outside.
    Import(FlatPicture());
    // After importing, the underlay is the only object in the graph.
    EXPECT_EQ(Graph().Objects().Count(), 1);
    EXPECT_EQ(window.Undo().UndoText(), QStringLiteral("导入底图"));
    // Shown whole, however large.
    const TRect whole = FindUnderlay(Graph())->BoundsRect();
    const TPoint tl = Graph().GraphToClient(whole.Left, whole.Top);
    const TPoint br = Graph().GraphToClient(whole.Right, whole.Bottom);
    EXPECT_GE(std::min(tl.X, tl.Y), 0);
    EXPECT_LE(br.X, window.Canvas().ClientWidget()->width());
    EXPECT_LE(br.Y, window.Canvas().ClientWidget()->height());
    // The black wall shows grey at 40 %; the paper stays white.
    QTest::qWait(50);
    const QImage shown = window.Canvas().ClientWidget()->grab().toImage();
    // This point is 30 px along the top wall and 9.6 px down, halfway through its 19.2 px
    // thickness.
    const QPoint wall = OnCanvas({kPpm + 30, kPpm + 0.12 * kPpm});
    // Black at 40 % over white comes out near 0.6 × 255 ≈ 153, which lies between the two bounds.
    const int grey = qGray(shown.pixel(wall));
    EXPECT_GT(grey, 120) << "faded";
    EXPECT_LT(grey, 190) << "but there";
    // Picture pixel (240, 200) lies inside the left room, clear of every wall.
    EXPECT_GT(qGray(shown.pixel(OnCanvas({kPpm * 3, kPpm * 2.5}))), 245);

    // The opacity change is its own undo step. The first Undo below restores the default 40, and
    // only the second removes the underlay.
    ASSERT_TRUE(tool().SetOpacity(100));
    QTest::qWait(50);
    EXPECT_LT(qGray(window.Canvas().ClientWidget()->grab().toImage().pixel(wall)), 60);
    EXPECT_EQ(UnderlaySettingsOf(*FindUnderlay(Graph())).OpacityPercent, 100);

    window.Undo().Undo();
    EXPECT_EQ(UnderlaySettingsOf(*FindUnderlay(Graph())).OpacityPercent, 40);
    window.Undo().Undo();
    EXPECT_EQ(FindUnderlay(Graph()), nullptr);
    window.Undo().Redo();
    EXPECT_NE(FindUnderlay(Graph()), nullptr);
}

TEST_F(UnderlayToolTest, BadFilesLeaveThePlanAlone)
{
    answers.File = Save(FlatPicture(), "plan.png");
    // Cutting the PNG to 100 bytes leaves a file that exists but cannot be decoded.
    QFile::resize(*answers.File.value(), 100);
    EXPECT_FALSE(tool().Import());
    EXPECT_FALSE(tool().LastMessage().isEmpty());
    EXPECT_EQ(Graph().Objects().Count(), 0);
    // A failed import leaves no undo step behind.
    EXPECT_FALSE(window.Undo().CanUndo());
}

TEST_F(UnderlayToolTest, StraightenedAndCalibratedByLinesDraggedOverIt)
{
    Import(FlatPicture(2));
    // The tool's overlay widget sits on the canvas client and receives the drags for straightening
    // and calibrating.
    QWidget* overlay = window.Canvas().ClientWidget()->findChild<QWidget*>(QStringLiteral("UnderlayOverlay"));
    ASSERT_NE(overlay, nullptr);

    // Along the top wall's outer face, which runs 2 degrees down to the right.
    const QPointF c(10.6 * kPpm / 2, 5.6 * kPpm / 2);
    // Turns a point of the unturned flat by 2 degrees about the picture's middle, the same way
    // QPainter::rotate did in FlatPicture. The result is where that point now lies in the turned
    // picture.
    auto turned = [&](QPointF p) {
        const double a = 2 * std::numbers::pi / 180;
        const QPointF d = p - c;
        return c +
               QPointF(d.x() * std::cos(a) - d.y() * std::sin(a), d.x() * std::sin(a) + d.y() * std::cos(a));
    };
    tool().Begin(TUnderlayTool::TMode::tmStraighten);
    EXPECT_TRUE(overlay->isVisible());
    // The drag follows the top wall's outer face from 1.5 m to 9 m across the paper, inside the
    // wall's 80 to 768 px length.
    Drag(overlay, OnCanvas(turned({kPpm * 1.5, kPpm})), OnCanvas(turned({kPpm * 9, kPpm})));
    EXPECT_EQ(tool().Mode(), TUnderlayTool::TMode::tmNone);
    // A face running 2 degrees clockwise is levelled by turning the picture back about 2 degrees.
    EXPECT_NEAR(UnderlaySettingsOf(*FindUnderlay(Graph())).TurnDegrees, -2, 0.3);
    EXPECT_EQ(window.Undo().UndoText(), QStringLiteral("旋转底图"));

    // The picture is level now: calibrate on the top wall's outer length, 8.6 m, typed in mm.
    TGraphNode& u = *FindUnderlay(Graph());
    const QImage level = UnderlayImage(u);
    int first = -1, last = -1;
    // Half the flat's 3.48 m depth above the picture's middle reaches the top wall's outer face.
    // Going 5 px further down keeps the scanned row inside the 19.2 px wall rather than on its
    // edge.
    const int row = level.height() / 2 - static_cast<int>(1.74 * kPpm) + 5;
    // The first and last dark pixels on the row bound the wall's whole outer length, about 688 px.
    for (int x = 0; x < level.width(); ++x)
        if (qGray(level.pixel(x, row)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    ASSERT_GT(last - first, 600);
    // The drawn length in metres is turned into millimetres and made 25 % longer. For example, 688
    // px is 8.6 m, which becomes 10750 mm, so the picture gets 688 / 10.75 = 64 px a metre.
    answers.Length = QStringLiteral("%1").arg((last - first + 1) / kPpm * 1000 * 1.25);
    tool().Begin(TUnderlayTool::TMode::tmCalibrate);
    // Dragging to last + 1 covers the run's last pixel too, so the line is the full pixel count
    // long.
    Drag(overlay, OnCanvas({first + 0.0, row + 0.0}), OnCanvas({last + 1.0, row + 0.0}));
    // Typed 25 % longer than drawn at 80 px/m: 64 px/m.
    const TUnderlaySettings s = UnderlaySettingsOf(u);
    EXPECT_NEAR(s.PixelsPerMetreX, kPpm / 1.25, kPpm * 0.02);
    EXPECT_EQ(s.PixelsPerMetreX, s.PixelsPerMetreY);
    // After one line, the tool waits for an optional second line in the other direction.
    EXPECT_EQ(tool().Mode(), TUnderlayTool::TMode::tmCalibrateSecond);
    // A second, upright line typed true: the picture looks stretched and gets two scales.
    answers.Length = QStringLiteral("3.48 m");
    answers.SeparateScales = true;
    // This point is 0.5 m right of the middle, on the top wall's outer face. 3.48 m of picture
    // straight down from it, 278.4 px, reaches the bottom wall's outer face.
    const QPointF top(level.width() / 2.0 + 0.5 * kPpm, level.height() / 2.0 - 1.74 * kPpm);
    // Calibrate is given plan points directly, as a drag would give them. With SeparateScales
    // answered yes, the upright line sets 80 px a metre vertically while the level scale stays at
    // 64.
    ASSERT_TRUE(tool().Calibrate(PictureToPlan(u, top), PictureToPlan(u, top + QPointF(0, 3.48 * kPpm))));
    // Either the tool's last message or the status bar must carry the warning text checked here.
    EXPECT_TRUE(tool().LastMessage().contains(QStringLiteral("拉伸")) ||
                window.statusBar()->currentMessage().contains(QStringLiteral("水平")));
    const TUnderlaySettings t = UnderlaySettingsOf(u);
    EXPECT_NEAR(t.PixelsPerMetreX, kPpm / 1.25, kPpm * 0.02);
    EXPECT_NEAR(t.PixelsPerMetreY, kPpm, kPpm * 0.02);

    // Bad lengths and lines are refused, the underlay as it was.
    const TRect before = u.BoundsRect();
    // Zero is too short, 2 km is over the upper limit and abc is no length at all. Each of these
    // answers makes Calibrate return false.
    for (const char* typed : {"0", "2 km", "abc"}) {
        answers.Length = QString::fromUtf8(typed);
        tool().Begin(TUnderlayTool::TMode::tmCalibrate);
        EXPECT_FALSE(tool().Calibrate({100, 100}, {300, 100})) << typed;
    }
    // A line of no length gives no scale, so it is refused as well.
    EXPECT_FALSE(tool().Calibrate({100, 100}, {100, 100}));
    EXPECT_EQ(u.BoundsRect(), before);
}

TEST_F(UnderlayToolTest, FoundWallsAreAcceptedAsOneStep)
{
    Import(FlatPicture());
    // 8600 mm typed over the top wall's outer face, 688 px from 80 to 768 px, gives back the
    // file's own 80 px a metre.
    answers.Length = QStringLiteral("8600");
    const TGraphNode& u = *FindUnderlay(Graph());
    // The line runs 5 px inside the top wall, from its left end to its right end.
    ASSERT_TRUE(
        tool().Calibrate(PictureToPlan(u, {kPpm, kPpm + 5}), PictureToPlan(u, {kPpm * 9.6, kPpm + 5})));
    // Leaving calibrate mode ends the offer of a second line before recognition starts.
    tool().Begin(TUnderlayTool::TMode::tmNone);
    Recognise();
    TProposalTool& proposals = tool().Proposals();
    ASSERT_TRUE(proposals.Showing()) << tool().LastMessage().toStdString();
    EXPECT_TRUE(proposals.Bar()->isVisible());
    // Found walls are only shown on the proposal bar until they are accepted.
    EXPECT_EQ(Walls(), 0) << "nothing in the plan before it is accepted";
    const QString before = window.Undo().UndoText();

    // Accepting all turns the proposal into wall lines in one undo step and closes the proposal.
    ASSERT_TRUE(proposals.AcceptAll());
    EXPECT_FALSE(proposals.Showing());
    EXPECT_GT(Walls(), 0);
    EXPECT_EQ(window.Undo().UndoText(), QStringLiteral("接受识别结果"));
    // Two closed rooms of 4 m x 3 m (12 m² each, within 2 %).
    const TPlanAreas areas = MeasurePlan(Graph());
    // The two regions are the two rooms closed by the found walls, 12 m² each and 24 m² together.
    ASSERT_EQ(areas.UnassignedRegions.size(), 2u);
    EXPECT_NEAR(areas.UnassignedArea, 24, 24 * 0.02);
    // One Undo takes back every accepted wall and restores the previous step.
    window.Undo().Undo();
    EXPECT_EQ(Walls(), 0);
    EXPECT_EQ(window.Undo().UndoText(), before);
}

TEST_F(UnderlayToolTest, ARectangleDraggedOverTheProposalTakesWhatLiesInIt)
{
    Import(FlatPicture());
    Recognise();
    TProposalTool& proposals = tool().Proposals();
    ASSERT_TRUE(proposals.Showing());
    // The number of proposed walls before any are taken, kept to compare with afterwards.
    const size_t all = proposals.Proposal().Walls.size();
    // The left half of the picture: the left wall and nothing that reaches past the partition.
    proposals.BeginAcceptInRectangle();
    EXPECT_TRUE(proposals.PickingRectangle());
    // The rectangle runs from picture (40, 40) to (240, 400). It holds the left wall, x 80 to 99.2
    // px, from top to bottom. The top and bottom walls run on to 768 px, and the partition lies at
    // 419.2 px, so neither is inside it.
    Drag(proposals.Overlay(), OnCanvas({kPpm * 0.5, kPpm * 0.5}), OnCanvas({kPpm * 3, kPpm * 5}));
    EXPECT_FALSE(proposals.PickingRectangle());
    const int taken = Walls();
    EXPECT_GE(taken, 1);
    ASSERT_TRUE(proposals.Showing());
    // Taken walls leave the proposal, and the rest stay proposed.
    EXPECT_LT(proposals.Proposal().Walls.size(), all);
    EXPECT_EQ(window.Undo().UndoText(), QStringLiteral("接受识别结果"));
    // Rejecting drops only what is still proposed; the walls already taken stay in the plan.
    proposals.Reject();
    EXPECT_FALSE(proposals.Showing());
    EXPECT_EQ(Walls(), taken);
}

TEST_F(UnderlayToolTest, CancelInTheProgressDialogDropsWhatWasFound)
{
    Import(FlatPicture());
    tool().Recognise();
    // The progress dialog is found by its object name while recognition runs.
    auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("RecognitionProgress"));
    ASSERT_NE(progress, nullptr);
    // findChild returns the dialog's push button, which is the cancel button here.
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    QTRY_VERIFY_WITH_TIMEOUT(!tool().Recognising(), 60000);
    EXPECT_FALSE(tool().Proposals().Showing());
    EXPECT_EQ(tool().LastMessage(), QStringLiteral("已取消识别"));
    EXPECT_EQ(Walls(), 0);
    // The next run is not cancelled by the dialog closing at its end.
    Recognise();
    EXPECT_TRUE(tool().Proposals().Showing()) << tool().LastMessage().toStdString();
}

TEST_F(UnderlayToolTest, APictureWithoutWallsProposesNothing)
{
    QImage blank(800, 600, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // The blank picture has the same resolution as the flat, so the only difference is the lack of
    // walls.
    blank.setDotsPerMeterX(8000);
    blank.setDotsPerMeterY(8000);
    Import(blank);
    Recognise();
    EXPECT_FALSE(tool().Proposals().Showing());
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QStringLiteral("未找到墙体")))
        << window.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(Walls(), 0);
}

TEST_F(UnderlayToolTest, APictureOfUnknownScaleIsOfferedCalibrationBeforeItsWallsAreLookedFor)
{
    Import(FlatPicture());
    // Answering yes to the offer to calibrate first stops Recognise before it starts and leaves
    // the tool in calibrate mode.
    answers.CalibrateFirst = true;
    tool().Recognise();
    EXPECT_FALSE(tool().Recognising());
    EXPECT_EQ(tool().Mode(), TUnderlayTool::TMode::tmCalibrate);
    EXPECT_TRUE(tool().LastMessage().contains(QStringLiteral("尚未校准")));
    // Declined: looked for at the guessed scale, the status bar saying so meanwhile.
    tool().Begin(TUnderlayTool::TMode::tmNone);
    // This time the offer is declined, so recognition goes ahead and finds walls.
    answers.CalibrateFirst = false;
    Recognise();
    EXPECT_TRUE(tool().Proposals().Showing());
}

TEST(UnderlayLanguage, TheMenuAndTheMessagesSpeakEnglishUnderAnEnglishLocale)
{
    // The catalogue for a US English locale is loaded before the window is built, so the window's
    // menu and buttons are created with the English texts.
    const TTranslations translations(QStringLiteral("domiplan"),
                                     QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(translations.CatalogLoaded());
    THouseDesigner window(DESIGNER_FOLDER);
    EXPECT_EQ(window.UnderlayTool().Menu()->title(), QStringLiteral("&Underlay"));
    EXPECT_EQ(
        window.UnderlayTool().Proposals().Bar()->findChild<QPushButton*>(QStringLiteral("AcceptAll"))->text(),
        QStringLiteral("Accept All"));
    // Zero is outside the accepted range, and the error is reported in English.
    EXPECT_EQ(ParseTypedLength(QStringLiteral("0")).Error,
              QStringLiteral("The length must be above 0 and at most 1 km"));
    // A path that does not exist gives the not-found error instead of a picture.
    EXPECT_EQ(LoadUnderlayPicture(QStringLiteral("no-such-folder/plan.png")).Error,
              QStringLiteral("File not found"));
}

} // namespace

TEST_F(UnderlayToolTest, APhotographedPageIsMadeFlatByItsFourCorners)
{
    // A light page seen at a slant on a dark table.
    QImage photo(900, 700, QImage::Format_RGB32);
    // The table is dark. The page is filled light grey with antialiased edges.
    photo.fill(QColor(60, 50, 40));
    {
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(235, 235, 230));
        // The corners go clockwise from the top left. Opposite edges differ in length, so the page
        // is seen at a slant.
        p.drawPolygon(
            QPolygonF({QPointF(150, 100), QPointF(760, 140), QPointF(800, 620), QPointF(110, 580)}));
    }
    Import(photo);
    TGraphNode& u = *FindUnderlay(Graph());
    tool().Begin(TUnderlayTool::TMode::tmCorners);
    EXPECT_TRUE(
        window.Canvas().ClientWidget()->findChild<QWidget*>(QStringLiteral("CornerBar"))->isVisible());
    // Entering corner mode finds the page's corners. Index 0 is checked as the top left and index
    // 2 as the bottom right, each within 8 px.
    const TPageCorners found = tool().Corners();
    EXPECT_NEAR(found[0].x(), 150, 8);
    EXPECT_NEAR(found[0].y(), 100, 8);
    EXPECT_NEAR(found[2].x(), 800, 8);
    EXPECT_NEAR(found[2].y(), 620, 8);

    // Corners dragged into a bow tie are refused, the picture as it was.
    tool().SetCorners({found[0], found[2], found[1], found[3]});
    EXPECT_FALSE(tool().ApplyCorners());
    EXPECT_FALSE(tool().LastMessage().isEmpty());
    EXPECT_EQ(UnderlayImage(u).size(), QSize(900, 700));

    tool().SetCorners(found);
    ASSERT_TRUE(tool().ApplyCorners());
    EXPECT_EQ(window.Undo().UndoText(), QStringLiteral("透视校正"));
    const QImage flat = UnderlayImage(u);
    // The expected 690 by 480 agrees with the longer edge of each opposite pair: the bottom is
    // about 691 px and the sides about 482 px.
    EXPECT_NEAR(flat.width(), 690, 15);
    EXPECT_NEAR(flat.height(), 480, 15);
    // Page all over: nothing of the table is left at the edges.
    for (const QPoint p : {QPoint(5, 5), QPoint(flat.width() - 6, 5), QPoint(5, flat.height() - 6),
                           QPoint(flat.width() - 6, flat.height() - 6)})
        EXPECT_GT(qGray(flat.pixel(p)), 180) << p.x() << "," << p.y();
    // A perspective correction leaves the underlay uncalibrated.
    EXPECT_FALSE(UnderlaySettingsOf(u).Calibrated());
    window.Undo().Undo();
    EXPECT_EQ(UnderlayImage(*FindUnderlay(Graph())).size(), QSize(900, 700));
}

TEST_F(UnderlayToolTest, ThePictureExportIsThePlanAlone)
{
    Import(FlatPicture());
    // An 8-wide wall line is drawn over the picture and committed as its own step, so the export
    // has plan content.
    TGraphLink::CreateNew<TWallLine>(&Graph(), nullptr, {{300, 200}, {500, 200}, {500, 300}}, nullptr)
        ->Pen()
        .SetWidth(8);
    window.Undo().Commit(QStringLiteral("画线"));
    const bool modified = Graph().Modified();
    const QString steps = window.Undo().UndoText();
    const std::filesystem::path with =
        window.Document().Export(dir.filePath(QStringLiteral("with.bmp")).toStdString(), 2);
    // Exporting must neither mark the plan modified nor leave a change for Commit to record.
    EXPECT_EQ(Graph().Modified(), modified);
    EXPECT_FALSE(window.Undo().Commit(QStringLiteral("编辑"))) << "the export changed nothing";
    EXPECT_EQ(window.Undo().UndoText(), steps);
    EXPECT_TRUE(FindUnderlay(Graph())->Visible());
    // Remove takes the underlay out before the second export.
    ASSERT_TRUE(tool().Remove());
    const std::filesystem::path without =
        window.Document().Export(dir.filePath(QStringLiteral("without.bmp")).toStdString(), 2);
    const QImage a(QString::fromStdString(with.string())), b(QString::fromStdString(without.string()));
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.size(), b.size());
    // The two pictures match pixel for pixel, so the underlay never reached the first export.
    EXPECT_EQ(a, b);
}
