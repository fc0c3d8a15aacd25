// SPDX-License-Identifier: Apache-2.0
// TBitmap: pixels in a QImage, BMP files read through Qt's reader and written here (the format is
// small, and writing it ourselves fixes the bytes that documents store).
#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstring>

#include "platform/errors.h"
#include "platform/qt/pictureimpl.h"

namespace {

// Opaque white as a QRgb, with alpha in the top byte; new and grown areas are filled with it.
constexpr QRgb kWhite = 0xFFFFFFFF;

// The most pixels a bitmap file may decode to, at the 4 bytes each is kept in: 256 MB (Qt's own
// default for reading images). Checked against the header before anything is allocated.
constexpr int64_t kMaxDecodedBytes = int64_t{256} << 20;

// A size of zero or less yields a null QImage, which Empty reports as true. Format_RGB32 keeps
// every pixel as 4 bytes, which the memcpy in SetSize and the scan-line casts rely on.
QImage NewImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage img(width, height, QImage::Format_RGB32);
    // A failed allocation throws rather than returning a null image that would pass for an empty
    // bitmap.
    if (img.isNull())
        throw EPlatformError("Out of memory for a bitmap of " + std::to_string(width) + " x " +
                             std::to_string(height));
    img.fill(kWhite);
    return img;
}

// BMP headers are little-endian, so the low byte goes first, as in Put32 and Get32.
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The caller must have checked that at + 3 lies inside d.
uint32_t Get32(std::span<const uint8_t> d, size_t at)
{
    return uint32_t{d[at]} | (uint32_t{d[at + 1]} << 8) | (uint32_t{d[at + 2]} << 16) |
           (uint32_t{d[at + 3]} << 24);
}

[[noreturn]] void InvalidBitmap()
{
    throw EInvalidGraphic("Bitmap image is not valid");
}

} // namespace

QRgb ToQRgb(TColor color)
{
    const uint32_t rgb = ColorToRGB(color);
    return qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TBitmap::TBitmap() : fImpl(std::make_unique<Impl>()) {}

TBitmap::TBitmap(int width, int height, TPixelFormat format) : fImpl(std::make_unique<Impl>())
{
    fImpl->Image = NewImage(width, height);
    fImpl->Format = format;
}

// The Impl is copied, so image, format, transparency and loaded bytes all come along, but OnChange
// does not.
TBitmap::TBitmap(const TBitmap& other) : TGraphic(other), fImpl(std::make_unique<Impl>(*other.fImpl)) {}

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    Assign(other);
    return *this;
}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const
{
    return fImpl->Image.width();
}

int TBitmap::Height() const
{
    return fImpl->Image.height();
}

bool TBitmap::Empty() const
{
    return fImpl->Image.isNull();
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    return std::make_unique<TBitmap>(*this);
}

void TBitmap::Assign(const TBitmap& source)
{
    // Loaded bytes travel with the copy, so an unchanged assigned bitmap saves the same file.
    // OnChange fires even on self-assignment.
    if (&source != this)
        *fImpl = *source.fImpl;
    Changed();
}

// Example: going from 100 x 50 to 80 x 60 copies the first 80 pixels of rows 0 to 49, and rows 50
// to 59 stay white. When either old or new size is zero, nothing is copied.
void TBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height())
        return;
    QImage img = NewImage(width, height);
    if (!img.isNull() && !fImpl->Image.isNull()) {
        const int w = std::min(width, Width());
        const int h = std::min(height, Height());
        for (int y = 0; y < h; ++y)
            std::memcpy(img.scanLine(y), fImpl->Image.constScanLine(y), static_cast<size_t>(w) * 4);
    }
    fImpl->Image = std::move(img);
    Modified();
}

TPixelFormat TBitmap::PixelFormat() const
{
    return fImpl->Format;
}

