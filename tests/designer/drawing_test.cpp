// SPDX-License-Identifier: Apache-2.0
// Drawing walls on the real window under the offscreen platform, as a user does: mouse presses,
// moves, right clicks and typed lengths on the canvas, and what the plan stores afterwards.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <memory>

#include "designer/planelements.h"
#include "designer/rooms.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/tools/walltool.h"
#include "diagram/graphcontrol.h"
#include "widget/graphwidget.h"

namespace {

// One window with a few gestures of its own.
class TDesk
{
public:
    TDesk() : fWindow(std::make_unique<THouseDesigner>(DESIGNER_FOLDER))
    {
        WallPenWidth = 4;
        fWindow->resize(900, 640);
        fWindow->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(fWindow.get()));
        fCanvas = fWindow->Canvas().ClientWidget();
    }
    THouseDesigner& Window() { return *fWindow; }
    TGraphControl& Graph() { return fWindow->Canvas().Graph(); }
    QWidget* Canvas() { return fCanvas; }

    void DrawTool() { fWindow->PaletteButton(0, 2)->click(); } // 画线
    void Press(QPoint p) { QTest::mousePress(fCanvas, Qt::LeftButton, Qt::NoModifier, p); }
    void Move(QPoint p)
    {
        // The left button held, as during a drag (QTest's own move carries no buttons).
        QMouseEvent e(QEvent::MouseMove, QPointF(p), fCanvas->mapToGlobal(QPointF(p)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fCanvas, &e);
    }
    void RightClick(QPoint p)
    {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(p), fCanvas->mapToGlobal(QPointF(p)),
                         Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fCanvas, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(p), fCanvas->mapToGlobal(QPointF(p)),
                       Qt::RightButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fCanvas, &up);
    }
    void Release(QPoint p)
    {
        QTest::mouseRelease(fCanvas, Qt::LeftButton, Qt::NoModifier, p);
        QTest::qWait(1);
    }
    void Drag(QPoint from, QPoint to)
    {
        Press(from);
        Move((from + to) / 2);
        Move(to);
        Release(to);
    }
    // Digits, then Enter, on the canvas.
    void TypeLength(const char* metres)
    {
        QTest::keyClicks(fCanvas, QString::fromLatin1(metres));
        QTest::keyClick(fCanvas, Qt::Key_Return);
    }
    TWallLine* Wall(int index) { return dynamic_cast<TWallLine*>(Graph().Objects().Items(index)); }
    TPoints LastWall()
    {
        const int n = Graph().Objects().Count();
        TWallLine* w = n > 0 ? Wall(n - 1) : nullptr;
        return w ? w->Polyline() : TPoints{};
    }
    TWallLine* AddWall(const TPoints& points)
    {
        return TGraphLink::CreateNew<TWallLine>(&Graph(), nullptr, points, nullptr);
    }

private:
    std::unique_ptr<THouseDesigner> fWindow;
    QWidget* fCanvas = nullptr;
};

std::string Text(const TPoints& points)
{
    std::string s;
    for (const TPoint p : points)
        s += "[" + std::to_string(p.X) + "," + std::to_string(p.Y) + "]";
    return s;
}

TEST(Drawing, AWallDraggedLevelOrUprightStaysSoFromAHalfWayStart)
{
    // Presses on a coordinate 4 mod 8 put the start half a grid step up; the end must not go half a
    // step the other way.
    const struct
    {
        QPoint From, To;
        TPoints Stored;
    } cases[] = {
        {{100, 300}, {400, 300}, {{104, 304}, {400, 304}}},
        {{500, 260}, {500, 420}, {{504, 264}, {504, 424}}},
        {{100, 300}, {400, 307}, {{104, 304}, {400, 304}}}, // a hand a little off level
        {{500, 260}, {497, 420}, {{504, 264}, {504, 424}}},
    };
    for (const auto& c : cases) {
        TDesk desk;
        desk.DrawTool();
        desk.Drag(c.From, c.To);
        EXPECT_EQ(Text(desk.LastWall()), Text(c.Stored)) << "from " << c.From.x() << "," << c.From.y();
    }
}

TEST(Drawing, ARoomTypedRoundClosesOnItsStart)
{
    TDesk desk;
    desk.DrawTool();
    desk.Press({80, 80});
    desk.Move({200, 80});
    desk.TypeLength("10");
    desk.Move({580, 200});
    desk.TypeLength("7");
    desk.Move({300, 430});
    desk.TypeLength("10");
    desk.Move({80, 200});
    desk.Move({80, 80});
    desk.Release({80, 80});
    EXPECT_EQ(Text(desk.LastWall()), Text({{80, 80}, {580, 80}, {580, 430}, {80, 430}, {80, 80}}));
}

