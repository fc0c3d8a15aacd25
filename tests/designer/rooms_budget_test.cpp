// SPDX-License-Identifier: Apache-2.0
// Rooms and areas never hang: hostile plans (walls crossing by the thousand, one wall drawn thousands
// of times, a wall scribbled over itself) and large plain ones (tower floors) each get their answer,
// areas or the complexity problem, from what they are rather than from running out of time; the
// budget's limits; and the window measuring on a thread of its own, answering input meanwhile.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>

#include "bench/flats.h"
#include "designer/planelements.h"
#include "designer/roomlabels.h"
#include "designer/rooms.h"
#include "designer/ui/housedesigner.h"
#include "diagram/graphcontrol.h"
#include "platform/qt/qtcanvas.h"
#include "widget/graphwidget.h"

namespace {

using TKind = TPlanProblem::TKind;

// Level and upright walls, n of each, crossing one another on a 20-unit pitch.
void Grid(TGraphControl& g, int n)
{
    g.BeginUpdate();
    for (int i = 0; i < n; ++i) {
        Wall(g, {{-10, i * 20}, {n * 20 - 10, i * 20}}, 4);
        Wall(g, {{i * 20, -10}, {i * 20, n * 20 - 10}}, 4);
    }
    g.EndUpdate();
}

// The 5 m x 4 m flat of the rooms tests: 250 x 200 units inside 8-unit walls.
const TPoints kFlat{{0, 0}, {258, 0}, {258, 208}, {0, 208}, {0, 0}};

TAreaOptions Budget(double seconds)
{
    TAreaOptions options;
    options.BudgetSeconds = seconds;
    return options;
}

std::vector<TKind> KindsOf(const TPlanAreas& a)
{
    std::vector<TKind> k;
    for (const TPlanProblem& p : a.Problems)
        k.push_back(p.Kind);
    return k;
}

// The measure with no time limit, watched: a plan must be answered by its shape (areas, or the
// problem the crossings or regions show), not by the clock. A measure still running after two
// minutes is called off, so that a case fails rather than hangs the run.
std::optional<TPlanAreas> MeasureWatched(const TGraphControl& g, TAreaOptions options = {})
{
    options.BudgetSeconds = 1e6;
    std::atomic<bool> cancel{false};
    std::mutex m;
    std::condition_variable wake;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!wake.wait_for(lock, std::chrono::minutes(2), [&] { return done; }))
            cancel = true;
    });
    TRoomMeasurer measurer(options);
    const TPlanAreas* measured = measurer.Measure(*ReadPlan(g), &cancel);
    std::optional<TPlanAreas> out;
    if (measured)
        out = *measured;
    {
        std::lock_guard lock(m);
        done = true;
    }
    wake.notify_one();
    watchdog.join();
    return out;
}

struct TBudgetCase
{
    const char* Name;
    std::function<void(TGraphControl&)> Build;
    size_t Rooms;
    std::u16string FirstArea; // of the first room, "" unchecked
    size_t Unassigned;
    std::vector<TKind> Problems;
    std::u16string Layout = {}; // "" unchecked
    size_t MaxRegions = 20000;
};

