// SPDX-License-Identifier: Apache-2.0
// The picture base class's file handling, the class registry of pictures, and TPicture.

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/errors.h"
#include "platform/qt/pictureimpl.h"

namespace {

std::string Quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

// At the normal end of input only the eof and fail bits are set, so only bad() is treated as a
// read error; after a failed open, errno is what the message reports.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EPlatformError("Cannot open file " + Quoted(path) + ". " + std::strerror(errno));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw EPlatformError("Cannot read file " + Quoted(path) + ".");
    return bytes;
}

// Only ASCII letters are lowered, and the dot is kept: "Photo.JPG" gives ".jpg", and a name
// without an extension gives "".
std::string LowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

} // namespace

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(this);
}

// Errors from reading the file pass through unchanged, while EInvalidGraphic is thrown again with
// the path appended, e.g. "JPEG image is not valid: ... (a.jpg)".
void TGraphic::LoadFromFile(const std::filesystem::path& path)
{
    const auto bytes = ReadFile(path);
    try {
        LoadFromBytes(bytes);
    } catch (const EInvalidGraphic& e) {
        throw EInvalidGraphic(std::string(e.what()) + " (" + path.string() + ")");
    }
}

void TGraphic::SaveToFile(const std::filesystem::path& path) const
{
    const auto bytes = SaveToBytes();
    WriteFileAtomically(path, bytes.data(), bytes.size());
}

// The match is exact and case-sensitive; for an unknown name this answers nullptr, which callers
// must check.
std::unique_ptr<TGraphic> TGraphic::CreateByClassName(std::string_view className)
{
    if (className == "TBitmap")
        return std::make_unique<TBitmap>();
    if (className == "TJPEGImage")
        return std::make_unique<TJPEGImage>();
    if (className == "TMetafile")
        return std::make_unique<TMetafile>();
    return nullptr;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// A change in the owned graphic is passed on to this picture's OnChange, with the picture as
// sender.
void TPicture::Attach()
{
    if (fGraphic)
        fGraphic->OnChange = [this](TGraphic*) {
            if (OnChange)
                OnChange(this);
        };
}

// The old graphic is destroyed, and listeners are told of the change even when the new graphic is
// null.
void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    fGraphic = std::move(graphic);
    Attach();
    if (OnChange)
        OnChange(this);
}

void TPicture::Assign(const TGraphic* graphic)
{
    // The picture owns a clone, so later changes to the argument do not reach it.
    SetGraphic(graphic ? graphic->Clone() : nullptr);
}

int TPicture::Width() const
{
    return fGraphic ? fGraphic->Width() : 0;
}

int TPicture::Height() const
{
    return fGraphic ? fGraphic->Height() : 0;
}

bool TPicture::Empty() const
{
    return !fGraphic || fGraphic->Empty();
}

// The type comes only from the extension: .bmp or .dib gives TBitmap, the JPEG extensions give
// TJPEGImage, and any other extension, metafiles included, is refused.
void TPicture::LoadFromFile(const std::filesystem::path& path)
{
    const std::string ext = LowerExtension(path);
    std::unique_ptr<TGraphic> graphic;
    if (ext == ".bmp" || ext == ".dib")
        graphic = std::make_unique<TBitmap>();
    else if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif")
        graphic = std::make_unique<TJPEGImage>();
    else
        throw EPlatformError("Unknown picture file extension (" + ext + ") of " + Quoted(path));
    // The graphic is loaded before it is set, so a failed load keeps the current graphic and fires
    // no change.
    graphic->LoadFromFile(path);
    SetGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const std::filesystem::path& path) const
{
    if (!fGraphic)
        throw EPlatformError("No picture to save to " + Quoted(path));
    fGraphic->SaveToFile(path);
}

// Any other graphic, such as a JPEG, is discarded and replaced by an empty TBitmap, which fires
// OnChange.
TBitmap& TPicture::Bitmap()
{
    if (auto* bmp = dynamic_cast<TBitmap*>(fGraphic.get()))
        return *bmp;
    SetGraphic(std::make_unique<TBitmap>());
    return static_cast<TBitmap&>(*fGraphic);
}
