// SPDX-License-Identifier: Apache-2.0
// Pictures: bitmaps, JPEG images and recorded metafiles, and the picture object that owns one of them.
// The pixel and recording storage lives in the Qt implementation (each class keeps an Impl, as TRegion
// does); this header stays free of Qt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/color.h"

// The abstract picture. Subclasses: TBitmap, TJPEGImage, TMetafile.
class TGraphic
{
public:
    // Fires after the content changes.
    std::function<void(TGraphic*)> OnChange;

    virtual ~TGraphic() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // True when there is nothing to draw.
    virtual bool Empty() const = 0;
    // The class name that documents store in front of the data: "TBitmap", "TJPEGImage", "TMetafile".
    virtual std::string_view ClassName() const = 0;
    // A deep copy without the change handler.
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    // The class's own data: a complete BMP file for TBitmap, a JPEG file for TJPEGImage. An empty
    // picture saves as no bytes and no bytes load as an empty picture. LoadFromBytes raises
    // EInvalidGraphic for data its decoder rejects and leaves the picture unchanged then.
    virtual std::vector<uint8_t> SaveToBytes() const = 0;
    virtual void LoadFromBytes(std::span<const uint8_t> data) = 0;

    // Files hold exactly the bytes above. Saving writes a temporary file beside the target and renames
    // it over the target, so a failed save never leaves a half-written file. Failures raise
    // EPlatformError naming the file.
    void LoadFromFile(const std::filesystem::path& path);
    void SaveToFile(const std::filesystem::path& path) const;

    // A new empty picture of the named class ("TBitmap", "TJPEGImage", "TMetafile"); nullptr for a
    // name this system does not know.
    static std::unique_ptr<TGraphic> CreateByClassName(std::string_view className);

protected:
    TGraphic() = default;
    TGraphic(const TGraphic&) {}
    TGraphic& operator=(const TGraphic&) { return *this; }
    void Changed();
};

enum class TPixelFormat { pf24bit, pf32bit };

// A bitmap of 24-bit or 32-bit pixels; white when new or grown. Pixels are read and written as
// 0x00BBGGRR colours. A transparent bitmap leaves the pixels of its transparent colour undrawn.
class TBitmap : public TGraphic
{
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf24bit);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other); // Assign
    ~TBitmap() override;

    int Width() const override;
    int Height() const override;
    bool Empty() const override;
    std::string_view ClassName() const override { return "TBitmap"; }
    std::unique_ptr<TGraphic> Clone() const override;

    // Written as a bottom-up BI_RGB file: 24 bits per pixel for pf24bit, 32 for pf32bit. A bitmap
    // that was loaded and not changed since saves the very bytes it was loaded from. Reading accepts
    // the usual uncompressed and RLE variants (1, 4, 8, 16, 24 and 32 bits per pixel); anything else
    // raises EInvalidGraphic("Bitmap image is not valid").
    std::vector<uint8_t> SaveToBytes() const override;
    void LoadFromBytes(std::span<const uint8_t> data) override;

    // Copies the content, format and transparency of source; fires OnChange once.
    void Assign(const TBitmap& source);

    // Keeps the pixels that still fit; the new area is white. Negative sizes count as 0.
    void SetSize(int width, int height);
    TPixelFormat PixelFormat() const;
    void SetPixelFormat(TPixelFormat format);

    bool Transparent() const;
    void SetTransparent(bool value);
    // clDefault (the initial value) stands for the colour of the bottom-left pixel.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);

    // Pixel access outside any canvas; out-of-range reads answer clNone and writes do nothing.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    // All pixels at once, row by row from the top, for work on whole pictures: Pixels answers
    // Width() * Height() colours; SetPixels makes the bitmap width x height with those colours (a
    // list of another length leaves it unchanged) and fires OnChange once.
    std::vector<TColor> Pixels() const;
    void SetPixels(int width, int height, std::span<const TColor> pixels);

    // Called by a canvas that drew on the bitmap.
    void Modified();

    struct Impl;
    const Impl& impl() const { return *fImpl; }
    Impl& impl() { return *fImpl; }

