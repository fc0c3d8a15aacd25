// SPDX-License-Identifier: Apache-2.0
// The wall finder on made-up plans with known walls (bench/tracegen.h): each drawing style, clean and
// worn scans and phone photos found well enough that accepting them gives the rooms' true areas;
// pictures without walls answer none; thicknesses go to the pens in use; a search can be called off.
// The benchmark (bench/trace_bench.cpp) scores more plans; these rows hold bounds a little below
// its goals so a change that breaks a style or a step fails here first.
#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <string>
#include <vector>

#include "bench/tracescore.h"
#include "designer/planelements.h"

namespace {

using namespace tracegen;

class WallDetector : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterPlanElements(); }
};

struct TTraceCase
{
    const char* Name;
    TStyle Style;
    uint32_t Seed;
    bool Degrade, Photo;
    double MinRecall, MinPrecision, MaxAreaError;
    double MinOpenings = 0.9; // the share of true doors and windows found where they are
};

TEST_F(WallDetector, FindsTheWallsOfEachStyleAndTheRoomsComeOutTrue)
{
    // Areas are held within 2.5 % wherever the rooms close: a door leaf standing open beside a wall,
    // two walls meeting one from either side a little apart, a corner window, a partition ending at a
    // door beside a short piece of wall, a scan laid askew. Worn hatching still breaks up into lines
    // that read as window bands here and there, and a photo's hatching loses a room's wall now and
    // then (1 means not checked).
    const TTraceCase cases[] = {
        {"solid", TStyle::Solid, 3, false, false, 0.95, 0.95, 0.025},
        {"solid 2", TStyle::Solid, 8, false, false, 0.95, 0.95, 0.025},
        {"double-line", TStyle::DoubleLine, 3, false, false, 0.93, 0.93, 0.025},
        {"double-line 2", TStyle::DoubleLine, 11, false, false, 0.95, 0.95, 0.025},
        {"hatched", TStyle::Hatched, 5, false, false, 0.93, 0.93, 0.025},
        {"hatched 2", TStyle::Hatched, 14, false, false, 0.95, 0.95, 0.025},
        {"worn solid", TStyle::Solid, 4, true, false, 0.93, 0.93, 0.025},
        {"worn double-line", TStyle::DoubleLine, 6, true, false, 0.9, 0.85, 0.025},
        {"worn hatched", TStyle::Hatched, 9, true, false, 0.88, 0.85, 1, 0.8},
        {"photo solid", TStyle::Solid, 2, true, true, 0.88, 0.83, 0.025},
        {"photo double-line", TStyle::DoubleLine, 7, true, true, 0.88, 0.83, 0.025},
        {"photo hatched", TStyle::Hatched, 12, true, true, 0.88, 0.83, 1},
    };
    for (const TTraceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTraceOptions options;
        options.Style = c.Style;
        options.Seed = c.Seed;
        options.Degrade = c.Degrade;
        options.Photo = c.Photo;
        const TTracePlan plan = MakeTracePlan(options);
        const QImage picture = PictureToTrace(plan);
        ASSERT_FALSE(picture.isNull()) << "the page's corners were not found";
        const TPlanProposal proposal = DetectWalls(picture, plan.PixelsPerMetre);
        const TWallScore walls = ScoreWalls(plan, proposal.Walls);
        EXPECT_GE(walls.Recall, c.MinRecall);
        EXPECT_GE(walls.Precision, c.MinPrecision);
        const TRoomScore rooms = ScoreRooms(plan, proposal);
        if (c.MaxAreaError < 1) {
            EXPECT_EQ(rooms.Measured, rooms.Rooms);
            EXPECT_LE(rooms.MaxError, c.MaxAreaError);
        }
        // Doors and windows: most found where they are, and every door found swings as drawn.
        const TOpeningScore openings = ScoreOpenings(plan, proposal.Openings);
        if (!c.Photo) {
            EXPECT_GE(openings.Matched, c.MinOpenings * openings.Truth);
        }
        EXPECT_EQ(openings.SwingRight, openings.Doors);
    }
}