// The pixels stay the same, but saved bytes must take the new depth. Modified therefore drops the
// loaded file. Transparency is not in the file, so its setters only call Changed.
void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (fImpl->Format == format)
        return;
    fImpl->Format = format;
    Modified();
}

bool TBitmap::Transparent() const
{
    return fImpl->Transparent;
}

void TBitmap::SetTransparent(bool value)
{
    if (fImpl->Transparent == value)
        return;
    fImpl->Transparent = value;
    Changed();
}

TColor TBitmap::TransparentColor() const
{
    // QImage row 0 is the top, so the bottom-left pixel is (0, Height() - 1). An empty bitmap
    // answers clWhite.
    if (fImpl->TransparentColor == clDefault)
        return Empty() ? clWhite : Pixel(0, Height() - 1);
    return fImpl->TransparentColor;
}

void TBitmap::SetTransparentColor(TColor color)
{
    if (fImpl->TransparentColor == color)
        return;
    fImpl->TransparentColor = color;
    Changed();
}

TColor TBitmap::Pixel(int x, int y) const
{
    const QImage& img = fImpl->Image;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return clNone;
    // The alpha byte is ignored; only red, green and blue make up the colour.
    const QRgb p = reinterpret_cast<const QRgb*>(img.constScanLine(y))[x];
    return RGBToColor(static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)),
                      static_cast<uint8_t>(qBlue(p)));
}

void TBitmap::SetPixel(int x, int y, TColor color)
{
    QImage& img = fImpl->Image;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return;
    reinterpret_cast<QRgb*>(img.scanLine(y))[x] = ToQRgb(color);
    // Every single write fires OnChange. SetPixels changes a whole picture with one notification.
    Modified();
}

std::vector<TColor> TBitmap::Pixels() const
{
    const QImage& img = fImpl->Image;
    std::vector<TColor> out;
    out.reserve(static_cast<size_t>(img.width()) * img.height());
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            out.push_back(RGBToColor(static_cast<uint8_t>(qRed(row[x])), static_cast<uint8_t>(qGreen(row[x])),
                                     static_cast<uint8_t>(qBlue(row[x]))));
    }
    return out;
}

void TBitmap::SetPixels(int width, int height, std::span<const TColor> pixels)
{
    // Example: 3 x 2 needs exactly 6 colours, the top row first, indexed y * width + x. Any other
    // count returns without notice.
    if (width < 0 || height < 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return;
    QImage img = NewImage(width, height);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = ToQRgb(pixels[static_cast<size_t>(y) * width + x]);
    }
    fImpl->Image = std::move(img);
    Modified();
}

void TBitmap::Modified()
{
    // Freeing the kept file makes SaveToBytes encode the current pixels.
    fImpl->LoadedBytes.clear();
    fImpl->LoadedBytes.shrink_to_fit();
    Changed();
}

