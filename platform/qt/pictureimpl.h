// SPDX-License-Identifier: Apache-2.0
// The storage behind the plain picture classes, shared by the Qt canvas and the picture codecs.
#pragma once

#include <QImage>
#include <QPicture>

#include <cstdint>
#include <vector>

#include "platform/picture.h"

// Pixels are kept as QImage::Format_RGB32 whatever the pixel format, so that every pen mode (the
// raster operations) works on them; the pixel format decides how the bitmap is written.
struct TBitmap::Impl
{
    QImage Image;
    TPixelFormat Format = TPixelFormat::pf24bit;
    bool Transparent = false;
    TColor TransparentColor = clDefault;
    // The file this bitmap was loaded from, while it is unchanged; saved as it is.
    std::vector<uint8_t> LoadedBytes;
};

struct TJPEGImage::Impl
{
    std::vector<uint8_t> Bytes;
    QImage Image; // Format_RGB32
};

struct TMetafile::Impl
{
    QPicture Picture;
    int Width = 0;
    int Height = 0;
    bool Recorded = false;
};

// The colour to draw with: system colours resolved, the marker bits dropped.
QRgb ToQRgb(TColor color);

// Pixels of a bitmap as the canvas draws them: transparent pixels get alpha 0.
QImage DrawableImage(const TBitmap& bitmap);

// Decoders and encoders (jpeg.cpp).
QImage DecodeJpeg(const uint8_t* data, size_t size); // raises EInvalidGraphic
std::vector<uint8_t> EncodeJpeg(const QImage& image, int quality);

// Writes bytes to path through a temporary file in the same folder; raises EPlatformError.
void WriteFileAtomically(const std::filesystem::path& path, const uint8_t* data, size_t size);