TEST(RoomsBudgetTest, HostileAndLargePlansAreAnsweredByWhatTheyAre)
{
    const TBudgetCase cases[] = {
        {"1,000 level and 1,000 upright walls crossing",
         [](TGraphControl& g) { Grid(g, 1000); },
         0,
         u"",
         0,
         {TKind::pkTooComplex}},
        {"200 x 200 walls crossing: more regions than the budget",
         [](TGraphControl& g) { Grid(g, 200); },
         0,
         u"",
         0,
         {TKind::pkTooComplex}},
        {"30 x 30 walls crossing: measured, every cell a region",
         [](TGraphControl& g) { Grid(g, 30); },
         0,
         u"",
         29 * 29,
         {TKind::pkNoRooms}},
        {"one wall drawn 5,000 times on the same line",
         [](TGraphControl& g) {
             Wall(g, kFlat);
             g.BeginUpdate();
             for (int i = 0; i < 5000; ++i)
                 Wall(g, {{0, 0}, {258, 0}});
             g.EndUpdate();
             Name(g, u"客厅", 129, 104);
         },
         1,
         u"20.00 m²",
         0,
         {TKind::pkOverlappingWalls}},
        {"a flat's outline pasted 5,000 times over itself",
         [](TGraphControl& g) {
             g.BeginUpdate();
             for (int i = 0; i < 5000; ++i)
                 Wall(g, kFlat);
             g.EndUpdate();
             Name(g, u"客厅", 129, 104);
         },
         1,
         u"20.00 m²",
         0,
         {TKind::pkOverlappingWalls}},
        {"one wall of 5,000 points scribbled back and forth across itself",
         [](TGraphControl& g) {
             TPoints points;
             uint32_t seed = 12345;
             for (int i = 0; i < 5000; ++i) {
                 seed = seed * 1664525u + 1013904223u;
                 points.push_back({i % 2 ? 1000 : 0, static_cast<int>(seed >> 22)});
             }
             Wall(g, points);
         },
         0,
         u"",
         0,
         {TKind::pkTooComplex}},
        {"a self-crossing star of 1,001 points",
         [](TGraphControl& g) {
             TPoints points;
             for (int k = 0; k <= 1001; ++k) {
                 const double a = 2 * std::numbers::pi * ((k * 500) % 1001) / 1001;
                 points.push_back({static_cast<int>(std::lround(1000 + 900 * std::sin(a))),
                                   static_cast<int>(std::lround(1000 - 900 * std::cos(a)))});
             }
             Wall(g, points);
         },
         0,
         u"",
         0,
         {TKind::pkTooComplex}},
        // Cut at its five crossings, the star closes its pentagon (the room) and five points.
        {"a five-pointed star drawn as one wall",
         [](TGraphControl& g) {
             TPoints points;
             for (int k = 0; k <= 5; ++k) {
                 const double a = 2 * std::numbers::pi * ((k * 2) % 5) / 5;
                 points.push_back({static_cast<int>(std::lround(500 + 400 * std::sin(a))),
                                   static_cast<int>(std::lround(500 - 400 * std::cos(a)))});
             }
             Wall(g, points, 4);
             Name(g, u"客厅", 500, 510);
         },
         1,
         u"",
         5,
         {}},
        {"a 5,000-wall tower floor of 200 flats",
         [](TGraphControl& g) { FillTowerFloor(g, 200); },
         1200,
         u"18.87 m²",
         0,
         {},
         u"400室200厅200厨200卫 阳台200"},
        {"a flat of 100 walls",
         [](TGraphControl& g) { FillTowerFloor(g, 4); },
         24,
         u"18.87 m²",
         0,
         {},
         u"8室4厅4厨4卫 阳台4"},
        // No wall crosses another, but the rooms outnumber what the budget allows.
        {"more rooms than the budget allows",
         [](TGraphControl& g) { FillTowerFloor(g, 20); },
         0,
         u"",
         0,
         {TKind::pkTooComplex},
         u"",
         100},
    };
    for (const TBudgetCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphControl g;
        c.Build(g);
        TAreaOptions options;
        options.MaxRegions = c.MaxRegions;
        const std::optional<TPlanAreas> a = MeasureWatched(g, options);
        ASSERT_TRUE(a) << "not answered within two minutes";
        EXPECT_EQ(KindsOf(*a), c.Problems);
        ASSERT_EQ(a->Rooms.size(), c.Rooms);
        EXPECT_EQ(a->UnassignedRegions.size(), c.Unassigned);
        if (!c.FirstArea.empty()) {
            EXPECT_EQ(AreaText(a->Rooms[0].Area), c.FirstArea);
        }
        if (!c.Layout.empty()) {
            EXPECT_EQ(a->Layout, c.Layout);
            // Flats drawn alike measure alike wherever they stand.
            for (size_t i = 6; i < a->Rooms.size(); ++i)
                EXPECT_NEAR(a->Rooms[i].Area, a->Rooms[i % 6].Area, 1e-9) << i;
        }
        double rooms = 0;
        for (const TRoomInfo& r : a->Rooms)
            rooms += r.Area;
        EXPECT_NEAR(rooms + a->UnassignedArea, a->UsableArea, 1e-6);
        if (c.Problems == std::vector<TKind>{TKind::pkTooComplex}) {
            EXPECT_EQ(a->Problems[0].Message, u"平面过于复杂，无法计算面积");
            EXPECT_EQ(a->UsableArea, 0);
            EXPECT_EQ(a->Layout, u"");
        }
    }
}

