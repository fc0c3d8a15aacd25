// SPDX-License-Identifier: Apache-2.0
// Arranging the selection and output: printing into a rectangle, pictures of the objects, and the
// bitmap and JPEG files written from them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "diagram/geometry.h"
#include "graphtestkit.h"
#include "platform/errors.h"

namespace fs = std::filesystem;

namespace {

// Remembers where pictures were drawn; draws nothing.
class TStretchRecorder : public TCanvas
{
public:
    // Measuring and drawing calls get neutral answers, so only picture placement is recorded.
    TSize TextExtent(std::u16string_view) override { return {}; }
    bool HasGlyph(char16_t) override { return true; }
    void Rectangle(const TRect&) override {}
    void Ellipse(const TRect&) override {}
    void RoundRect(const TRect&, int, int) override {}
    void Polygon(const TPoint*, int) override {}
    void Polyline(const TPoint*, int) override {}
    void FillRect(const TRect&) override {}
    void SetPixel(TPoint, TColor) override {}
    int DrawText(std::u16string&, TRect&, TTextFormats) override { return 0; }
    void TextOut(TPoint, std::u16string_view) override {}
    // Reports a fixed 2000-square clip, and every rectangle as visible.
    TRect ClipBox() const override { return {0, 0, 2000, 2000}; }
    void SelectClipRegion(const TRegion*) override {}
    void IntersectClipRect(const TRect&) override {}
    bool RectVisible(const TRect&) const override { return true; }
    // Records the target rectangle and the picture's own size, one entry per call.
    void StretchDraw(const TRect& r, const TGraphic& g) override
    {
        Drawn.push_back(r);
        Sizes.push_back({g.Width(), g.Height()});
    }
    // Plain drawing is recorded as a stretch to the picture's own size at p, so both paths land in
    // Drawn.
    void Draw(TPoint p, const TGraphic& g) override
    {
        StretchDraw({p.X, p.Y, p.X + g.Width(), p.Y + g.Height()}, g);
    }
    bool IsRecordingMetafile() const override { return false; }

    using TCanvas::DrawText;
    std::vector<TRect> Drawn;
    std::vector<TSize> Sizes;
};

// Bases are built before members, so the private TWithEngineClasses base registers the classes
// before g is constructed. SetUp's second call does nothing new, because the registration runs
// once per program.
class GraphOutputTest : public ::testing::Test, private TWithEngineClasses
{
protected:
    void SetUp() override
    {
        EnsureEngineClasses();
        g.SetMinNodeSize(1); // small test rectangles keep their sizes
    }

    // Inserts one node per rectangle in the given order. With select true, each becomes selected
    // in that order, and the alignment tests treat the first one as the reference.
    std::vector<TGraphNode*> Nodes(std::initializer_list<TRect> rects, bool select = true)
    {
        std::vector<TGraphNode*> out;
        for (const TRect& r : rects) {
            out.push_back(g.InsertNode(r));
            if (select)
                out.back()->SetSelected(true);
        }
        return out;
    }

    // Paths sit in the system temp directory, and each test removes its own file.
    static fs::path TempPath(const char* name) { return fs::temp_directory_path() / name; }

