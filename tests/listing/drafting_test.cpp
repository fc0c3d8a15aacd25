// SPDX-License-Identifier: Apache-2.0
// The drafting style: which opening is which and how it lies, the dimension chains as data (on all
// four sides, adding up, the rooms' widths, figures never over one another at the sizes listing sites
// take), the rules by picture size, what the walls and floors look like in pixels, fpdtool's drafting
// and 3D pictures against the drawing, and small golden pictures of every style.
//
// DOMIPLAN_UPDATE_GOLDENS=1 writes the golden pictures (tests/data/listing_golden/) and the docs
// fixture (docs/drafting-example.fpd) anew from the flat built here.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>

#include "designer/listing/dimensionchains.h"
#include "designer/listing/drafting.h"
#include "designer/listing/listing.h"
#include "designer/plan/openinggaps.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
#include "tests/listing/draftingflat.h"

namespace {

// DOMIPLAN_DATA_DIR is the data folder that holds the golden pictures. The docs fixture lies two
// folders above it, under docs.
const std::filesystem::path kDataDir(DOMIPLAN_DATA_DIR);
const std::filesystem::path kDocsFlat = kDataDir / ".." / ".." / "docs" / "drafting-example.fpd";

// The goldens and the docs fixture are rewritten only when the variable's integer value is exactly
// 1.
bool Updating()
{
    return qEnvironmentVariableIntValue("DOMIPLAN_UPDATE_GOLDENS") == 1;
}

QString PathQ(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

class DraftingTest : public ::testing::Test
{
protected:
    // fGraph is declared before fFlat, so it already exists when fFlat builds the flat into it.
    // The areas are measured only after that, and a fixed title and date keep every rendered
    // picture the same from run to run.
    DraftingTest() : fFlat(fGraph, DESIGNER_FOLDER)
    {
        UseDrawingOpenings(DESIGNER_FOLDER);
        fAreas = MeasurePlan(fGraph);
        fOptions.Style = TListingStyle::lsDrafting;
        fOptions.Title = QStringLiteral("幸福路 8 号 3 单元 502");
        fOptions.Date = QDate(2026, 12, 15);
    }

    // Casts a ray from the point and counts crossings of each room's outer ring, even-odd, with j
    // starting at the last vertex so the closing edge is included. Horizontal edges fail the first
    // test, which keeps the division from being by zero. Holes are not looked at, and the first
    // room found is returned.
    const TRoomInfo* RoomAt(double x, double y) const
    {
        for (const TRoomInfo& room : fAreas.Rooms) {
            const TPlanRing& ring = room.Outline.Outer;
            bool in = false;
            for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
                if ((ring[i].Y > y) != (ring[j].Y > y) &&
                    x < (ring[j].X - ring[i].X) * (y - ring[i].Y) / (ring[j].Y - ring[i].Y) + ring[i].X)
                    in = !in;
            if (in)
                return &room;
        }
        return nullptr;
    }

    TGraphControl fGraph;
    TDraftingFlat fFlat;
    TPlanAreas fAreas;
    TListingOptions fOptions;
};

// Returns the first chain with the given side and kind, or null if there is none.
const TDimensionChain* ChainOf(const std::vector<TDimensionChain>& chains, TChainSide side, TChainKind kind)
{
    for (const TDimensionChain& c : chains)
        if (c.Side == side && c.Kind == kind)
            return &c;
    return nullptr;
}

// A chain with n ticks has n - 1 stretches, and Millimetres(i) is the stretch from tick i to tick
// i + 1. With no ticks the result is empty.
std::vector<int> Lengths(const TDimensionChain& chain)
{
    std::vector<int> mm;
    for (size_t i = 0; i + 1 < chain.Ticks.size(); ++i)
        mm.push_back(chain.Millimetres(i));
    return mm;
}

} // namespace

TEST_F(DraftingTest, TheFlatHasItsRoomsAndEveryOpeningSitsInAWall)
{
    // The flat built by TDraftingFlat measures to six rooms with no problems reported.
    ASSERT_EQ(fAreas.Rooms.size(), 6u);
    EXPECT_TRUE(fAreas.Problems.empty());
    const TDraftingPlan plan = ReadDraftingPlan(fGraph, fAreas);
    std::map<std::u16string, int> kinds;
    for (const TDraftOpening& o : plan.Openings)
        ++kinds[o.Element->Hint()];
    EXPECT_EQ(kinds[u"门"], 4);
    EXPECT_EQ(kinds[u"平窗(大)"], 3);
    EXPECT_EQ(kinds[u"平窗(小)"], 2);
    EXPECT_EQ(kinds[u"凸窗(大)"], 1);
    EXPECT_EQ(kinds[u"拉门(小)"] + kinds[u"拉门(大)"], 2);
    // Outer walls are told from partitions by what lies on either side of them.
    int outer = 0, inner = 0;
    for (const TDraftSegment& s : plan.Segments)
        (s.Outer ? outer : inner) += 1;
    // Walls count as outer or partition by what lies on either side of them, not by their
    // thickness.
    EXPECT_EQ(outer, 4 + 3); // the outline's four sides and the balcony's three
    EXPECT_EQ(inner, 4);     // the four partitions
    // The axes span 600 by 530 plan units. Against the overall chains of 12000 and 10600 mm, that
    // makes 20 mm per unit.
    EXPECT_EQ(plan.AxisRight - plan.AxisLeft, 600);
    EXPECT_EQ(plan.AxisLeft, 100);
    EXPECT_EQ(plan.AxisBottom - plan.AxisTop, 530);
}

TEST_F(DraftingTest, DoorsSwingIntoTheRoomTheyWereDroppedInWithTheLeafOnTheirHinge)
{
    const TDraftingPlan plan = ReadDraftingPlan(fGraph, fAreas);
    struct TCase
    {
        // X is in plan units, so the match tolerance of 10 units below is 200 mm.
        int X; // the door's middle along its wall
        const char16_t* Room;
    };
    const TCase cases[] = {{290, u"主卧"}, {400, u"卫生间"}, {480, u"次卧"}, {450, u"客厅"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.X);
        const TDraftOpening* door = nullptr;
        // A door is a swing opening whose bounding box centre lies within 10 units of the case's
        // X. If several match, the last one is taken.
        for (const TDraftOpening& o : plan.Openings)
            if (o.Kind == TOpeningKind::okSwing &&
                std::abs(o.Element->BoundsRect().Left + o.Element->BoundsRect().Width() / 2.0 - c.X) < 10)
                door = &o;
        ASSERT_NE(door, nullptr);
        EXPECT_GT(door->Depth, 30); // the 90 cm leaf's swing
        // Half way out along the leaf's swing lies the room.
        const double length = std::hypot(door->Seat.B.X - door->Seat.A.X, door->Seat.B.Y - door->Seat.A.Y);
        const double ux = (door->Seat.B.X - door->Seat.A.X) / length,
                     uy = (door->Seat.B.Y - door->Seat.A.Y) / length;
        const double t = (door->Seat.From + door->Seat.To) / 2,
                     s = door->Side * (door->Seat.HalfThickness + 20);
        const TRoomInfo* room = RoomAt(door->Seat.A.X + ux * t - uy * s, door->Seat.A.Y + uy * t + ux * s);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->Name, c.Room);
        // The hinge is where the picture's leaf is: the library draws it along its left jamb; flipping
        // the door along its wall moves it to the other.
        const bool hinge = door->HingeAtTo;
        ASSERT_TRUE(
            FlipOpening(*const_cast<TGraphNode*>(door->Element), TOpeningFlip::ofHinge, DrawingOpenings()));
        const TDraftingPlan flipped = ReadDraftingPlan(fGraph, fAreas);
        // The flipped door is found in the new plan by its element pointer, which stays the same
        // across the read.
        for (const TDraftOpening& o : flipped.Openings)
            if (o.Element == door->Element) {
                EXPECT_NE(o.HingeAtTo, hinge);
            }
    }
}