TEST(RoomsBudgetTest, AMeasureOutOfTimeSaysSoAndTheMeasurerRecovers)
{
    TGraphControl g;
    FillTowerFloor(g, 200);
    // A millisecond is far too little for 5,000 walls.
    const TPlanAreas late = MeasurePlan(g, Budget(1e-3));
    EXPECT_EQ(KindsOf(late), std::vector<TKind>{TKind::pkTooComplex});
    EXPECT_TRUE(late.Rooms.empty());

    // The measurer kept up across a plan beyond the budget gives what a measure from scratch gives.
    TGraphControl h;
    Wall(h, kFlat);
    Name(h, u"客厅", 129, 104);
    TRoomMeasurer measurer(h);
    EXPECT_EQ(AreaText(measurer.Areas().UsableArea), u"20.00 m²");
    std::vector<TWallLine*> grid;
    for (int i = 0; i < 200; ++i) {
        grid.push_back(Wall(h, {{-10, i * 20}, {3990, i * 20}}, 4));
        grid.push_back(Wall(h, {{i * 20, -10}, {i * 20, 3990}}, 4));
    }
    EXPECT_EQ(KindsOf(measurer.Areas()), std::vector<TKind>{TKind::pkTooComplex});
    for (TWallLine* w : grid)
        ASSERT_TRUE(w->Delete());
    const TPlanAreas fresh = MeasurePlan(h);
    const TPlanAreas& kept = measurer.Areas();
    EXPECT_TRUE(kept.Problems.empty());
    ASSERT_EQ(kept.Rooms.size(), 1u);
    EXPECT_EQ(kept.Rooms[0].Area, fresh.Rooms[0].Area);
    EXPECT_EQ(kept.WallArea, fresh.WallArea);
}

TEST(RoomsBudgetTest, AMeasureCalledOffLeavesTheMeasurerAsItWas)
{
    TGraphControl g;
    Wall(g, kFlat);
    Name(g, u"客厅", 129, 104);
    TRoomMeasurer measurer((TAreaOptions()));
    const auto before = ReadPlan(g);
    ASSERT_NE(measurer.Measure(*before), nullptr);
    Wall(g, {{60, 0}, {60, 208}});
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(measurer.Measure(*ReadPlan(g), &cancel), nullptr);
    // The same plan again is answered from what was kept, the new one measured in full.
    EXPECT_EQ(AreaText(measurer.Measure(*before)->UsableArea), u"20.00 m²");
    const TPlanAreas* after = measurer.Measure(*ReadPlan(g));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->UnassignedRegions.size(), 1u);
    EXPECT_EQ(after->Rooms.size(), 1u);
}

// Paints the labels of g on an image, as the window's screen paint does (not waiting).
bool DrawLabels(TRoomLabels& labels, bool wait)
{
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    TQtCanvas canvas(painter, image.size());
    return labels.Draw(canvas, true, false, wait);
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(2);
    return done();
}

TEST(RoomsBudgetTest, LabelsShowTheLastMeasureDoneAndDropOneOvertaken)
{
    TGraphControl g;
    Wall(g, kFlat);
    Name(g, u"客厅", 129, 104);
    std::atomic<int> measured{0};
    TRoomLabels labels(g, [&] { ++measured; });
    // Prints and exports wait for the measure.
    DrawLabels(labels, true);
    EXPECT_FALSE(labels.Measuring());
    ASSERT_EQ(labels.Areas().Rooms.size(), 1u);

    // A grid of 140 x 140 walls takes the thread a while; the labels stay those of the flat.
    std::vector<TWallLine*> grid;
    g.BeginUpdate();
    for (int i = 0; i < 140; ++i) {
        grid.push_back(Wall(g, {{1000, 1000 + i * 20}, {3790, 1000 + i * 20}}, 4));
        grid.push_back(Wall(g, {{1000 + i * 20, 1000}, {1000 + i * 20, 3790}}, 4));
    }
    g.EndUpdate();
    DrawLabels(labels, false);
    EXPECT_TRUE(labels.Measuring());
    ASSERT_EQ(labels.Areas().Rooms.size(), 1u);
    EXPECT_TRUE(labels.Areas().UnassignedRegions.empty());
    // Overtaken: the grid gone again, a partition drawn. Only the newest plan's measure is shown.
    for (TWallLine* w : grid)
        ASSERT_TRUE(w->Delete());
    Wall(g, {{60, 0}, {60, 208}});
    DrawLabels(labels, false);
    EXPECT_TRUE(labels.Measuring());
    ASSERT_TRUE(WaitFor([&] { return measured > 0; }, 120000));
    DrawLabels(labels, false);
    EXPECT_FALSE(labels.Measuring());
    EXPECT_EQ(measured, 1) << "the measure of the grid was not dropped";
    EXPECT_EQ(labels.Areas().UnassignedRegions.size(), 1u);
    EXPECT_EQ(AreaText(labels.Areas().Rooms[0].Area), u"15.20 m²");
}

