// SPDX-License-Identifier: Apache-2.0
// The pictures of a plan are sized from its bounds before anything is allocated: beyond 16,384 pixels
// a side or 256 MB of pixels every bitmap output is refused with the size it would have had, and a
// plan whose objects cover no area makes an empty picture, which no file format takes. Arranging the
// selection holds each selected object while handlers run, so one that a handler frees is passed
// over; under AddressSanitizer a use of it fails these tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "diagram/graphlink.h"
#include "graphtestkit.h"
#include "platform/canvas.h"
#include "platform/errors.h"
#include "platform/picture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFar = 1 << 28;

class OutputBudgetTest : public ::testing::Test, private TWithEngineClasses
{
protected:
    void SetUp() override
    {
        g.SetMinNodeSize(1);
        g.GraphConstraints().SetBoundsRect({-2 * kFar, -2 * kFar, 2 * kFar, 2 * kFar});
    }
    void TearDown() override
    {
        g.OnNodeMoveResize = nullptr;
        fs::remove(Bmp);
        fs::remove(Jpg);
    }

    // The message of the refusal for a picture of that size.
    static std::string Refusal(const std::string& size)
    {
        return "The picture would be " + size +
               " pixels; at most 16384 x 16384 and 256 MB of pixels can be exported";
    }

    // Named per process: test programs of several builds may run at once.
    const fs::path Bmp = fs::temp_directory_path() / ("domiplan_budget_" + std::to_string(getpid()) + ".bmp");
    const fs::path Jpg = fs::temp_directory_path() / ("domiplan_budget_" + std::to_string(getpid()) + ".jpg");
    TGraphControl g;
};

TEST_F(OutputBudgetTest, PicturesBeyondTheBudgetAreRefusedBeforeAnythingIsAllocated)
{
    struct Case
    {
        const char* Name;
        std::vector<TRect> Nodes;
        int PenWidth;
        const char* Size; // the refused size, or nullptr when the picture is made
    } cases[] = {
        {"a side at the limit", {{0, 0, 16383, 9}}, 1, nullptr},
        {"a column at the limit", {{0, 0, 9, 16383}}, 1, nullptr},
        {"one pixel too wide", {{0, 0, 16384, 9}}, 1, "16385 x 10"},
        {"one pixel too high", {{-5, -5, 4, 16379}}, 1, "10 x 16385"},
        {"sides within, pixels beyond", {{0, 0, 16383, 4096}}, 1, "16384 x 4097"},
        {"far apart", {{0, 0, 10, 10}, {20000, 30000, 20010, 30010}}, 1, "20011 x 30011"},
        // A pen the application set, far beyond what a document may hold, around a small node.
        {"a wide pen", {{0, 0, 40, 40}}, 40000, "40041 x 40041"},
        // The bounds span more than the 32-bit range holds as a difference.
        {"the whole coordinate range",
         {{-kFar, -kFar, -kFar + 10, -kFar + 10}, {kFar, kFar, kFar + 10, kFar + 10}},
         1,
         "536870923 x 536870923"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        g.Clear();
        for (const TRect& r : c.Nodes)
            g.InsertNode(r)->Pen().SetWidth(c.PenWidth);
        if (!c.Size) {
            const auto bmp = g.GetAsBitmap(g.Objects());
            EXPECT_EQ(bmp->Width(), c.Nodes[0].Width() + 1);
            EXPECT_EQ(bmp->Height(), c.Nodes[0].Height() + 1);
            continue;
        }
        const std::string message = Refusal(c.Size);
        auto refused = [&](auto&& output) {
            try {
                output();
                ADD_FAILURE() << "not refused";
            } catch (const EGraphError& e) {
                EXPECT_EQ(e.what(), message);
            }
        };
        refused([&] { g.GetAsBitmap(g.Objects()); });
        refused([&] { g.SaveAsBitmap(Bmp); });
        refused([&] { g.SaveAsJpeg(Jpg); });
        TBitmap bitmap(3, 2);
        refused([&] { g.CopyToGraphic(bitmap); });
        EXPECT_EQ(bitmap.Width(), 3); // left as it was
        TJPEGImage jpeg;
        refused([&] { g.CopyToGraphic(jpeg); });
        EXPECT_TRUE(jpeg.Empty());
        EXPECT_FALSE(fs::exists(Bmp));
        EXPECT_FALSE(fs::exists(Jpg));
        // A recording holds no pixels and is not refused.
        TMetafile recording;
        g.CopyToGraphic(recording);
        EXPECT_FALSE(recording.Empty());
    }
}

TEST_F(OutputBudgetTest, APlanWithoutAreaIsAnEmptyPictureThatNoFileTakes)
{
    // A link without points has no area; its bounds are the inverted rectangle of no points.
    g.LoadFromFile(fs::path(DOMIPLAN_DATA_DIR) / "fuzz_merge_pointless_link" / "input.fpd");
    ASSERT_EQ(g.Objects().Count(), 1);
    EXPECT_TRUE(g.GetAsBitmap(g.Objects())->Empty());
    try {
        g.SaveAsBitmap(Bmp);
        ADD_FAILURE() << "an empty bitmap was written";
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "Cannot write an empty picture as BMP");
    }
    try {
        g.SaveAsJpeg(Jpg);
        ADD_FAILURE() << "an empty JPEG was written";
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "Cannot write an empty picture as JPEG");
    }
    EXPECT_FALSE(fs::exists(Bmp));
    EXPECT_FALSE(fs::exists(Jpg));
    // The link does not widen the bounds of objects that have an area.
    g.InsertNode({10, 20, 30, 50});
    const auto bmp = g.GetAsBitmap(g.Objects());
    EXPECT_EQ(bmp->Width(), 21);
    EXPECT_EQ(bmp->Height(), 31);
}