TEST_F(DraftingTest, ChainsStandOnAllFourSidesAndAddUpToTheOverallLength)
{
    const TDraftingPlan plan = ReadDraftingPlan(fGraph, fAreas);
    const std::vector<TDimensionChain> chains = DimensionChains(plan, fAreas);
    struct TCase
    {
        TChainSide Side;
        int Overall;
        // The room stretches are measured axis to axis: across the top 4600 + 2200 + 5200 = 12000,
        // and down each side 4400 + 4600 + 1600 = 10600.
        std::vector<int> Rooms; // 开间 along the top and bottom, 进深 along the sides, axis to axis
    };
    const TCase cases[] = {
        {TChainSide::csTop, 12000, {4600, 2200, 5200}},
        // Below: the balcony standing out, the kitchen; the stretches between are walls' lengths.
        {TChainSide::csBottom, 12000, {1200, 4800, 2000, 4000}},
        {TChainSide::csLeft, 10600, {4400, 4600, 1600}},
        {TChainSide::csRight, 10600, {4400, 4600, 1600}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Side));
        const TDimensionChain* overall = ChainOf(chains, c.Side, TChainKind::ckOverall);
        const TDimensionChain* rooms = ChainOf(chains, c.Side, TChainKind::ckRooms);
        const TDimensionChain* segments = ChainOf(chains, c.Side, TChainKind::ckSegments);
        ASSERT_TRUE(overall && rooms && segments);
        EXPECT_EQ(overall->Total(), c.Overall);
        EXPECT_EQ(Lengths(*rooms), c.Rooms);
        for (const TDimensionChain* chain : {rooms, segments}) {
            const std::vector<int> mm = Lengths(*chain);
            // Both the room chain and the segment chain must add up to exactly the overall length,
            // with no zero or negative stretch.
            EXPECT_EQ(std::accumulate(mm.begin(), mm.end(), 0), c.Overall);
            EXPECT_TRUE(std::all_of(mm.begin(), mm.end(), [](int l) { return l > 0; }));
        }
        // The segments break the rooms further: at the openings' jambs.
        EXPECT_GT(segments->Ticks.size(), rooms->Ticks.size());
    }
    // The top wall's segments: the bay window's and the two windows' jambs between the corners and
    // partitions, each window's width where it sits.
    const TDimensionChain* top = ChainOf(chains, TChainSide::csTop, TChainKind::ckSegments);
    ASSERT_TRUE(top);
    // Ten ticks give nine stretches along the top wall.
    EXPECT_EQ(top->Ticks.size(), 10u) << ::testing::PrintToString(Lengths(*top));
}