TEST(Drawing, InnerWallsDraggedToTheOuterWallsEndOnTheirCentreLines)
{
    // Outer walls off the grid (where typed lengths leave them), a partition at x = 204.
    const struct
    {
        QPoint From, To;
        TPoints Stored;
    } cases[] = {
        {{300, 82}, {302, 433}, {{304, 80}, {304, 430}}},   // top to bottom: T at both ends
        {{206, 240}, {577, 242}, {{204, 240}, {580, 240}}}, // from the partition to the right wall
        {{206, 250}, {577, 252}, {{204, 255}, {580, 255}}}, // from the partition's middle, level
        {{574, 300}, {210, 299}, {{580, 304}, {204, 304}}}, // the other way
    };
    for (const auto& c : cases) {
        TDesk desk;
        desk.AddWall({{80, 80}, {580, 80}, {580, 430}, {80, 430}, {80, 80}});
        desk.AddWall({{204, 80}, {204, 430}});
        desk.DrawTool();
        desk.Drag(c.From, c.To);
        EXPECT_EQ(Text(desk.LastWall()), Text(c.Stored)) << "from " << c.From.x() << "," << c.From.y();
    }
}

TEST(Drawing, AnEndOfAWallDraggedToAnotherWallLandsOnItsCentreLine)
{
    const struct
    {
        QPoint From, To;
        TPoints Stored;
    } cases[] = {
        {{304, 400}, {302, 433}, {{304, 120}, {304, 430}}}, // the end, onto the bottom wall
        {{304, 120}, {306, 77}, {{304, 80}, {304, 400}}},   // the start, onto the top wall
        {{304, 400}, {578, 433}, {{304, 120}, {580, 430}}}, // the end, onto the room's corner
    };
    for (const auto& c : cases) {
        TDesk desk;
        desk.AddWall({{80, 80}, {580, 80}, {580, 430}, {80, 430}, {80, 80}});
        TWallLine* inner = desk.AddWall({{304, 120}, {304, 400}});
        QTest::mouseClick(desk.Canvas(), Qt::LeftButton, Qt::NoModifier, {304, 250}); // selects it
        QTest::qWait(1);
        ASSERT_TRUE(inner->Selected());
        desk.Drag(c.From, c.To);
        EXPECT_EQ(Text(inner->Polyline()), Text(c.Stored)) << "from " << c.From.x() << "," << c.From.y();
    }
}

TEST(Drawing, ARightClickLeavesTheCornerWhereThePointIsShown)
{
    TDesk desk;
    desk.DrawTool();
    desk.Press({100, 100});
    desk.Move({200, 106});
    desk.Move({302, 110}); // shown level at (304, 104)
    desk.RightClick({302, 110});
    desk.Move({302, 200});
    desk.Move({302, 300});
    desk.Release({302, 300});
    EXPECT_EQ(Text(desk.LastWall()), Text({{104, 104}, {304, 104}, {304, 304}}));
}