// A recorded background beyond the screen goes onto a metafile as a bitmap: one of the part that can
// show, not of the whole node, so a room 2^28 units wide records as quickly as a small one.
TEST_F(OutputBudgetTest, AFarBackgroundOnAMetafileCostsWhatCanShow)
{
    TMetafile red;
    {
        auto c = CreateMetafileCanvas(red, 10, 10);
        c->Brush().SetColor(clRed);
        c->FillRect({0, 0, 10, 10});
    }
    const TSize screen = ScreenSize();
    for (const int size : {40, kFar}) {
        SCOPED_TRACE(size);
        g.Clear();
        TGraphNode* room = g.InsertNode({screen.cx + 20, 0, screen.cx + 20 + size, size});
        room->Background().Assign(&red);
        room->Pen().SetColor(clBlue);
        const auto recorded = g.GetAsMetafile(g.Objects());
        TBitmap replayed(screen.cx + 100, 100);
        CreateBitmapCanvas(replayed)->Draw(g.GraphBounds().TopLeft(), *recorded);
        EXPECT_EQ(replayed.Pixel(screen.cx + 30, 30), clRed);
        EXPECT_EQ(replayed.Pixel(screen.cx + 20, 30), clBlue); // the border
        EXPECT_EQ(replayed.Pixel(screen.cx + 10, 30), clWhite);
    }
}

TEST_F(OutputBudgetTest, ArrangingPassesOverASelectedObjectThatAHandlerFrees)
{
    using TArrange = bool (*)(TGraphControl&);
    struct Case
    {
        const char* Name;
        TArrange Arrange;
        TRect Second, Fourth; // where they end up
    } cases[] = {
        {"align left",
         [](TGraphControl& c) { return c.AlignSelection(THAlignOption::haLeft, TVAlignOption::vaNoChange); },
         {100, 100, 120, 140},
         {100, 300, 110, 340}},
        // Gap (710 - 100 - 180) div 3 = 143; the outer objects stay.
        {"space equally",
         [](TGraphControl& c) {
             return c.AlignSelection(THAlignOption::haSpaceEqually, TVAlignOption::vaNoChange);
         },
         {293, 100, 313, 140},
         {700, 300, 710, 340}},
        {"largest width",
         [](TGraphControl& c) {
             return c.ResizeSelection(TResizeOption::roLargest, TResizeOption::roNoChange);
         },
         {300, 100, 400, 140},
         {700, 300, 800, 340}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        g.Clear();
        TGraphNode* first = g.InsertNode({100, 0, 150, 40});
        TGraphNode* second = g.InsertNode({300, 100, 320, 140});
        TGraphNode* third = g.InsertNode({500, 200, 600, 240});
        TGraphNode* fourth = g.InsertNode({700, 300, 710, 340});
        for (TGraphNode* n : {first, second, third, fourth})
            n->SetSelected(true);
        // The first object that moves frees the one after it in the selection.
        TGraphObject* victim = third;
        g.OnNodeMoveResize = [&](TGraphControl*, TGraphNode*) {
            if (TGraphObject* v = std::exchange(victim, nullptr))
                v->Free();
        };
        EXPECT_TRUE(c.Arrange(g));
        g.OnNodeMoveResize = nullptr;
        EXPECT_EQ(victim, nullptr);
        EXPECT_EQ(g.Objects().Count(), 3);
        EXPECT_EQ(g.SelectedObjects().Count(), 3);
        EXPECT_EQ(second->BoundsRect(), c.Second);
        EXPECT_EQ(fourth->BoundsRect(), c.Fourth);
    }
}

} // namespace