TEST_F(DraftingTest, FiguresNeverOverlapAndStayReadableAtEverySize)
{
    struct TCase
    {
        const char* Name;
        QSize Size;
        // Chains is the most chains any side may carry at that size. Zero means no dimensions are
        // drawn at all.
        int Chains; // a side carries at most this many
    };
    const TCase cases[] = {
        {"1024x768", {1024, 768}, 2},
        {"1420x800", {1420, 800}, 2},
        {"2048", {2048, 1536}, 3},
        // Small pictures keep the overall length only; tiny ones none at all.
        {"500x400", {500, 400}, 1},
        {"100x100", {100, 100}, 0},
    };
    // Each size is tried with and without the legend, since the legend takes room from the page.
    for (const bool legend : {true, false})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (legend ? " legend" : ""));
            fOptions.Legend = legend;
            fOptions.Preset = TListingPreset::lpCustom;
            fOptions.CustomSize = c.Size;
            const TDimensionLayout layout = ListingDimensions(fGraph, fAreas, fOptions, c.Size);
            std::map<TChainSide, int> perSide;
            for (const TDimensionChain& chain : layout.Chains)
                ++perSide[chain.Side];
            for (const auto& [side, n] : perSide) {
                EXPECT_LE(n, c.Chains);
            }
            if (c.Chains == 0) {
                EXPECT_TRUE(layout.Figures.empty());
                continue;
            }
            EXPECT_EQ(perSide.size(), 4u);
            // Wherever chains appear, the text must not shrink below MinimumTextSize().
            EXPECT_GE(layout.TextSize, MinimumTextSize());
            const QRectF page(QPointF(0, 0), QSizeF(c.Size));
            int shown = 0;
            for (size_t i = 0; i < layout.Figures.size(); ++i) {
                const TDimensionFigure& a = layout.Figures[i];
                if (!a.Shown)
                    continue;
                ++shown;
                // Every shown figure must lie wholly inside the picture, read as plain
                // millimetres, and touch no other shown figure. The check is pairwise over all
                // figures.
                EXPECT_TRUE(page.contains(a.Box));
                EXPECT_EQ(a.Text, QString::number(a.Millimetres));
                for (size_t j = i + 1; j < layout.Figures.size(); ++j) {
                    if (layout.Figures[j].Shown) {
                        EXPECT_FALSE(a.Box.intersects(layout.Figures[j].Box))
                            << a.Text.toStdString() << " / " << layout.Figures[j].Text.toStdString();
                    }
                }
            }
            // The overall lengths come first: never given up.
            for (const TDimensionFigure& f : layout.Figures) {
                // A figure on an overall chain must always be shown, so room and segment figures
                // are the ones given up first.
                if (layout.Chains[f.Chain].Kind == TChainKind::ckOverall) {
                    EXPECT_TRUE(f.Shown);
                }
            }
            // Most figures find a place; the ones left out are short stretches.
            EXPECT_GE(shown * 4, static_cast<int>(layout.Figures.size()) * 3);
        }
}