    TGraphControl g;
};

// Cases traced: 200 by 100 into a 1000 square scales by 5 to 1000 by 500, centred vertically at
// 250. 100 by 400 into 600 by 800 scales by 2 to 200 by 800, centred at 50 + (600 - 200) / 2 =
// 250. A 300 square into 100 by 300 scales to a 100 square, centred at 20 + 100 = 120.
TEST_F(GraphOutputTest, PrintFillsTheRectangleOnOneAxisAndCentresOnTheOther)
{
    struct Case
    {
        TRect bounds, target, drawn;
    } cases[] = {
        {{0, 0, 200, 100}, {0, 0, 1000, 1000}, {0, 250, 1000, 750}},
        {{30, 40, 130, 440}, {50, 50, 650, 850}, {250, 50, 450, 850}},
        {{0, 0, 300, 300}, {10, 20, 110, 320}, {10, 120, 110, 220}},
    };
    for (const auto& c : cases) {
        g.Clear();
        Nodes({c.bounds}, false);
        ASSERT_EQ(g.GraphBounds(), c.bounds); // a one-pixel pen keeps the visual rectangle
        TStretchRecorder canvas;
        g.Print(canvas, c.target);
        ASSERT_EQ(canvas.Drawn.size(), 1u);
        EXPECT_EQ(canvas.Drawn[0], c.drawn);
        // The picture is one pixel wider than the bounds because it includes the right edge, for
        // example 201 for a width of 200.
        EXPECT_EQ(canvas.Sizes[0].cx, c.bounds.Width() + 1);
    }
    g.Clear();
    TStretchRecorder canvas;
    g.Print(canvas, {0, 0, 100, 100}); // an empty graph prints nothing
    EXPECT_TRUE(canvas.Drawn.empty());
}

TEST_F(GraphOutputTest, BitmapCoversTheBoundsWithTheirTopLeftAtTheOrigin)
{
    // An empty selection still yields a 1 by 1 white 24-bit bitmap.
    auto empty = g.GetAsBitmap(g.Objects());
    EXPECT_EQ(empty->Width(), 1);
    EXPECT_EQ(empty->Height(), 1);
    EXPECT_EQ(empty->Pixel(0, 0), clWhite);
    EXPECT_EQ(empty->PixelFormat(), TPixelFormat::pf24bit);

    auto nodes = Nodes({{10, 20, 60, 70}, {80, 30, 110, 50}}, false);
    nodes[0]->Brush().SetColor(clRed);
    auto bmp = g.GetAsBitmap(g.Objects());
    // The two nodes span graph (10, 20) to (110, 70), which is 100 by 50, plus one pixel each way
    // for the far edges.
    EXPECT_EQ(bmp->Width(), 101);
    EXPECT_EQ(bmp->Height(), 51);
    EXPECT_EQ(bmp->Pixel(0, 0), clBlack);    // the outline's corner at graph (10, 20)
    EXPECT_EQ(bmp->Pixel(25, 25), clRed);    // graph (35, 45), inside the first node
    EXPECT_EQ(bmp->Pixel(100, 50), clWhite); // the extra column and row stay white
    // Only showing objects count.
    nodes[1]->SetVisible(false);
    // With the second node hidden, the bounds shrink to the first node, 50 + 1 wide.
    EXPECT_EQ(g.GetAsBitmap(g.Objects())->Width(), 51);

    // A metafile has the same frame and replays anywhere.
    auto mf = g.GetAsMetafile(g.Objects());
    EXPECT_EQ(mf->Width(), 51);
    EXPECT_EQ(mf->Height(), 51);
    TBitmap replay(51, 51);
    // Drawing the metafile onto a fresh bitmap reproduces the red fill at the same offset.
    CreateBitmapCanvas(replay)->Draw({0, 0}, *mf);
    EXPECT_EQ(replay.Pixel(25, 25), clRed);

    TBitmap target;
    // CopyToGraphic fills a bitmap or a metafile target with the same 51-pixel frame.
    g.CopyToGraphic(target);
    EXPECT_EQ(target.Width(), 51);
    TMetafile recorded;
    g.CopyToGraphic(recorded);
    EXPECT_FALSE(recorded.Empty());
    EXPECT_EQ(recorded.Height(), 51);
}

TEST_F(GraphOutputTest, SaveAsBitmapWritesA24BitFileAtomically)
{
    Nodes({{0, 0, 40, 30}}, false);
    const fs::path path = TempPath("domiplan_view_save.bmp");
    fs::remove(path);
    g.SaveAsBitmap(path);
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // A BMP's file and info headers take 54 bytes, so the file must hold pixel data beyond them.
    // Byte 18 is the width (40 + 1) and byte 28 the bit depth.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[28], 24); // bits per pixel
    EXPECT_EQ(bytes[18], 41); // width
    TBitmap back;
    // Reading the file back confirms the height, 30 + 1.
    back.LoadFromFile(path);
    EXPECT_EQ(back.Height(), 31);
    fs::remove(path);

    // A target that cannot be written raises the file error and leaves what was there.
    const fs::path dir = TempPath("domiplan_view_dir.bmp");
    fs::create_directories(dir);
    // A directory at the target path cannot be overwritten by a file, so the save raises
    // EPlatformError.
    EXPECT_THROW(g.SaveAsBitmap(dir), EPlatformError);
    EXPECT_TRUE(fs::is_directory(dir));
    fs::remove_all(dir);
    int leftovers = 0;
    // Counts temp-directory entries whose names start with the target's name, catching any partial
    // file the failed save left beside it.
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        leftovers += e.path().filename().string().rfind("domiplan_view_dir", 0) == 0;
    EXPECT_EQ(leftovers, 0);
}

TEST_F(GraphOutputTest, JpegExportIsBaselineAtQuality90)
{
    auto nodes = Nodes({{0, 0, 64, 48}}, false);
    nodes[0]->Brush().SetColor(clBlue);
    const fs::path path = TempPath("domiplan_view_save.jpg");
    g.SaveAsJpeg(path);
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 4u);
    // 0xFF 0xD8 is the JPEG start-of-image marker.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    bool baseline = false, progressive = false;
    // 0xFF 0xC0 starts a baseline frame and 0xFF 0xC2 a progressive one. The scan looks for either
    // pair anywhere in the bytes.
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        baseline |= bytes[i] == 0xFF && bytes[i + 1] == 0xC0;
        progressive |= bytes[i] == 0xFF && bytes[i + 1] == 0xC2;
    }
    EXPECT_TRUE(baseline);
    EXPECT_FALSE(progressive);
    // The same bytes as the encoder gives at quality 90, and a decoder reads them back.
    EXPECT_EQ(bytes, EncodeJpeg(*g.GetAsBitmap(g.Objects()), 90));
    TJPEGImage jpeg;
    jpeg.LoadFromFile(path);
    // The image is the 64 by 48 node plus the far edge pixels, 65 by 49.
    EXPECT_EQ(jpeg.Width(), 65);
    EXPECT_EQ(jpeg.Height(), 49);
    fs::remove(path);
}

