// SPDX-License-Identifier: Apache-2.0
// TMetafile: a QPicture with the frame it was recorded in. Its bytes are a small header (magic,
// width, height) followed by Qt's picture data.
#include <QBuffer>

#include <cstring>

#include "platform/errors.h"
#include "platform/qt/pictureimpl.h"

namespace {
// Keeps a recorded QPicture together with the width and height it was recorded at, and turns it
// into bytes and back. The bytes are a 12-byte header (four magic bytes, then width and height as
// little-endian 32-bit values) followed by Qt's picture data. Every change ends in Changed().
constexpr char kMagic[4] = {'D', 'P', 'M', 'F'};
}

TMetafile::TMetafile() : fImpl(std::make_unique<Impl>()) {}
TMetafile::TMetafile(const TMetafile& other) : TGraphic(other), fImpl(std::make_unique<Impl>(*other.fImpl)) {}

TMetafile& TMetafile::operator=(const TMetafile& other)
{
    if (&other != this)
        *fImpl = *other.fImpl;
    Changed();
    return *this;
}

TMetafile::~TMetafile() = default;

int TMetafile::Width() const
{
    return fImpl->Width;
}

int TMetafile::Height() const
{
    return fImpl->Height;
}

bool TMetafile::Empty() const
{
    return !fImpl->Recorded;
}

std::unique_ptr<TGraphic> TMetafile::Clone() const
{
    return std::make_unique<TMetafile>(*this);
}

void TMetafile::SetSize(int width, int height)
{
    if (fImpl->Width == width && fImpl->Height == height)
        return;
    fImpl->Width = width;
    fImpl->Height = height;
    Changed();
}

void TMetafile::Modified()
{
    Changed();
}

void TMetafile::Clear()
{
    // A fresh Impl resets the size to 0x0 and Recorded to false, so Empty() becomes true.
    fImpl = std::make_unique<Impl>();
    Changed();
}

std::vector<uint8_t> TMetafile::SaveToBytes() const
{
    // An unrecorded metafile saves as no bytes, which LoadFromBytes turns back into Clear().
    if (!fImpl->Recorded)
        return {};
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    for (int32_t v : {fImpl->Width, fImpl->Height})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    const char* data = fImpl->Picture.data();
    out.insert(out.end(), data, data + fImpl->Picture.size());
    return out;
}

void TMetafile::LoadFromBytes(std::span<const uint8_t> data)
{
    if (data.empty()) {
        Clear();
        return;
    }
    // Twelve bytes hold the magic and both sizes; whether the rest is a picture is left to
    // QPicture::load.
    if (data.size() < 12 || std::memcmp(data.data(), kMagic, 4) != 0)
        throw EInvalidGraphic("Metafile is not valid");
    auto get = [&](size_t at) {
        return static_cast<int32_t>(uint32_t{data[at]} | (uint32_t{data[at + 1]} << 8) |
                                    (uint32_t{data[at + 2]} << 16) | (uint32_t{data[at + 3]} << 24));
    };
    QPicture picture;
    QByteArray bytes(reinterpret_cast<const char*>(data.data() + 12),
                     static_cast<qsizetype>(data.size() - 12));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!picture.load(&buffer))
        throw EInvalidGraphic("Metafile is not valid");
    // Nothing is assigned until load succeeds, so a throw leaves the previous picture and size.
    fImpl->Picture = picture;
    fImpl->Width = get(4);
    fImpl->Height = get(8);
    fImpl->Recorded = true;
    Changed();
}