TEST(RoomsBudgetTest, TheWindowAnswersInputWhileASlowMeasureRuns)
{
    THouseDesigner window(DESIGNER_FOLDER);
    window.resize(900, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget* canvas = window.Canvas().ClientWidget();
    TGraphControl& g = window.Canvas().Graph();
    g.BeginUpdate();
    Wall(g, kFlat);
    Name(g, u"客厅", 129, 104);
    g.EndUpdate();
    window.SetShowAreas(true);
    canvas->repaint();
    ASSERT_TRUE(WaitFor([&] { return !window.RoomLabels().Measuring(); }, 60000));
    ASSERT_EQ(window.RoomLabels().Areas().Rooms.size(), 1u);

    // 140 x 140 walls crossing: within the crossings the budget allows, slow to union.
    g.BeginUpdate();
    for (int i = 0; i < 140; ++i) {
        Wall(g, {{300, 300 + i * 20}, {3090, 300 + i * 20}}, 4);
        Wall(g, {{300 + i * 20, 300}, {300 + i * 20, 3090}}, 4);
    }
    g.EndUpdate();
    canvas->repaint();
    ASSERT_TRUE(window.RoomLabels().Measuring());
    // A key press posted behind the paint: answered at once, while the measure still runs.
    struct TFilter : QObject
    {
        const THouseDesigner* Window = nullptr;
        QElapsedTimer Clock;
        qint64 AnsweredAfter = -1;
        bool WhileMeasuring = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && AnsweredAfter < 0) {
                AnsweredAfter = Clock.elapsed();
                WhileMeasuring = Window->RoomLabels().Measuring();
            }
            return false;
        }
    } filter;
    filter.Window = &window;
    canvas->installEventFilter(&filter);
    filter.Clock.start();
    g.Invalidate();
    QCoreApplication::postEvent(canvas, new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier));
    ASSERT_TRUE(WaitFor([&] { return filter.AnsweredAfter >= 0; }, 60000));
    canvas->removeEventFilter(&filter);
    EXPECT_TRUE(filter.WhileMeasuring);
    EXPECT_LT(filter.AnsweredAfter, 100);
    // The measure ends (the grid's cells, or the problem if it ran out of time) and is shown.
    ASSERT_TRUE(WaitFor([&] { return !window.RoomLabels().Measuring(); }, 60000));
    const TPlanAreas& a = window.RoomLabels().Areas();
    EXPECT_TRUE(a.UnassignedRegions.size() == 139u * 139u ||
                KindsOf(a) == std::vector<TKind>{TKind::pkTooComplex});

    // 200 x 200 walls crossing are beyond the budget at once: the status bar says so.
    g.BeginUpdate();
    for (int i = 140; i < 200; ++i) {
        Wall(g, {{300, 300 + i * 20}, {4290, 300 + i * 20}}, 4);
        Wall(g, {{300 + i * 20, 300}, {300 + i * 20, 4290}}, 4);
    }
    g.EndUpdate();
    canvas->repaint();
    ASSERT_TRUE(WaitFor(
        [&] {
            canvas->repaint();
            return !window.RoomLabels().Measuring() && window.statusBar()->currentMessage().contains(
                                                           QStringLiteral("平面过于复杂，无法计算面积"));
        },
        60000))
        << window.statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(window.RoomLabels().Areas().Rooms.empty());
    window.SetShowAreas(false);
}

} // namespace