TEST_F(DraftingTest, CrowdedFiguresAreShiftedOrLeftOutNeverDrawnOverEachOther)
{
    // Windows of 30 cm between piers of 10 cm along a long wall: the figures cannot all stand over
    // their stretches.
    TGraphControl g;
    // A 300 x 100 outline with walls 4 thick, and below it stubs 30 units long at every 10 units
    // from x = 10 to 280, give 28 narrow stretches along the top.
    auto* wall = static_cast<TWallLine*>(
        g.InsertLink({{0, 0}, {300, 0}, {300, 100}, {0, 100}, {0, 0}}, &TWallLine::ClassInfo));
    wall->Pen().SetWidth(4);
    for (int x = 10; x + 10 < 300; x += 10)
        static_cast<TWallLine*>(g.InsertLink({{x, 0}, {x, 30}}, &TWallLine::ClassInfo))->Pen().SetWidth(2);
    // The label gives MeasurePlan a named room, so the plan has rooms to dimension.
    TGraphNode::CreateNew<TFPTextBoxNode>(&g, {100, 60, 200, 90})->SetText(u"客厅");
    const TPlanAreas areas = MeasurePlan(g);
    fOptions.Preset = TListingPreset::lpCustom;
    fOptions.CustomSize = QSize(1000, 900);
    fOptions.Legend = false;
    const TDimensionLayout layout = ListingDimensions(g, areas, fOptions, fOptions.CustomSize);
    int shown = 0, hidden = 0, beside = 0;
    for (size_t i = 0; i < layout.Figures.size(); ++i) {
        const TDimensionFigure& a = layout.Figures[i];
        (a.Shown ? shown : hidden) += 1;
        if (!a.Shown)
            continue;
        // The tick positions on the drawn line bound the figure's own stretch.
        const QPointF t0 = layout.Lines[a.Chain].Ticks[a.Stretch],
                      t1 = layout.Lines[a.Chain].Ticks[a.Stretch + 1];
        // A figure that is not turned and whose centre lies outside its stretch's ticks was moved
        // along the chain. beside counts these moves.
        if (!a.Turned && (a.Box.center().x() < t0.x() || a.Box.center().x() > t1.x()))
            ++beside;
        for (size_t j = i + 1; j < layout.Figures.size(); ++j) {
            if (layout.Figures[j].Shown) {
                EXPECT_FALSE(a.Box.intersects(layout.Figures[j].Box));
            }
        }
    }
    EXPECT_GT(hidden, 0);
    EXPECT_GT(beside, 0);
    EXPECT_GT(shown, 4);
}

TEST(DraftingRules, WhatIsDrawnFollowsThePictureSizeAndScale)
{
    struct TCase
    {
        double Shorter, PerMetre;
        bool Rooms, Segments, Hatching, Patterns;
    };
    const TCase cases[] = {
        {400, 20, false, false, false, false}, {599, 100, false, false, true, true},
        {600, 29, true, false, false, false},  {768, 45, true, false, false, true},
        {900, 60, true, true, true, true},     {2048, 59.9, true, true, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shorter);
        const TDraftingDetail d = DraftingDetail(c.Shorter, c.PerMetre);
        EXPECT_TRUE(d.OverallChain);
        EXPECT_EQ(d.RoomChain, c.Rooms);
        EXPECT_EQ(d.SegmentChain, c.Segments);
        EXPECT_EQ(d.Hatching, c.Hatching);
        EXPECT_EQ(d.FloorPatterns, c.Patterns);
    }
}

