// SPDX-License-Identifier: Apache-2.0
// Bitmaps, JPEG images, metafiles and the picture object: files, payload bytes and replay.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/canvas.h"
#include "platform/errors.h"
#include "platform/picture.h"
#include "platform/region.h"

namespace fs = std::filesystem;

namespace {

// TempDir makes a directory under the system temporary directory, named from the process id and
// the object's address so that two live instances or parallel test processes do not collide, and
// removes it with all its contents when destroyed.
class TempDir
{
public:
    TempDir()
    {
        fPath = fs::temp_directory_path() / ("dp_picture_" + std::to_string(::getpid()) + "_" +
                                             std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(fPath);
    }
    ~TempDir() { fs::remove_all(fPath); }
    fs::path operator/(const char* name) const { return fPath / name; }

private:
    fs::path fPath;
};

// A small picture with distinct colours in distinct places.
TBitmap Pattern(int w, int h)
{
    // Each channel follows from the position, cut to 8 bits: red x*20, green y*30, blue (x+y)*7,
    // so pixel (6, 4) is red 120, green 120, blue 70.
    TBitmap bmp(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp.SetPixel(x, y,
                         RGBToColor(static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 30),
                                    static_cast<uint8_t>((x + y) * 7)));
    return bmp;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is widened to uint32_t before the shift by 24, so a byte of 0x80 or more is not
    // shifted into the sign bit of an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

TEST(Bitmap, NewIsWhiteAndGrowsWhite)
{
    TBitmap bmp(3, 2);
    EXPECT_EQ(bmp.Pixel(0, 0), clWhite);
    EXPECT_EQ(bmp.Pixel(2, 1), clWhite);
    // A read outside the bitmap gives clNone.
    EXPECT_EQ(bmp.Pixel(3, 0), clNone);
    bmp.SetPixel(1, 1, clRed);
    // Growing keeps the old pixels in place and fills the new area with white.
    bmp.SetSize(5, 4);
    EXPECT_EQ(bmp.Pixel(1, 1), clRed);
    EXPECT_EQ(bmp.Pixel(4, 3), clWhite);
    EXPECT_TRUE(TBitmap().Empty());
    EXPECT_EQ(TBitmap().ClassName(), "TBitmap");
}

TEST(Bitmap, AllPixelsAtOnceAreRowsFromTheTopAndAWrongCountChangesNothing)
{
    TBitmap bmp(3, 2);
    bmp.SetPixel(2, 0, clRed);
    bmp.SetPixel(0, 1, clBlue);
    // Pixels lists rows from the top, each from the left: with width 3, (2, 0) is entry 2 and (0,
    // 1) is entry 3.
    EXPECT_EQ(bmp.Pixels(), (std::vector<TColor>{clWhite, clWhite, clRed, clBlue, clWhite, clWhite}));
    int changes = 0;
    bmp.OnChange = [&](TGraphic*) { ++changes; };
    const std::vector<TColor> tall = {clRed, clGreen, clBlue, clBlack, clWhite, clYellow};
    // SetPixels replaces size and contents with a single change report.
    bmp.SetPixels(2, 3, tall);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bmp.Width(), 2);
    EXPECT_EQ(bmp.Pixel(1, 2), clYellow);
    EXPECT_EQ(bmp.Pixels(), tall);
    // A 4 x 4 bitmap needs 16 values but only 6 are given, so the call is ignored: no report, and
    // size and pixels stay.
    bmp.SetPixels(4, 4, tall);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bmp.Pixels(), tall);
}

TEST(Bitmap, BmpRoundTripWithRowPadding)
{
    for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        TBitmap source = Pattern(7, 5); // 7 * 3 = 21 bytes, padded to 24
        source.SetPixelFormat(format);
        const auto bytes = source.SaveToBytes();
        const bool wide = format == TPixelFormat::pf32bit;
        // A 14-byte file header and a 40-byte info header precede 5 padded rows: 54 + 24 * 5 = 174
        // bytes at 24 bits, 54 + 28 * 5 = 194 at 32 bits, where 7 * 4 = 28 needs no padding.
        ASSERT_EQ(bytes.size(), 54u + (wide ? 28u : 24u) * 5);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        // Bytes 2 to 5 hold the size of the whole file, and byte 28 the bits per pixel.
        EXPECT_EQ(Le32(bytes, 2), bytes.size());
        EXPECT_EQ(bytes[28], wide ? 32 : 24);
        // Bottom-up: the first stored row is the last row of the picture, blue first.
        EXPECT_EQ(bytes[54], (0 + 4) * 7);
        // The first stored pixel is (0, 4): blue (0 + 4) * 7 = 28, then green 4 * 30 = 120.
        EXPECT_EQ(bytes[55], 4 * 30);

        TBitmap back;
        back.LoadFromBytes(bytes);
        ASSERT_EQ(back.Width(), 7);
        ASSERT_EQ(back.Height(), 5);
        EXPECT_EQ(back.PixelFormat(), format);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(back.Pixel(x, y), source.Pixel(x, y)) << x << "," << y;
        // Saving what was loaded reproduces the same bytes.
        EXPECT_EQ(back.SaveToBytes(), bytes);
    }
}

