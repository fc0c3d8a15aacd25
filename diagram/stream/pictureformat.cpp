// SPDX-License-Identifier: Apache-2.0
#include "diagram/stream/pictureformat.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "diagram/stream/stream.h"
#include "diagram/stream/streamerrors.h"
#include "platform/errors.h"
#include "platform/picture.h"

namespace {

thread_local TPictureBudget* gOpenBudget = nullptr;

uint32_t Get32(std::span<const uint8_t> d, size_t at)
{
    return uint32_t{d[at]} | uint32_t{d[at + 1]} << 8 | uint32_t{d[at + 2]} << 16 | uint32_t{d[at + 3]} << 24;
}

struct TDeclaredSize
{
    uint64_t Width;
    uint64_t Height;
};

// Width and height from a bitmap's info header; none when there is no header to read them from.
std::optional<TDeclaredSize> BitmapDimensions(std::span<const uint8_t> d)
{
    if (d.size() < 26 || d[0] != 'B' || d[1] != 'M')
        return std::nullopt;
    const uint32_t infoSize = Get32(d, 14);
    if (infoSize == 12)
        return TDeclaredSize{uint64_t{d[18]} | uint64_t{d[19]} << 8, uint64_t{d[20]} | uint64_t{d[21]} << 8};
    if (infoSize < 40 || d.size() < 26)
        return std::nullopt;
    const int64_t width = static_cast<int32_t>(Get32(d, 18));
    const int64_t height = static_cast<int32_t>(Get32(d, 22));
    return TDeclaredSize{static_cast<uint64_t>(width < 0 ? -width : width),
                         static_cast<uint64_t>(height < 0 ? -height : height)};
}

// Width and height from a JPEG file's frame header, found by walking the marker segments in front
// of it; none when the walk does not reach one (the decoder then judges the data).
std::optional<TDeclaredSize> JpegDimensions(std::span<const uint8_t> d)
{
    if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return std::nullopt;
    size_t at = 2;
    while (at + 4 <= d.size()) {
        if (d[at] != 0xFF)
            return std::nullopt;
        const uint8_t marker = d[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length field
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image, start of scan: no frame header before
            return std::nullopt;
        const size_t length = size_t{d[at + 2]} << 8 | d[at + 3];
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > d.size())
                return std::nullopt;
            return TDeclaredSize{uint64_t{d[at + 7]} << 8 | d[at + 8], uint64_t{d[at + 5]} << 8 | d[at + 6]};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// What the decoded picture takes, kept as 4 bytes a pixel; saturated.
uint64_t DecodedBytes(uint64_t width, uint64_t height)
{
    if (width != 0 && height > std::numeric_limits<uint64_t>::max() / 4 / width)
        return std::numeric_limits<uint64_t>::max();
    return width * height * 4;
}

// A bitmap header is a length field too: a few hundred bytes claiming thousands of rows would have
// the decoder allocate and fill an image of up to its limit (128 MB). Uncompressed pixels must all
// be present; run-length data cannot expand beyond 255 pixels per byte pair.
void CheckBitmapDimensions(std::span<const uint8_t> d)
{
    if (d.size() < 30 || d[0] != 'B' || d[1] != 'M')
        return; // the decoder rejects it with its own message
    const uint32_t infoSize = Get32(d, 14);
    int64_t width = 0, height = 0, bits = 0, compression = 0;
    if (infoSize == 12) {
        width = d[18] | d[19] << 8;
        height = d[20] | d[21] << 8;
        bits = d[24] | d[25] << 8;
    } else if (infoSize >= 40 && d.size() >= 34) {
        width = static_cast<int32_t>(Get32(d, 18));
        height = static_cast<int32_t>(Get32(d, 22));
        bits = d[28] | d[29] << 8;
        compression = Get32(d, 30);
    } else {
        return;
    }
    const int64_t offset = Get32(d, 10);
    const int64_t available = static_cast<int64_t>(d.size()) - offset;
    const int64_t rows = height < 0 ? -height : height;
    bool lying = width <= 0 || available < 0;
    if (!lying && (compression == 0 || compression == 3)) {
        const int64_t rowBytes = ((width * bits + 31) / 32) * 4; // both factors below 2^32: no overflow
        lying = rowBytes > 0 && rows > available / rowBytes;
    } else if (!lying && (compression == 1 || compression == 2))
        lying = width * rows > 128 * (available + 2);
    if (lying)
        throw EInvalidGraphic("Bitmap image is not valid");
}

} // namespace

TPictureBudget::TPictureBudget()
{
    if (!gOpenBudget) {
        gOpenBudget = this;
        fOpened = true;
    }
}

TPictureBudget::~TPictureBudget()
{
    if (fOpened)
        gOpenBudget = nullptr;
}

void TPictureBudget::Charge(uint64_t bytes)
{
    const uint64_t used = gOpenBudget ? gOpenBudget->fUsed : 0;
    if (bytes > kPictureBudgetBytes - used)
        throw EGraphStreamError(std::string(SPictureBudgetExceeded));
    if (gOpenBudget)
        gOpenBudget->fUsed = used + bytes;
}

uint64_t PictureDecodedBytes(const TPicture& picture)
{
    const TGraphic* graphic = picture.Graphic();
    if (!graphic || graphic->Empty() ||
        (graphic->ClassName() != "TBitmap" && graphic->ClassName() != "TJPEGImage"))
        return 0;
    return DecodedBytes(static_cast<uint64_t>(std::max(graphic->Width(), 0)),
                        static_cast<uint64_t>(std::max(graphic->Height(), 0)));
}

std::vector<uint8_t> SavePicturePayload(const TPicture& picture)
{
    TMemoryStream out;
    const TGraphic* graphic = picture.Graphic();
    const std::string_view name = graphic ? graphic->ClassName() : std::string_view{};
    out.WriteByte(static_cast<uint8_t>(name.size()));
    out.Write(name.data(), name.size());
    if (graphic) {
        const std::vector<uint8_t> data = graphic->Empty() ? std::vector<uint8_t>{} : graphic->SaveToBytes();
        out.WriteInt32(static_cast<int32_t>(data.size()));
        out.Write(data.data(), data.size());
    }
    return out.TakeBytes();
}

void LoadPicturePayload(TPicture& picture, std::span<const uint8_t> payload)
{
    TMemoryStream in(payload);
    const uint8_t n = in.ReadByte();
    std::string name(n, '\0');
    in.ReadBuffer(name.data(), n);
    std::unique_ptr<TGraphic> graphic = name.empty() ? nullptr : TGraphic::CreateByClassName(name);
    if (graphic) {
        const int32_t size = in.ReadInt32();
        if (size < 0 || static_cast<uint64_t>(size) > in.Remaining())
            throw EReadError();
        const auto data = in.Bytes().subspan(static_cast<size_t>(in.Position()), static_cast<size_t>(size));
        // Bitmaps and JPEG images are decoded into pixels; a metafile is a recording and holds none.
        const bool bitmap = graphic->ClassName() == "TBitmap";
        const bool pixels = bitmap || graphic->ClassName() == "TJPEGImage";
        std::optional<TDeclaredSize> declared;
        if (bitmap) {
            CheckBitmapDimensions(data);
            declared = BitmapDimensions(data);
        } else if (pixels) {
            declared = JpegDimensions(data);
        }
        if (declared)
            TPictureBudget::Charge(DecodedBytes(declared->Width, declared->Height));
        graphic->LoadFromBytes(data);
        // A picture whose size could not be read ahead is charged as decoded (each decoder refuses
        // pictures beyond its own limit before it allocates).
        if (pixels && !declared)
            TPictureBudget::Charge(DecodedBytes(static_cast<uint64_t>(std::max(graphic->Width(), 0)),
                                                static_cast<uint64_t>(std::max(graphic->Height(), 0))));
    }
    picture.SetGraphic(std::move(graphic));
}