TEST(Drawing, RoomsDrawnByMouseAndTypedLengthsMeasureAsExactOnes)
{
    // Two rooms of 4 m x 3.5 m between centre lines: the outline typed round, the partition dragged
    // from wall to wall.
    TDesk desk;
    desk.DrawTool();
    desk.Press({96, 96});
    desk.Move({200, 96});
    desk.TypeLength("8");
    desk.Move({496, 200});
    desk.TypeLength("3.5");
    desk.Move({300, 271});
    desk.TypeLength("8");
    desk.Move({96, 150});
    desk.Move({97, 98});
    desk.Release({97, 98});
    desk.DrawTool();
    desk.Drag({297, 98}, {298, 273});
    TGraphControl& drawn = desk.Graph();
    ASSERT_EQ(drawn.Objects().Count(), 2);
    EXPECT_EQ(Text(desk.Wall(0)->Polyline()), Text({{96, 96}, {496, 96}, {496, 271}, {96, 271}, {96, 96}}));
    EXPECT_EQ(Text(desk.Wall(1)->Polyline()), Text({{296, 96}, {296, 271}}));

    TGraphControl exact;
    TGraphLink::CreateNew<TWallLine>(&exact, nullptr, {{96, 96}, {496, 96}, {496, 271}, {96, 271}, {96, 96}},
                                     nullptr);
    TGraphLink::CreateNew<TWallLine>(&exact, nullptr, {{296, 96}, {296, 271}}, nullptr);
    for (TGraphControl* g : {&drawn, &exact}) {
        TGraphNode::CreateNew<TFPTextBoxNode>(g, {140, 160, 240, 200})->SetText(u"主卧");
        TGraphNode::CreateNew<TFPTextBoxNode>(g, {340, 160, 440, 200})->SetText(u"次卧");
    }
    const TPlanAreas a = MeasurePlan(drawn), b = MeasurePlan(exact);
    ASSERT_EQ(a.Rooms.size(), 2u);
    ASSERT_EQ(b.Rooms.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(a.Rooms[i].Area, b.Rooms[i].Area, 1e-4) << "room " << i;
    EXPECT_NEAR(a.Rooms[0].Area, a.Rooms[1].Area, 1e-4) << "equal rooms, equal areas";
    EXPECT_TRUE(a.Problems.empty());
}

// Blue marker pixels around a client point.
int MarkerPixels(QWidget* canvas, QPoint at)
{
    const QImage image = canvas->grab().toImage();
    int n = 0;
    for (int y = at.y() - 9; y <= at.y() + 9; ++y)
        for (int x = at.x() - 9; x <= at.x() + 9; ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.blue() > 150 && c.red() < 100;
        }
    return n;
}

TEST(Drawing, TheSnapMarkerShowsDuringTheDragOnlyAtAnyZoom)
{
    // Ended by a release at each zoom, and by Escape.
    for (const int zoom : {50, 100, 200, -100}) {
        const bool escape = zoom < 0;
        TDesk desk;
        desk.AddWall({{300, 60}, {300, 300}});
        desk.Graph().SetZoom(std::abs(zoom));
        const TPoint end = desk.Graph().GraphToClient(300, 60);
        desk.DrawTool();
        desk.Press({40, 60});
        desk.Move({end.X - 20, end.Y + 2});
        desk.Move({end.X - 3, end.Y + 2});
        TWallLine* wall = desk.Wall(1);
        ASSERT_NE(wall, nullptr);
        EXPECT_EQ(wall->LastSnap().Kind, TWallSnapKind::wskEnd) << "zoom " << zoom;
        EXPECT_GT(MarkerPixels(desk.Canvas(), {end.X, end.Y}), 12) << "no marker at zoom " << zoom;
        if (escape) {
            QTest::keyClick(desk.Canvas(), Qt::Key_Escape);
            QTest::qWait(1);
            EXPECT_EQ(desk.Graph().Objects().Count(), 1) << "Escape takes the wall being drawn away";
            EXPECT_EQ(MarkerPixels(desk.Canvas(), {end.X, end.Y}), 0) << "the marker stays after Escape";
        }
        desk.Release({end.X - 3, end.Y + 2});
        EXPECT_EQ(MarkerPixels(desk.Canvas(), {end.X, end.Y}), 0) << "the marker stays at zoom " << zoom;
    }
}

TEST(Drawing, TheHintAndTheLengthFieldSayHowToDraw)
{
    TDesk desk;
    QLabel* hint = desk.Window().WallTool().Hint();
    EXPECT_FALSE(hint->isVisible());
    desk.DrawTool();
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Alt 关闭吸附"))) << hint->text().toStdString();

    desk.Press({96, 96});
    desk.Move({200, 96});
    desk.Move({296, 96});
    // Enter with nothing typed: the length beside the pointer becomes a field holding it.
    QLineEdit* field = desk.Window().WallTool().LengthField();
    QTest::keyClick(desk.Canvas(), Qt::Key_Return);
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("4.00"));
    EXPECT_EQ(field->selectedText(), field->text());
    EXPECT_EQ(field->window()->focusWidget(), field);
    // Escape leaves it and the drag goes on.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->isVisible());
    EXPECT_NE(desk.Graph().DragSource(), nullptr);
    desk.Move({330, 96});
    EXPECT_EQ(desk.Wall(0)->Polyline().back(), TPoint(328, 96));
    // Tab opens it too; a number and Enter fix the segment as typing does.
    QTest::keyClick(desk.Canvas(), Qt::Key_Tab);
    ASSERT_TRUE(field->isVisible());
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("2.5"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->isVisible());
    desk.Move({221, 200});
    desk.Release({221, 200});
    EXPECT_EQ(Text(desk.LastWall()), Text({{96, 96}, {221, 96}, {221, 200}}));
    // Digits typed straight away work as before.
    desk.DrawTool();
    desk.Press({96, 400});
    desk.Move({200, 400});
    QTest::keyClicks(desk.Canvas(), QStringLiteral("1.5"));
    QTest::keyClick(desk.Canvas(), Qt::Key_Return);
    desk.Release({200, 400});
    EXPECT_EQ(desk.LastWall().at(1), TPoint(171, 400));
}

} // namespace