TEST_F(DraftingTest, WallsAreSolidOrHatchedAndFloorsShowWhatTheyAre)
{
    fOptions.Preset = TListingPreset::lpLongest2048;
    fOptions.Legend = false;
    const QSize size = ListingSize(fGraph, fAreas, fOptions);
    // The check confirms that the layout keeps its chains at this size.
    const TListingLayout layout = LayoutListing(QSizeF(size), ListingModel(fAreas, fOptions), fOptions);
    ASSERT_TRUE(layout.Chains);
    // The top outer wall's middle stretch between the bay and the bathroom's window, and the middle of
    // the bedroom's floor, found through the dimension layout's mapping of the walls' extent.
    const TDimensionLayout dims = ListingDimensions(fGraph, fAreas, fOptions, size);
    const TDimensionChain* top = ChainOf(dims.Chains, TChainSide::csTop, TChainKind::ckOverall);
    const TDimensionChain* left = ChainOf(dims.Chains, TChainSide::csLeft, TChainKind::ckOverall);
    ASSERT_TRUE(top && left);
    size_t topIndex = 0, leftIndex = 0;
    // The index of each overall chain is found by comparing addresses, because dims.Lines is
    // indexed the same way as dims.Chains.
    for (size_t i = 0; i < dims.Chains.size(); ++i) {
        topIndex = &dims.Chains[i] == top ? i : topIndex;
        leftIndex = &dims.Chains[i] == left ? i : leftIndex;
    }
    // The first and last ticks of the top and left overall chains mark the outer axes in pixels.
    // Dividing by 600 and 530 units turns plan units into pixels.
    const double x0 = dims.Lines[topIndex].Ticks.front().x(), x1 = dims.Lines[topIndex].Ticks.back().x();
    const double y0 = dims.Lines[leftIndex].Ticks.front().y(), y1 = dims.Lines[leftIndex].Ticks.back().y();
    const double perUnit = (x1 - x0) / 600;
    ASSERT_GT(perUnit, 1.5);
    // Plan units of the flat (its outer axes from 0) to pixels.
    auto at = [&](double x, double y) {
        return QPoint(int(x0 + x * perUnit), int(y0 + y * (y1 - y0) / 530));
    };
    // Counts pixels with a grey value under 100 as dark and all others as light, over a square 2r
    // + 1 pixels wide around the centre.
    auto inkIn = [&](const QImage& image, QPoint centre, int r) {
        int dark = 0, light = 0;
        for (int y = centre.y() - r; y <= centre.y() + r; ++y)
            for (int x = centre.x() - r; x <= centre.x() + r; ++x)
                (qGray(image.pixel(x, y)) < 100 ? dark : light) += 1;
        return std::pair{dark, light};
    };
    const QPoint wall = at(225, 0);     // in the top outer wall, 24 cm thick
    const QPoint bedroom = at(60, 170); // 主卧's floor, clear of the furniture
    // r is 4 units, inside the 6 units of half the 24 cm (12-unit) wall, so the square stays
    // within the wall's ink.
    const int r = int(perUnit * 4);

    fOptions.WallFill = TWallFill::wfSolid;
    fOptions.RoomFill = TRoomFill::rfFloor;
    const QImage solid = RenderListing(fGraph, fAreas, fOptions);
    // A solid wall has no light pixel in the square. A hatched one has some ink, but more light
    // than dark.
    EXPECT_EQ(inkIn(solid, wall, r).second, 0);
    fOptions.WallFill = TWallFill::wfHatched;
    const QImage hatched = RenderListing(fGraph, fAreas, fOptions);
    const auto [dark, light] = inkIn(hatched, wall, r);
    EXPECT_GT(dark, 0);
    EXPECT_GT(light, dark);
    // Planks: the floor's wood colour, with lines of a darker one.
    const QColor wood = solid.pixelColor(bedroom);
    EXPECT_GT(wood.red(), wood.blue() + 20);
    std::set<QRgb> tones;
    for (int y = bedroom.y() - int(perUnit * 16); y < bedroom.y(); ++y)
        tones.insert(solid.pixel(bedroom.x(), y) & 0xF0F0F0);
    EXPECT_GE(tones.size(), 2u);
    fOptions.RoomFill = TRoomFill::rfMono;
    const QColor white = RenderListing(fGraph, fAreas, fOptions).pixelColor(bedroom);
    EXPECT_EQ(white, QColor(Qt::white));
}

