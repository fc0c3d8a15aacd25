#include "diagram/stream/pictureformat.h"

#include <string>

#include "diagram/stream/stream.h"
#include "diagram/stream/streamerrors.h"
#include "platform/picture.h"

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
        graphic->LoadFromBytes(in.Bytes().subspan(static_cast<size_t>(in.Position()), static_cast<size_t>(size)));
    }
    picture.SetGraphic(std::move(graphic));
}
