// SPDX-License-Identifier: Apache-2.0
// JPEG through libjpeg: decoding pictures stored in documents, encoding the designer's export.
// libjpeg reports fatal errors through a callback that must not return; it jumps back to the
// setjmp point of the one function that talks to libjpeg, and the error is raised from there.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/errors.h"
#include "platform/qt/pictureimpl.h"

namespace {

// The most pixels a JPEG file may decode to, at the 4 bytes each is kept in: 256 MB, as for bitmap
// files. A few hundred bytes of header can declare 65,500 x 65,500 pixels, and the decoder fills
// what the data does not cover, so the declared size is checked before anything is allocated.
constexpr int64_t kMaxDecodedBytes = int64_t{256} << 20;

struct TJpegError
{
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info)
{
    auto* err = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, err->Message);
    std::longjmp(err->Jump, 1);
}

// Warnings (corrupt but readable data) are not worth a line on stderr.
void OnJpegMessage(j_common_ptr, int) {}

// Fills image (Format_RGB32), using row as scan-line buffer. Answers false with the library's
// message on failure. Every object with a destructor lives in the caller's frame, so the jump back
// skips none.
bool Decode(const uint8_t* data, size_t size, QImage& image, std::vector<uint8_t>& row, TJpegError& err)
{
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = OnJpegError;
    err.Mgr.emit_message = OnJpegMessage;
    if (setjmp(err.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (int64_t{info.image_width} * info.image_height > kMaxDecodedBytes / 4) {
        std::snprintf(err.Message, sizeof err.Message, "image of %u x %u is too large", info.image_width,
                      info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    const int comps = info.output_components;
    // Qt refuses images beyond its allocation limit; a null image is reported as invalid data.
    image = QImage(w, h, QImage::Format_RGB32);
    if (image.isNull()) {
        std::snprintf(err.Message, sizeof err.Message, "image of %d x %d is too large", w, h);
        jpeg_destroy_decompress(&info);
        return false;
    }
    row.resize(static_cast<size_t>(w) * static_cast<size_t>(comps));
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, rows, 1);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint8_t* in = row.data();
        for (int x = 0; x < w; ++x, in += comps) {
            if (comps == 4) {
                // Adobe writes inverted CMYK; multiplying by K undoes it well enough for display.
                const int k = in[3];
                out[x] = qRgb(in[0] * k / 255, in[1] * k / 255, in[2] * k / 255);
            } else {
                out[x] = qRgb(in[0], in[1], in[2]);
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool Encode(const QImage& image, int quality, unsigned char** buffer, unsigned long* size,
            std::vector<uint8_t>& row, TJpegError& err)
{
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&err.Mgr);
    err.Mgr.error_exit = OnJpegError;
    err.Mgr.emit_message = OnJpegMessage;
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE); // baseline tables
    jpeg_start_compress(&info, TRUE);
    row.resize(static_cast<size_t>(image.width()) * 3);
    while (info.next_scanline < info.image_height) {
        const auto* in =
            reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(info.next_scanline)));
        for (int x = 0; x < image.width(); ++x) {
            row[3 * x] = static_cast<uint8_t>(qRed(in[x]));
            row[3 * x + 1] = static_cast<uint8_t>(qGreen(in[x]));
            row[3 * x + 2] = static_cast<uint8_t>(qBlue(in[x]));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

QImage DecodeJpeg(const uint8_t* data, size_t size)
{
    TJpegError err{};
    QImage image;
    std::vector<uint8_t> row;
    if (!Decode(data, size, image, row, err))
        throw EInvalidGraphic(std::string("JPEG image is not valid: ") + err.Message);
    return image;
}

std::vector<uint8_t> EncodeJpeg(const QImage& image, int quality)
{
    if (image.isNull())
        throw EPlatformError("Cannot write an empty picture as JPEG");
    TJpegError err{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<uint8_t> row;
    const bool ok = Encode(rgb, std::clamp(quality, 1, 100), &buffer, &size, row, err);
    std::vector<uint8_t> out;
    if (ok)
        out.assign(buffer, buffer + size);
    std::free(buffer);
    if (!ok)
        throw EPlatformError(std::string("JPEG compression failed: ") + err.Message);
    return out;
}

std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality)
{
    return EncodeJpeg(bitmap.impl().Image, quality);
}

void SaveJpeg(const TBitmap& bitmap, const std::filesystem::path& path, int quality)
{
    const auto bytes = EncodeJpeg(bitmap, quality);
    WriteFileAtomically(path, bytes.data(), bytes.size());
}

TJPEGImage::TJPEGImage() : fImpl(std::make_unique<Impl>()) {}
TJPEGImage::TJPEGImage(const TJPEGImage& other) : TGraphic(other), fImpl(std::make_unique<Impl>(*other.fImpl))
{
}

TJPEGImage& TJPEGImage::operator=(const TJPEGImage& other)
{
    if (&other != this)
        *fImpl = *other.fImpl;
    Changed();
    return *this;
}

TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const
{
    return fImpl->Image.width();
}

int TJPEGImage::Height() const
{
    return fImpl->Image.height();
}

bool TJPEGImage::Empty() const
{
    return fImpl->Image.isNull();
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    return std::make_unique<TJPEGImage>(*this);
}

std::vector<uint8_t> TJPEGImage::SaveToBytes() const
{
    return fImpl->Bytes;
}

void TJPEGImage::LoadFromBytes(std::span<const uint8_t> data)
{
    QImage image;
    if (!data.empty())
        image = DecodeJpeg(data.data(), data.size());
    fImpl->Image = std::move(image);
    fImpl->Bytes.assign(data.begin(), data.end());
    Changed();
}

void TJPEGImage::Compress(const TBitmap& source, int quality)
{
    auto bytes = EncodeJpeg(source, quality);
    fImpl->Image = DecodeJpeg(bytes.data(), bytes.size());
    fImpl->Bytes = std::move(bytes);
    Changed();
}

TBitmap TJPEGImage::ToBitmap() const
{
    TBitmap bmp;
    bmp.impl().Image = fImpl->Image;
    return bmp;
}