TEST(Bitmap, LoadedBytesAreKeptUntilChanged)
{
    // An 8-bit palette bitmap, 2 x 2, top-down rows, with a non-zero resolution: we would never
    // write it this way, yet an unchanged bitmap saves exactly what it loaded.
    std::vector<uint8_t> file = {
        'B',  'M',  0,    0, 0, 0, 0, 0, 0,    0,    62,   0,    0,    0, // file header
        40,   0,    0,    0, 2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1,    0,    8,
        0,    0,    0,    0, 0, 8, 0, 0, 0,    0x13, 0x0B, 0,    0,    0x13, 0x0B,
        0,    0,    2,    0, 0, 0, 0, 0, 0,    0,    0x00, 0x00, 0xFF, 0, // palette 0: red
        0xFF, 0x00, 0x00, 0,                                              // palette 1: blue
        0,    1,    0,    0,                                              // top row: red, blue
        1,    1,    0,    0};
    // The whole file is 70 bytes, so its low size byte alone holds the size and the other three
    // stay zero.
    file[2] = static_cast<uint8_t>(file.size());
    TBitmap bmp;
    bmp.LoadFromBytes(file);
    ASSERT_EQ(bmp.Width(), 2);
    // The first stored row, palette indices 0 and 1, is the top row, red then blue; the second, 1
    // and 1, is all blue.
    EXPECT_EQ(bmp.Pixel(0, 0), clRed);
    EXPECT_EQ(bmp.Pixel(1, 0), clBlue);
    EXPECT_EQ(bmp.Pixel(0, 1), clBlue);
    // Whatever the stored depth, the loaded bitmap reports pf24bit.
    EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(bmp.SaveToBytes(), file);
    // A clone keeps the loaded bytes too.
    auto copy = bmp.Clone();
    EXPECT_EQ(copy->SaveToBytes(), file);

    bmp.SetPixel(0, 0, clRed); // any change drops the loaded bytes
    const auto rewritten = bmp.SaveToBytes();
    EXPECT_NE(rewritten, file);
    // The rewritten file uses 24 bits per pixel.
    EXPECT_EQ(rewritten[28], 24);
}

TEST(Bitmap, InvalidDataIsRejectedAndLeavesTheBitmap)
{
    TBitmap bmp = Pattern(2, 2);
    std::vector<uint8_t> zeros(62, 0); // a "BM" file whose headers say nothing
    zeros[0] = 'B';
    zeros[1] = 'M';
    // A single byte, a header that does not start with "BM" and a "BM" header full of zeros must
    // each raise EInvalidGraphic; a load that returns is recorded as a failure.
    const std::vector<std::vector<uint8_t>> bad = {
        {'B'},
        {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        zeros,
    };
    for (const auto& data : bad) {
        try {
            bmp.LoadFromBytes(data);
            ADD_FAILURE() << "accepted " << data.size() << " bytes";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "Bitmap image is not valid");
        }
    }
    // None of the failed loads replaced the 2 x 2 pattern.
    EXPECT_EQ(bmp.Width(), 2);
    // No bytes: the empty bitmap of a document's zero-length picture payload.
    bmp.LoadFromBytes({});
    EXPECT_TRUE(bmp.Empty());
    // An empty bitmap saves no bytes, so a zero-length payload survives loading and saving.
    EXPECT_TRUE(bmp.SaveToBytes().empty());
}