TEST_F(DraftingTest, FpdtoolDraftsAndDrawsTheViewAsTheDialogDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plan = dir.filePath(QStringLiteral("flat.fpd"));
    // The flat is saved, and fpdtool and the comparison both read this file, so the two pictures
    // start from the same plan.
    fGraph.SaveToFile(plan.toStdString());
    struct TCase
    {
        const char* Name;
        QStringList Args;
        TListingOptions Options;
    };
    TListingOptions drafting = fOptions;
    drafting.Preset = TListingPreset::lp1420x800;
    drafting.WallFill = TWallFill::wfHatched;
    drafting.RoomFill = TRoomFill::rfPlain;
    drafting.TitleBlock = true;
    TListingOptions view = fOptions;
    view.Style = TListingStyle::lsMono;
    view.Preset = TListingPreset::lp1024x768;
    view.View = TListingView::lv3D;
    view.ViewAngle = 45;
    view.ViewTilt = 50;
    // Each case pairs fpdtool's arguments with the options the dialog would hold for the same
    // choices. Title and date are passed on the command line as they stand in fOptions.
    const TCase cases[] = {
        {"drafting",
         {"--style", "drafting", "--walls", "hatched", "--floors", "plain", "--title-block", "--size",
          "1420x800"},
         drafting},
        {"3d", {"--view", "3d", "--angle", "45", "--tilt", "50", "--size", "1024x768"}, view},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString out = dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(c.Name)));
        QProcess p;
        p.start(QStringLiteral(FPDTOOL_PATH),
                QStringList{"listing", plan, out, "--title", fOptions.Title, "--date", "2026-12-15"} +
                    c.Args);
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        TGraphControl loaded;
        loaded.LoadFromFile(plan.toStdString());
        const QImage expected =
            RenderListing(loaded, MeasurePlan(loaded), c.Options).convertToFormat(QImage::Format_RGB32);
        const QImage written = QImage(out).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(written.size(), expected.size());
        // The 3D view's own pixels are the 3D tests' business (view3d_test.cpp); here the picture
        // round it must be the dialog's, and the view must be there.
        QRect view;
        // For the 3D view the layout's plan rectangle is taken out of the comparison. The view
        // must still have ink there: every fourth pixel in each direction is sampled, and more
        // than 500 samples must be darker than grey 200.
        if (c.Options.View == TListingView::lv3D) {
            view = LayoutListing(QSizeF(expected.size()), ListingModel(MeasurePlan(loaded), c.Options),
                                 c.Options)
                       .Plan.toAlignedRect();
            int ink = 0;
            for (int y = view.top(); y <= view.bottom(); y += 4)
                for (int x = view.left(); x <= view.right(); x += 4)
                    ink += qGray(written.pixel(x, y)) < 200 ? 1 : 0;
            EXPECT_GT(ink, 500);
        }
        // The scan stops at the first differing pixel outside the view. For the plan case the
        // rectangle stays empty, so every pixel is compared.
        bool same = true;
        for (int y = 0; y < written.height() && same; ++y)
            for (int x = 0; x < written.width() && same; ++x)
                same = view.contains(x, y) || written.pixel(x, y) == expected.pixel(x, y);
        if (!same) {
            // Where they differ, for the failure's message.
            QRect differ;
            for (int y = 0; y < written.height(); ++y)
                for (int x = 0; x < written.width(); ++x)
                    if (!view.contains(x, y) && written.pixel(x, y) != expected.pixel(x, y))
                        differ |= QRect(x, y, 1, 1);
            ADD_FAILURE() << "pixels differ within " << differ.x() << "," << differ.y() << " "
                          << differ.width() << "x" << differ.height();
            // If DOMIPLAN_KEEP_FAILED is set, the expected picture is saved under that prefix plus
            // the case's name, for comparison by eye.
            if (!qEnvironmentVariableIsEmpty("DOMIPLAN_KEEP_FAILED"))
                expected.save(QString::fromUtf8(qgetenv("DOMIPLAN_KEEP_FAILED")) + QLatin1String(c.Name) +
                              QStringLiteral(".png"));
        }
    }
    // Wrong values are refused with the exit code of a wrong command line.
    for (const QStringList& bad : {QStringList{"--style", "blueprint"}, QStringList{"--view", "side"},
                                   QStringList{"--view", "3d", "--tilt", "95"}, QStringList{"--angle", "30"},
                                   QStringList{"--floors", "marble"}}) {
        QProcess p;
        p.start(QStringLiteral(FPDTOOL_PATH), QStringList{"listing", plan, dir.filePath("bad.png")} + bad);
        ASSERT_TRUE(p.waitForFinished(60000));
        // An unknown style, view or floor, a tilt of 95 and an angle of 30 must each end with exit
        // code 2.
        EXPECT_EQ(p.exitCode(), 2) << bad.join(' ').toStdString();
    }
}

