#include "diagram/stream/pictureformat.h"

#include <string>

#include "diagram/stream/stream.h"
#include "diagram/stream/streamerrors.h"
#include "platform/errors.h"
#include "platform/picture.h"

namespace {

uint32_t Get32(std::span<const uint8_t> d, size_t at)
{
    return uint32_t{d[at]} | uint32_t{d[at + 1]} << 8 | uint32_t{d[at + 2]} << 16 | uint32_t{d[at + 3]} << 24;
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
        if (graphic->ClassName() == "TBitmap")
            CheckBitmapDimensions(data);
        graphic->LoadFromBytes(data);
    }
    picture.SetGraphic(std::move(graphic));
}