TEST(Bitmap, TransparentColourIsNotDrawn)
{
    TBitmap sprite(4, 4, TPixelFormat::pf32bit);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            sprite.SetPixel(x, y, x < 2 ? clFuchsia : clNavy);
    EXPECT_EQ(sprite.TransparentColor(), clFuchsia); // the bottom-left pixel by default
    sprite.SetTransparent(true);

    TBitmap target(4, 4);
    {
        // The canvas lives in its own block, so it is destroyed before the target's pixels are
        // read.
        auto c = CreateBitmapCanvas(target);
        c->Draw(TPoint(0, 0), sprite);
    }
    // Fuchsia pixels leave the white target as it was; navy ones are copied.
    EXPECT_EQ(target.Pixel(0, 0), clWhite);
    EXPECT_EQ(target.Pixel(3, 3), clNavy);
}

TEST(Jpeg, WriteThenReadGivesSizeAndColours)
{
    TBitmap source(33, 17);
    {
        auto c = CreateBitmapCanvas(source);
        c->Brush().SetColor(clRed);
        // The left half, columns 0 to 15, is red and the right half, 16 to 32, blue.
        c->FillRect(TRect(0, 0, 16, 17));
        c->Brush().SetColor(clBlue);
        c->FillRect(TRect(16, 0, 33, 17));
    }
    TempDir dir;
    SaveJpeg(source, dir / "plan.jpg", 90);
    std::ifstream in(dir / "plan.jpg", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4u);
    // FF D8 is the JPEG start-of-image marker.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    // Baseline: a start-of-frame 0 marker and no progressive one.
    bool sof0 = false, sof2 = false;
    // Every adjacent byte pair is checked for the baseline (FF C0) and progressive (FF C2) frame
    // markers.
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        sof0 |= bytes[i] == 0xFF && bytes[i + 1] == 0xC0;
        sof2 |= bytes[i] == 0xFF && bytes[i + 1] == 0xC2;
    }
    EXPECT_TRUE(sof0);
    EXPECT_FALSE(sof2);

    TPicture picture;
    picture.LoadFromFile(dir / "plan.jpg");
    ASSERT_NE(picture.Graphic(), nullptr);
    // The .jpg extension makes the picture create a TJPEGImage.
    EXPECT_EQ(picture.Graphic()->ClassName(), "TJPEGImage");
    EXPECT_EQ(picture.Width(), 33);
    EXPECT_EQ(picture.Height(), 17);
    EXPECT_EQ(picture.Graphic()->SaveToBytes(), bytes); // stored as read

    const TBitmap decoded = static_cast<const TJPEGImage*>(picture.Graphic())->ToBitmap();
    // JPEG is lossy, so each of the three 8-bit channels may differ by up to 24: a red of 0xE8
    // against 0xFF still counts as near.
    auto near = [](TColor got, TColor want) {
        const auto g = static_cast<uint32_t>(got), w = static_cast<uint32_t>(want);
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((g >> shift) & 0xFF) - static_cast<int>((w >> shift) & 0xFF)) > 24)
                return false;
        return true;
    };
    // Columns 3 and 30 lie well inside each half, away from the boundary at column 16.
    EXPECT_TRUE(near(decoded.Pixel(3, 8), clRed)) << std::hex << decoded.Pixel(3, 8);
    EXPECT_TRUE(near(decoded.Pixel(30, 8), clBlue)) << std::hex << decoded.Pixel(30, 8);
}

TEST(Jpeg, CorruptDataRaisesAndKeepsTheImage)
{
    TJPEGImage jpg;
    jpg.Compress(Pattern(8, 8), 75);
    auto bytes = jpg.SaveToBytes();
    ASSERT_FALSE(bytes.empty());
    // Cutting the data to a third, and a start-of-image marker followed by one byte, must both
    // raise.
    bytes.resize(bytes.size() / 3);
    EXPECT_THROW(jpg.LoadFromBytes(bytes), EInvalidGraphic);
    EXPECT_THROW(jpg.LoadFromBytes(std::vector<uint8_t>{0xFF, 0xD8, 0x00}), EInvalidGraphic);
    // The failed loads keep the 8 x 8 image.
    EXPECT_EQ(jpg.Width(), 8);
}