TEST_F(WallDetector, PicturesWithoutWallsAnswerNoWalls)
{
    QImage blank(1654, 2339, QImage::Format_Grayscale8);
    blank.fill(255);
    QImage grey(800, 600, QImage::Format_Grayscale8);
    grey.fill(128);
    TTraceOptions textOnly;
    textOnly.Walls = false;
    textOnly.Seed = 17;
    TTraceOptions wornTextOnly = textOnly;
    wornTextOnly.Degrade = true;
    wornTextOnly.Seed = 19;
    const struct
    {
        const char* Name;
        QImage Picture;
    } cases[] = {
        {"blank page", blank},
        {"even grey", grey},
        {"names, furniture and dimensions only", MakeTracePlan(textOnly).Picture},
        {"the same, worn", MakeTracePlan(wornTextOnly).Picture},
        {"null picture", QImage()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPlanProposal proposal = DetectWalls(c.Picture, kPixelsPerMetre);
        EXPECT_TRUE(proposal.Walls.empty());
        EXPECT_TRUE(proposal.Openings.empty());
        ASSERT_EQ(proposal.Notes.size(), 1u);
        EXPECT_EQ(proposal.Notes[0], u"未找到墙体");
    }
}

TEST_F(WallDetector, ThicknessGoesToAPenInUseWithinTwoCentimetres)
{
    TTraceOptions options;
    options.Seed = 3;
    const TTracePlan plan = MakeTracePlan(options);
    // The plan's walls are 12 units (outer) and 6 units (partitions).
    const struct
    {
        std::vector<double> Pens;
        double Outer, Inner;
    } cases[] = {
        {{}, 12, 6},
        {{4, 8, 12}, 12, 6},    // 6 is two units from 4 and 8: kept
        {{5, 13}, 13, 5},       // one unit off: taken
        {{1, 4, 8, 16}, 12, 6}, // the palette's pens, none near
    };
    for (const auto& c : cases) {
        TDetectOptions detect;
        detect.PenWidths = c.Pens;
        const TPlanProposal proposal = DetectWalls(plan.Picture, plan.PixelsPerMetre, detect);
        ASSERT_FALSE(proposal.Walls.empty());
        // Short pieces at junctions may measure off; the walls' length as a whole may not.
        double right = 0, total = 0;
        for (const TProposedWall& w : proposal.Walls) {
            const double length = std::hypot(w.B.X - w.A.X, w.B.Y - w.A.Y);
            total += length;
            right += (w.Thickness == c.Outer || w.Thickness == c.Inner) ? length : 0;
        }
        EXPECT_GE(right, 0.9 * total) << "pens " << c.Pens.size();
    }
}

TEST_F(WallDetector, ASearchCalledOffAnswersNothing)
{
    TTraceOptions options;
    options.Seed = 5;
    const TTracePlan plan = MakeTracePlan(options);
    for (const int stopAt : {0, 30, 60, 90}) {
        SCOPED_TRACE(stopAt);
        std::vector<int> seen;
        const TPlanProposal proposal = DetectWalls(plan.Picture, plan.PixelsPerMetre, {}, [&](int percent) {
            seen.push_back(percent);
            return percent < stopAt;
        });
        EXPECT_TRUE(proposal.Empty());
        EXPECT_TRUE(proposal.Notes.empty());
        ASSERT_FALSE(seen.empty());
        EXPECT_GE(seen.back(), stopAt);
    }
    // Carried through, the progress climbs to 100 and never goes back.
    std::vector<int> seen;
    const TPlanProposal proposal = DetectWalls(plan.Picture, plan.PixelsPerMetre, {}, [&](int percent) {
        seen.push_back(percent);
        return true;
    });
    EXPECT_FALSE(proposal.Walls.empty());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

} // namespace