std::vector<uint8_t> TBitmap::SaveToBytes() const
{
    // An unchanged loaded bitmap returns its file verbatim, whatever its depth or compression.
    if (!fImpl->LoadedBytes.empty())
        return fImpl->LoadedBytes;
    const QImage& img = fImpl->Image;
    if (img.isNull())
        return {};
    const int bpp = fImpl->Format == TPixelFormat::pf32bit ? 32 : 24;
    const int w = img.width(), h = img.height();
    // Rows pad to a multiple of 4 bytes. Example: width 3 at 24 bits is 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes of which 3 are padding.
    const size_t rowBytes = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    const size_t imageSize = rowBytes * static_cast<size_t>(h);
    constexpr uint32_t kHeaders = 14 + 40;

    std::vector<uint8_t> out;
    out.reserve(kHeaders);
    out.push_back('B');
    out.push_back('M');
    // The total file size: 54 header bytes plus the pixel data, which also starts at offset 54.
    Put32(out, static_cast<uint32_t>(kHeaders + imageSize));
    Put32(out, 0); // reserved
    Put32(out, kHeaders);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(w));
    Put32(out, static_cast<uint32_t>(h)); // positive: bottom-up rows
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(bpp));
    Put32(out, 0); // BI_RGB
    Put32(out, static_cast<uint32_t>(imageSize));
    Put32(out, 0); // resolution: unspecified
    Put32(out, 0);
    Put32(out, 0); // no palette
    Put32(out, 0);
    // Sized once and filled in place (padding and the fourth byte stay 0): a plan picture has
    // millions of pixels.
    out.resize(kHeaders + imageSize, 0);
    // At 32 bits the fourth byte of each pixel is left at the 0 from the resize.
    const size_t step = bpp / 8;
    uint8_t* row = out.data() + kHeaders;
    // Positive height means the file's first row is the image's last, so y runs from h - 1 down.
    // Bytes go blue, green, red.
    for (int y = h - 1; y >= 0; --y, row += rowBytes) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        uint8_t* p = row;
        for (int x = 0; x < w; ++x, p += step) {
            p[0] = static_cast<uint8_t>(qBlue(line[x]));
            p[1] = static_cast<uint8_t>(qGreen(line[x]));
            p[2] = static_cast<uint8_t>(qRed(line[x]));
        }
    }
    return out;
}

void TBitmap::LoadFromBytes(std::span<const uint8_t> data)
{
    // No bytes replace the whole Impl with a default one, dropping transparency settings too.
    if (data.empty()) {
        *fImpl = Impl{};
        Changed();
        return;
    }
    // File header (14) and at least the smallest info header (12).
    if (data.size() < 26 || data[0] != 'B' || data[1] != 'M')
        InvalidBitmap();
    // The info header size sits at offset 14. The 12-byte core header keeps the bit count at
    // offset 24, while headers of 40 or more bytes keep it at offset 28. Only the choice of format
    // uses it; Qt does the decoding.
    const uint32_t infoSize = Get32(data, 14);
    int bitCount = 0;
    if (infoSize == 12)
        bitCount = data[24] | (data[25] << 8);
    else if (infoSize >= 40 && data.size() >= 30)
        bitCount = data[28] | (data[29] << 8);
    else
        InvalidBitmap();

    QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    // reader.size() reads the header only, so the limit is checked before decoding. Example: 10000
    // x 7000 is 70,000,000 pixels, above 67,108,864, and is rejected.
    const QSize declared = reader.size();
    if (declared.isValid() && int64_t{declared.width()} * declared.height() > kMaxDecodedBytes / 4)
        InvalidBitmap();
    // All checks throw before fImpl is touched, so a rejected file leaves the bitmap as it was.
    QImage img = reader.read();
    if (img.isNull())
        InvalidBitmap();
    // Alpha in a bitmap file is not transparency here: every pixel becomes opaque.
    img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Once every alpha byte is 0xFF, reinterpretAsFormat can relabel the image as RGB32 without
    // converting pixels.
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    img.reinterpretAsFormat(QImage::Format_RGB32);

    fImpl->Image = std::move(img);
    // Only 32-bit files keep pf32bit. A modified 1-, 4-, 8- or 16-bit bitmap saves as 24-bit.
    fImpl->Format = bitCount == 32 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
    fImpl->LoadedBytes.assign(data.begin(), data.end());
    Changed();
}

// Gives a copy in which pixels matching the transparent colour get alpha 0 and all others are
// opaque. The bitmap itself is unchanged.
QImage DrawableImage(const TBitmap& bitmap)
{
    const QImage& img = bitmap.impl().Image;
    if (!bitmap.Transparent() || img.isNull())
        return img;
    // Only red, green and blue are compared; alpha is masked off on both sides.
    const QRgb key = ToQRgb(bitmap.TransparentColor()) & 0xFFFFFFu;
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = (line[x] & 0xFFFFFFu) == key ? 0u : (line[x] | 0xFF000000u);
    }
    return out;
}