TEST_F(GraphOutputTest, SpacingEquallyKeepsTheOuterObjects)
{
    auto n = Nodes({{0, 0, 10, 10}, {15, 30, 25, 40}, {100, 60, 110, 70}});
    // Returns true because n[1] moved. The first and last objects by position stay in place, and
    // the free space is shared between the gaps.
    EXPECT_TRUE(g.AlignSelection(THAlignOption::haSpaceEqually, TVAlignOption::vaNoChange));
    EXPECT_EQ(n[0]->BoundsRect().Left, 0);
    EXPECT_EQ(n[1]->BoundsRect().Left, 50); // gap (110 - 0 - 30) div 2 = 40
    EXPECT_EQ(n[2]->BoundsRect().Left, 100);
    EXPECT_EQ(n[1]->BoundsRect().Top, 30);
    // Selection order does not matter for spacing, Left order does; equal Lefts keep their order.
    g.ClearSelection();
    auto m = Nodes({{300, 0, 320, 10}, {200, 100, 210, 130}, {250, 200, 270, 210}});
    EXPECT_TRUE(g.AlignSelection(THAlignOption::haNoChange, TVAlignOption::vaSpaceEqually));
    EXPECT_EQ(m[0]->BoundsRect().Top, 0);
    EXPECT_EQ(m[1]->BoundsRect().Top, 90); // gap (210 - 0 - 50) div 2 = 80 after the first's bottom
    EXPECT_EQ(m[2]->BoundsRect().Top, 200);
    EXPECT_EQ(m[1]->BoundsRect().Left, 200); // the other axis stays
    // Overlapping objects get a negative gap.
    g.ClearSelection();
    auto o = Nodes({{0, 500, 100, 510}, {10, 520, 110, 530}, {60, 540, 160, 550}});
    g.AlignSelection(THAlignOption::haSpaceEqually, TVAlignOption::vaNoChange);
    // Three widths of 100 within a span of 160 leave 160 - 300 = -140 of free space. Each gap is
    // -70, so o[1] starts at 100 - 70 = 30.
    EXPECT_EQ(o[1]->BoundsRect().Left, 100 + (160 - 300) / 2);
}

