// SPDX-License-Identifier: Apache-2.0
// Reading the picture an underlay is made of: a PNG, JPEG, BMP, TIFF or WebP file (Qt's image
// readers and the distribution's image-format plugins), or one page of a PDF rendered with Qt PDF.
// One function, one answer: the picture or a message in the interface language, never an exception,
// and nothing decoded past the limits (a file claiming a billion pixels is refused from its header).
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

// What is refused before decoding: pictures beyond this many pixels or bytes once decoded.
inline constexpr int64_t kUnderlayMaxPixels = 100'000'000;
inline constexpr int64_t kUnderlayMaxBytes = 256LL * 1024 * 1024;

// A PDF page's resolution when its drawing scale is not known: a 1:100 plan keeps 1 cm of the flat
// at more than one pixel from 254 dpi on; 300 leaves a margin.
inline constexpr double kUnderlayPdfDpi = 300;

enum class TPictureSource {
    psNone,
    psPhoto /* JPEG: a scan or a photo */,
    psDrawing /* PNG, BMP, TIFF, WebP */,
    psPdf
};

struct TLoadedPicture
{
    QImage Image; // null when Error is set
    TPictureSource Source = TPictureSource::psNone;
    QByteArray Format; // "jpeg", "png", "pdf", ...
    // Pixels per metre of the drawn flat when the file says so (a PDF page rendered at a known
    // scale); 0 when unknown, and the picture then needs calibrating.
    double PixelsPerMetre = 0;
    // The rendering resolution of a PDF page, the file's own of a picture (0 when it has none).
    double Dpi = 0;
    int PageCount = 0; // pages of a PDF, 1 for a picture
    QString Error;     // in the interface language; empty on success
    bool Ok() const { return Error.isEmpty() && !Image.isNull(); }
};

// page counts from 1 and matters for PDF (and multi-page TIFF) only. drawingScale is the plan's
// scale on paper (100 for 1:100) when known, 0 when not: the page is then rendered at
// kUnderlayPdfDpi, else so that 1 cm of the flat is at least one pixel. Either way the page is made
// no larger than the pixel limits allow.
TLoadedPicture LoadUnderlayPicture(const QString& path, int page = 1, double drawingScale = 0);