TEST(Metafile, ReplayGivesTheSamePixelsAsDrawingDirectly)
{
    // Both canvases run the same drawing, covering pen width, an inside frame, an ellipse, a
    // polyline, an inverting rectangle over a clear brush and a single pixel, so any difference
    // comes from recording and replay.
    const auto paint = [](TCanvas& c) {
        c.Pen().SetWidth(3);
        c.Pen().SetColor(clNavy);
        c.Brush().SetColor(clYellow);
        c.Rectangle(TRect(2, 3, 30, 20));
        c.Pen().SetWidth(1);
        c.Pen().SetStyle(TPenStyle::psInsideFrame);
        c.Ellipse(TRect(10, 10, 38, 36));
        const TPoints line{{0, 39}, {20, 25}, {39, 39}};
        c.Polyline(line);
        c.Pen().SetMode(TPenMode::pmNot);
        c.Brush().SetStyle(TBrushStyle::bsClear);
        c.Rectangle(TRect(5, 5, 25, 25));
        c.SetPixel(TPoint(39, 0), clRed);
    };
    TBitmap direct(40, 40);
    {
        auto c = CreateBitmapCanvas(direct);
        paint(*c);
    }
    TMetafile mf;
    EXPECT_TRUE(mf.Empty());
    {
        auto rec = CreateMetafileCanvas(mf, 40, 40);
        EXPECT_TRUE(rec->IsRecordingMetafile());
        // A new recording canvas clips to its full 40 x 40 area.
        EXPECT_EQ(rec->ClipBox(), TRect(0, 0, 40, 40));
        paint(*rec);
    }
    // Once the recording canvas is gone the metafile holds the drawing and its size.
    EXPECT_FALSE(mf.Empty());
    EXPECT_EQ(mf.Width(), 40);

    // Through its bytes as well, as a stored copy would be.
    TMetafile stored;
    stored.LoadFromBytes(mf.SaveToBytes());
    for (const TMetafile* m : {&mf, &stored}) {
        TBitmap replayed(40, 40);
        {
            auto c = CreateBitmapCanvas(replayed);
            EXPECT_FALSE(c->IsRecordingMetafile());
            // The replay target is exactly 40 x 40, so no scaling takes place and every pixel must
            // match.
            c->StretchDraw(TRect(0, 0, 40, 40), *m);
        }
        int differ = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                differ += replayed.Pixel(x, y) != direct.Pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}

TEST(Metafile, ReplayStaysInsideTheClipOfTheCanvasItIsDrawnOn)
{
    // The recording clips and unclips itself; none of that may widen the clip it is replayed in.
    TMetafile mf;
    {
        // The recording fills red, clips to the top half and fills blue, resets the clip with
        // nullptr, then fills a lime band over rows 30 to 39.
        auto rec = CreateMetafileCanvas(mf, 40, 40);
        rec->Pen().SetStyle(TPenStyle::psClear);
        rec->Brush().SetColor(clRed);
        rec->Rectangle(TRect(0, 0, 40, 40));
        rec->IntersectClipRect(TRect(0, 0, 40, 20));
        rec->Brush().SetColor(clBlue);
        rec->FillRect(TRect(0, 0, 40, 40));
        rec->SelectClipRegion(nullptr);
        rec->Brush().SetColor(clLime);
        rec->FillRect(TRect(0, 30, 40, 40));
    }
    TBitmap bmp(80, 80);
    {
        auto c = CreateBitmapCanvas(bmp);
        c->SetWindowExt({100, 100});
        // Window 100 against viewport 200 doubles logical coordinates, so the 40 x 40 replay
        // covers device pixels 0 to 79; the clip is the device square from 20 to 59.
        c->SetViewportExt({200, 200}); // replayed twice as large
        const TRegion clip = TRegion::FromRect(TRect(20, 20, 60, 60));
        c->SelectClipRegion(&clip);
        c->StretchDraw(TRect(0, 0, 40, 40), mf);
    }
    EXPECT_EQ(bmp.Pixel(19, 30), clWhite);
    EXPECT_EQ(bmp.Pixel(30, 19), clWhite);
    // Device (30, 30) is metafile (15, 15), inside the recording's top-half clip, so blue; device
    // (59, 50) is metafile row 25, below it, so red.
    EXPECT_EQ(bmp.Pixel(30, 30), clBlue);
    EXPECT_EQ(bmp.Pixel(59, 50), clRed);
    EXPECT_EQ(bmp.Pixel(60, 50), clWhite);
    EXPECT_EQ(bmp.Pixel(30, 70), clWhite); // the lime band lies outside the clip
    EXPECT_EQ(bmp.Pixel(0, 79), clWhite);
}

TEST(Picture, HoldsOneGraphicAndReportsChanges)
{
    TPicture picture;
    int changes = 0;
    // The handler checks that the sender is the picture itself.
    picture.OnChange = [&](TPicture* p) {
        EXPECT_EQ(p, &picture);
        ++changes;
    };
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.Width(), 0);

    TBitmap& bmp = picture.Bitmap(); // an empty bitmap appears
    // Creating the empty bitmap counts as one change.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(bmp.Empty());
    bmp.SetSize(4, 3); // changes of the graphic reach the picture
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(picture.Width(), 4);
    // Asking again returns the same bitmap.
    EXPECT_EQ(&picture.Bitmap(), &bmp);

    TPicture other;
    // Assign gives the other picture its own graphic of the same size.
    other.Assign(picture);
    EXPECT_EQ(other.Height(), 3);
    EXPECT_NE(other.Graphic(), picture.Graphic());

    // A picture that is not a bitmap is replaced by an empty bitmap when asked for one.
    auto jpg = std::make_unique<TJPEGImage>();
    jpg->Compress(Pattern(5, 5), 80);
    picture.SetGraphic(std::move(jpg));
    EXPECT_EQ(picture.Width(), 5);
    // Asking for a bitmap discards the 5 x 5 JPEG image.
    EXPECT_TRUE(picture.Bitmap().Empty());
    EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap");

    EXPECT_EQ(TGraphic::CreateByClassName("TJPEGImage")->ClassName(), "TJPEGImage");
    EXPECT_EQ(TGraphic::CreateByClassName("TMetafile")->ClassName(), "TMetafile");
    // An unknown class name gives nullptr.
    EXPECT_EQ(TGraphic::CreateByClassName("TIcon"), nullptr);
}