private:
    std::unique_ptr<Impl> fImpl;
};

// A JPEG picture: keeps the file's bytes (saved unchanged) and their decoded pixels.
class TJPEGImage : public TGraphic
{
public:
    TJPEGImage();
    TJPEGImage(const TJPEGImage& other);
    TJPEGImage& operator=(const TJPEGImage& other);
    ~TJPEGImage() override;

    int Width() const override;
    int Height() const override;
    bool Empty() const override;
    std::string_view ClassName() const override { return "TJPEGImage"; }
    std::unique_ptr<TGraphic> Clone() const override;

    std::vector<uint8_t> SaveToBytes() const override;
    // Baseline and progressive JPEG, greyscale, RGB or CMYK; raises EInvalidGraphic otherwise.
    void LoadFromBytes(std::span<const uint8_t> data) override;

    // Compresses the bitmap (24-bit colour, baseline, the given quality 1..100) into this image.
    void Compress(const TBitmap& source, int quality);
    // The decoded pixels as a new 24-bit bitmap.
    TBitmap ToBitmap() const;

    struct Impl;
    const Impl& impl() const { return *fImpl; }

private:
    std::unique_ptr<Impl> fImpl;
};

// JPEG bytes of the bitmap: 24-bit colour, baseline (not progressive), libjpeg's standard tables at
// the given quality. The designer exports at 90.
std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality);
// The same written to a file (through a temporary file, like TGraphic::SaveToFile).
void SaveJpeg(const TBitmap& bitmap, const std::filesystem::path& path, int quality);

// A recorded picture, replayable on any canvas (CreateMetafileCanvas records into it). Its bytes are
// this system's own recording format, not an interchange format.
class TMetafile : public TGraphic
{
public:
    TMetafile();
    TMetafile(const TMetafile& other);
    TMetafile& operator=(const TMetafile& other);
    ~TMetafile() override;

    int Width() const override;
    int Height() const override;
    // True until something was recorded.
    bool Empty() const override;
    std::string_view ClassName() const override { return "TMetafile"; }
    std::unique_ptr<TGraphic> Clone() const override;

    std::vector<uint8_t> SaveToBytes() const override;
    void LoadFromBytes(std::span<const uint8_t> data) override;

    // The frame the recording is stretched from when drawn; set by CreateMetafileCanvas.
    void SetSize(int width, int height);
    // Drops the recording.
    void Clear();
    // Called by the canvas that recorded into the metafile, when the recording is complete.
    void Modified();

    struct Impl;
    const Impl& impl() const { return *fImpl; }
    Impl& impl() { return *fImpl; }

private:
    std::unique_ptr<Impl> fImpl;
};

// Owns one graphic or none, and reports changes of it.
class TPicture
{
public:
    std::function<void(TPicture*)> OnChange;

    TPicture();
    ~TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The graphic held, or nullptr.
    TGraphic* Graphic() const { return fGraphic.get(); }
    // Takes ownership (nullptr empties the picture); fires OnChange.
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // Holds a copy of the graphic (nullptr empties the picture); fires OnChange.
    void Assign(const TGraphic* graphic);
    void Assign(const TPicture& source) { Assign(source.Graphic()); }

    // 0 without a graphic.
    int Width() const;
    int Height() const;
    // True without a graphic or with an empty one.
    bool Empty() const;

    // Picks the decoder by the file's extension (.bmp; .jpg, .jpeg, .jpe, .jfif; case ignored);
    // another extension raises EPlatformError. The old graphic stays when loading fails.
    void LoadFromFile(const std::filesystem::path& path);
    // Saves the graphic in its own format; nothing to save raises EPlatformError.
    void SaveToFile(const std::filesystem::path& path) const;

    // The graphic as a bitmap. A picture holding no bitmap first gets a new empty one (its other
    // graphic is dropped), so the answer can always be drawn on and stored.
    TBitmap& Bitmap();

private:
    void Attach();
    std::unique_ptr<TGraphic> fGraphic;
};