TEST_F(DraftingTest, TheDocsFlatIsThisFlat)
{
    // When updating, the docs fixture is overwritten from this flat first, so the checks below
    // then compare a fresh copy.
    if (Updating())
        fGraph.SaveToFile(kDocsFlat);
    TGraphControl docs;
    docs.LoadFromFile(kDocsFlat);
    const TPlanAreas areas = MeasurePlan(docs);
    ASSERT_EQ(areas.Rooms.size(), fAreas.Rooms.size());
    EXPECT_EQ(areas.Layout, fAreas.Layout);
    EXPECT_NEAR(areas.UsableArea, fAreas.UsableArea, 1e-9);
    EXPECT_EQ(docs.Objects().Count(), fGraph.Objects().Count());
    // There are twelve openings: 4 doors, 3 large and 2 small windows, 1 bay window and 2 sliding
    // doors, as counted in the first test.
    EXPECT_EQ(ReadDraftingPlan(docs, areas).Openings.size(), 12u);
}

// Golden pictures: every style of the plan at 1024 x 768, kept at half size (the 3D view has its
// own in view3d_test.cpp). A pixel may differ by a
// little (anti-aliasing, font hinting); a picture whose drawing changed differs in many.
TEST_F(DraftingTest, EveryStyleLooksAsItDid)
{
    struct TCase
    {
        const char* Name;
        TListingStyle Style;
        TRoomFill Fill;
        TWallFill Walls;
        bool Legend, RoomAreas, TitleBlock;
    };
    const TCase cases[] = {
        {"mono", TListingStyle::lsMono, TRoomFill::rfFloor, TWallFill::wfSolid, true, true, false},
        {"colour", TListingStyle::lsColour, TRoomFill::rfFloor, TWallFill::wfSolid, true, true, false},
        {"drafting_floor", TListingStyle::lsDrafting, TRoomFill::rfFloor, TWallFill::wfSolid, true, true,
         false},
        {"drafting_hatched_mono", TListingStyle::lsDrafting, TRoomFill::rfMono, TWallFill::wfHatched, false,
         true, true},
        {"drafting_plain_names", TListingStyle::lsDrafting, TRoomFill::rfPlain, TWallFill::wfSolid, false,
         false, false},
    };
    const std::filesystem::path folder = kDataDir / "listing_golden";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fOptions.Preset = TListingPreset::lp1024x768;
        fOptions.Style = c.Style;
        fOptions.RoomFill = c.Fill;
        fOptions.WallFill = c.Walls;
        fOptions.Legend = c.Legend;
        fOptions.RoomAreas = c.RoomAreas;
        fOptions.TitleBlock = c.TitleBlock;
        // The rendering is scaled to 512 x 384 with smoothing, which also evens out small edge
        // differences before comparing.
        const QImage half = RenderListing(fGraph, fAreas, fOptions)
                                .scaled(512, 384, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
        const QString file = PathQ(folder / (std::string(c.Name) + ".png"));
        if (Updating()) {
            QDir().mkpath(PathQ(folder));
            ASSERT_TRUE(half.save(file));
        }
        const QImage golden = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(golden.size(), half.size()) << file.toStdString();
        int differing = 0;
        for (int y = 0; y < half.height(); ++y)
            for (int x = 0; x < half.width(); ++x) {
                const QRgb a = half.pixel(x, y), b = golden.pixel(x, y);
                // A pixel counts as differing when any one channel is off by more than 48.
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                differing += d > 48 ? 1 : 0;
            }
        // Under half a percent of the pixels may differ by more than the tolerance.
        EXPECT_LT(differing, half.width() * half.height() / 200) << differing;
    }
}