TEST(Picture, FilesAreChosenByExtensionAndSavedSafely)
{
    TempDir dir;
    const TBitmap source = Pattern(5, 3);
    source.SaveToFile(dir / "a.BMP");

    TPicture picture;
    // The extension is matched without regard to case.
    picture.LoadFromFile(dir / "a.BMP");
    EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap");
    EXPECT_EQ(picture.Bitmap().Pixel(4, 2), source.Pixel(4, 2));

    fs::copy_file(dir / "a.BMP", dir / "a.png");
    // The same bitmap bytes under a .png name are refused, so the extension, not the content,
    // chooses the graphic class.
    EXPECT_THROW(picture.LoadFromFile(dir / "a.png"), EPlatformError);
    EXPECT_EQ(picture.Width(), 5); // the old graphic stays

    // A bitmap file that is not one names the file.
    std::ofstream(dir / "broken.bmp") << "BM not really";
    // The error for a bad bitmap file names the file, as does the error for a missing one.
    try {
        picture.LoadFromFile(dir / "broken.bmp");
        ADD_FAILURE();
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find("broken.bmp"), std::string::npos);
    }
    try {
        picture.LoadFromFile(dir / "missing.bmp");
        ADD_FAILURE();
    } catch (const EPlatformError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.bmp"), std::string::npos);
    }

    // A save that fails leaves the file that was there untouched.
    const auto before = fs::file_size(dir / "a.BMP");
    // a.BMP is made read-only; its size at the end must match.
    fs::permissions(dir / "a.BMP", fs::perms::owner_read);
    fs::create_directory(dir / "locked");
    std::ofstream(dir / "locked" / "keep.bmp") << "old";
    // Without write permission no file can be created in the folder.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    try {
        Pattern(9, 9).SaveToFile(dir / "locked" / "keep.bmp");
        // Permission bits do not stop root, so the save counts as a failure only for other users.
        if (::geteuid() != 0)
            ADD_FAILURE() << "saved into a read-only folder";
    } catch (const EPlatformError& e) {
        // The error names the file, and keep.bmp still holds "old".
        EXPECT_NE(std::string(e.what()).find("keep.bmp"), std::string::npos);
        std::ifstream in(dir / "locked" / "keep.bmp");
        std::string text;
        in >> text;
        EXPECT_EQ(text, "old");
    }
    // Write permission is restored so TempDir can remove the folder.
    fs::permissions(dir / "locked", fs::perms::owner_all);
    EXPECT_EQ(fs::file_size(dir / "a.BMP"), before);
}

} // namespace