TEST_F(GraphOutputTest, AligningToTheFirstSelected)
{
    auto n = Nodes({{100, 100, 140, 120}, {10, 10, 30, 50}, {300, 400, 380, 410}});
    // n[0] is the first selected and the reference, so every Left goes to 100 while the Tops stay.
    EXPECT_TRUE(g.AlignSelection(THAlignOption::haLeft, TVAlignOption::vaNoChange));
    for (auto* o : n)
        EXPECT_EQ(o->BoundsRect().Left, 100);
    EXPECT_EQ(n[2]->BoundsRect().Top, 400);
    // Right edges move to n[0]'s 140 and bottoms to its 120.
    EXPECT_TRUE(g.AlignSelection(THAlignOption::haRight, TVAlignOption::vaBottom));
    for (auto* o : n) {
        EXPECT_EQ(o->BoundsRect().Right, 140);
        EXPECT_EQ(o->BoundsRect().Bottom, 120);
    }
    EXPECT_TRUE(g.AlignSelection(THAlignOption::haCenter, TVAlignOption::vaCenter));
    EXPECT_EQ(RectMidpoint(n[2]->BoundsRect()), RectMidpoint(n[0]->BoundsRect()));
    // Everything is already centred on n[0], so nothing moves and the call returns false.
    EXPECT_FALSE(g.AlignSelection(THAlignOption::haCenter, TVAlignOption::vaCenter)); // nothing left to move

    // Spacing needs three; with two the other axis is still aligned.
    g.ClearSelection();
    auto two = Nodes({{500, 500, 520, 520}, {600, 700, 620, 720}});
    // Two objects cannot be spaced, so Left stays at 600. vaTop still moves the second to 500, and
    // the call reports that change.
    EXPECT_TRUE(g.AlignSelection(THAlignOption::haSpaceEqually, TVAlignOption::vaTop));
    EXPECT_EQ(two[1]->BoundsRect().Left, 600);
    EXPECT_EQ(two[1]->BoundsRect().Top, 500);
    // One selected object: nothing to align with.
    g.ClearSelection();
    two[0]->SetSelected(true);
    // A single selected object has nothing to align with.
    EXPECT_FALSE(g.AlignSelection(THAlignOption::haLeft, TVAlignOption::vaTop));

    // An object that cannot go that far stops at the constraint bounds (the first one was placed
    // before the bounds were narrowed).
    g.ClearSelection();
    auto edge = Nodes({{0, 0, 50, 10}, {100, 100, 150, 110}});
    // The bounds are narrowed after edge[0] was placed at Left 0.
    g.GraphConstraints().SetBoundsRect({20, 0, 1000, 1000});
    EXPECT_TRUE(g.AlignSelection(THAlignOption::haLeft, TVAlignOption::vaNoChange));
    // edge[1] would go to 0 but stops at the left constraint of 20. edge[0] keeps 0 as the
    // reference.
    EXPECT_EQ(edge[1]->BoundsRect().Left, 20);
    EXPECT_EQ(edge[0]->BoundsRect().Left, 0);
}

TEST_F(GraphOutputTest, ResizingToTheSmallestOrLargest)
{
    auto n = Nodes({{0, 0, 20, 10}, {100, 0, 130, 40}, {200, 0, 250, 25}});
    // Widths 20, 30 and 50 all become the largest, 50, and each Left is kept.
    EXPECT_TRUE(g.ResizeSelection(TResizeOption::roLargest, TResizeOption::roNoChange));
    for (auto* o : n)
        EXPECT_EQ(o->BoundsRect().Width(), 50);
    EXPECT_EQ(n[1]->BoundsRect().Left, 100);
    EXPECT_EQ(n[1]->BoundsRect().Height(), 40);
    // Heights 10, 40 and 25 all become the smallest, 10.
    EXPECT_TRUE(g.ResizeSelection(TResizeOption::roNoChange, TResizeOption::roSmallest));
    for (auto* o : n)
        EXPECT_EQ(o->BoundsRect().Height(), 10);
    // All sizes already match on both axes, so nothing changes and the call returns false.
    EXPECT_FALSE(g.ResizeSelection(TResizeOption::roLargest, TResizeOption::roSmallest));
    g.ClearSelection();
    n[0]->SetSelected(true);
    // A single selected object has nothing to match, so the call returns false.
    EXPECT_FALSE(g.ResizeSelection(TResizeOption::roLargest, TResizeOption::roLargest));
}

} // namespace