TEST(DraftingPlans, OddPlansAreDraftedWithoutFailingAndChainsStillAddUp)
{
    struct TCase
    {
        const char* Name;
        std::vector<std::pair<TPoints, int>> Walls;
        bool Rooms;
    };
    const TCase cases[] = {
        {"empty", {}, false},
        {"hairline walls", {{{{0, 0}, {300, 0}, {300, 200}, {0, 200}, {0, 0}}, 1}}, true},
        {"slanted", {{{{0, 0}, {300, 0}, {360, 200}, {0, 200}, {0, 0}}, 8}}, true},
        {"open wall, no room", {{{{0, 0}, {400, 0}, {400, 250}}, 8}}, false},
        {"negative coordinates",
         {{{{-500, -300}, {-100, -300}, {-100, 0}, {-500, 0}, {-500, -300}}, 12}},
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphControl g;
        for (const auto& [points, width] : c.Walls)
            static_cast<TWallLine*>(g.InsertLink(points, &TWallLine::ClassInfo))->Pen().SetWidth(width);
        if (c.Rooms) {
            // Starting from NoAreaRect, the first wall's points grow a bounding box. The label is
            // centred in it: the slanted case, spanning 0 to 360 by 0 to 200, puts it at (130, 80,
            // 230, 120).
            const TRect b = [&] {
                TRect r = NoAreaRect;
                for (const TPoint& p : c.Walls.front().first)
                    r = {std::min(r.Left, p.X), std::min(r.Top, p.Y), std::max(r.Right, p.X),
                         std::max(r.Bottom, p.Y)};
                return r;
            }();
            const int x = (b.Left + b.Right) / 2, y = (b.Top + b.Bottom) / 2;
            TGraphNode::CreateNew<TFPTextBoxNode>(&g, {x - 50, y - 20, x + 50, y + 20})->SetText(u"卧室");
        }
        const TPlanAreas areas = MeasurePlan(g);
        EXPECT_EQ(areas.HasRooms(), c.Rooms);
        TListingOptions o;
        o.Style = TListingStyle::lsDrafting;
        o.WallFill = TWallFill::wfHatched;
        o.Preset = TListingPreset::lp1420x800;
        // The picture must keep its preset size whatever the plan, even with no walls at all.
        EXPECT_EQ(RenderListing(g, areas, o).size(), QSize(1420, 800));
        const TDimensionLayout layout = ListingDimensions(g, areas, o, {1420, 800});
        for (const TDimensionChain& chain : layout.Chains) {
            int sum = 0;
            // For every chain, including those of the odd plans, the stretches must add up to its
            // Total().
            for (size_t i = 0; i + 1 < chain.Ticks.size(); ++i)
                sum += chain.Millimetres(i);
            EXPECT_EQ(sum, chain.Total());
        }
        // Chains appear exactly when there are walls, so the open wall with no room gets them too.
        EXPECT_EQ(layout.Chains.empty(), c.Walls.empty());
    }
}

TEST_F(DraftingTest, PdfAndSvgAreDraftedAsVectors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    fOptions.WallFill = TWallFill::wfHatched;
    fOptions.TitleBlock = true;
    for (const char* name : {"flat.pdf", "flat.svg"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file(dir.filePath(QString::fromUtf8(name)).toStdString());
        // ListingFormatOf sets the format from the file's extension and returns false if it does
        // not know the extension.
        ASSERT_TRUE(ListingFormatOf(file, fOptions.Format));
        SaveListing(fGraph, fAreas, fOptions, file);
        QFile f(PathQ(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_GT(bytes.size(), 10000);
        if (fOptions.Format == TListingFormat::lfSvg) {
            // The dimension figures are text, not pixels.
            EXPECT_TRUE(bytes.contains(">12000<")) << "no overall figure as text";
            EXPECT_GT(bytes.count("<path"), 5) << "the walls and chains came as a picture";
        } else {
            EXPECT_TRUE(bytes.startsWith("%PDF-"));
        }
    }
}
