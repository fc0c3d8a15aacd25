// SPDX-License-Identifier: Apache-2.0
#include "designer/trace/picturefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>

#include <cmath>

namespace {

// Every message goes through the "UnderlayPicture" translation context, so the caller gets it in
// the interface language.
QString Tr(const char* text)
{
    return QCoreApplication::translate("UnderlayPicture", text);
}

// Builds an answer with a null Image and the message in Error, so Ok() on it is false.
TLoadedPicture Failed(const QString& message)
{
    TLoadedPicture p;
    p.Error = message;
    return p;
}

// The pixel count is taken in 64 bits, so 60000 × 60000 = 3.6e9 cannot wrap. Each pixel counts as
// 4 bytes, as a 32-bit image takes once decoded. Because of that the byte limit binds first: 10000
// × 10000 = 1e8 pixels passes the pixel limit, but 4e8 bytes exceeds 256 MB, so any picture above
// 67,108,864 pixels is refused.
bool WithinLimits(QSize size)
{
    const int64_t pixels = int64_t{size.width()} * size.height();
    return size.width() > 0 && size.height() > 0 && pixels <= kUnderlayMaxPixels &&
           pixels * 4 <= kUnderlayMaxBytes;
}

QString TooLarge()
{
    return Tr("图片太大：最多 1 亿像素、解码后 256 MB");
}

TLoadedPicture LoadPdfPage(const QString& path, int page, double drawingScale)
{
    QPdfDocument pdf;
    const QPdfDocument::Error error = pdf.load(path);
    switch (error) {
    case QPdfDocument::Error::None:
        break;
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return Failed(Tr("PDF 文件有密码保护，无法打开"));
    case QPdfDocument::Error::FileNotFound:
        return Failed(Tr("找不到文件"));
    default:
        return Failed(Tr("PDF 文件已损坏或无法读取"));
    }
    if (pdf.pageCount() <= 0)
        return Failed(Tr("PDF 文件没有页面"));
    if (page < 1 || page > pdf.pageCount())
        return Failed(Tr("PDF 文件只有 %1 页，没有第 %2 页").arg(pdf.pageCount()).arg(page));
    // Pages count from 1 for the caller and from 0 for Qt PDF. The size is in points (1/72 inch),
    // and the negated comparisons below also reject a NaN size.
    const QSizeF points = pdf.pagePointSize(page - 1);
    if (!(points.width() > 0) || !(points.height() > 0))
        return Failed(Tr("PDF 文件已损坏或无法读取"));
    // One centimetre of the flat at least a pixel: 1:s on paper needs s * 2.54 dots per inch.
    double dpi = drawingScale > 0 ? std::max(72.0, drawingScale * 2.54 * 1.05) : kUnderlayPdfDpi;
    // As fine as the limits allow, and never a page of more than 100 megapixels.
    const double inches = points.width() / 72 * points.height() / 72;
    // Pixels = area in square inches × dpi², so the largest dpi is the square root of limit /
    // area. For A4 (595 × 842 pt, about 96.6 sq in) that is sqrt(67,108,864 / 96.6) ≈ 833 dpi. A
    // 1:100 plan asks for only 100 × 2.54 × 1.05 ≈ 266.7 dpi, so it keeps that.
    const double maxDpi = std::sqrt(std::min<double>(kUnderlayMaxPixels, kUnderlayMaxBytes / 4) / inches);
    dpi = std::min(dpi, maxDpi);
    // Sizes are truncated to whole pixels, and each side is at least 1.
    const QSize size(std::max(1, static_cast<int>(points.width() / 72 * dpi)),
                     std::max(1, static_cast<int>(points.height() / 72 * dpi)));
    QImage image = pdf.render(page - 1, size);
    if (image.isNull())
        return Failed(Tr("PDF 页面无法显示"));
    // Pages are transparent where nothing is drawn: paper is white.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The painter is scoped so it finishes before flat is moved into the answer.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    TLoadedPicture p;
    p.Image = std::move(flat);
    p.Source = TPictureSource::psPdf;
    p.Format = "pdf";
    p.Dpi = dpi;
    p.PageCount = pdf.pageCount();
    if (drawingScale > 0)
        p.PixelsPerMetre = dpi / 0.0254 / drawingScale;
    return p;
}

// A JPEG cut short decodes with its lower part grey and only a warning; a whole one has its end
// marker near the end (cameras may append a little after it).
bool EndsAsJpeg(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reads the last megabyte, or the whole file when it is shorter, and looks for the end marker
    // anywhere in it.
    const qint64 tail = std::min<qint64>(file.size(), 1 << 20);
    file.seek(file.size() - tail);
    return file.read(tail).contains("\xFF\xD9");
}

} // namespace

TLoadedPicture LoadUnderlayPicture(const QString& path, int page, double drawingScale)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return Failed(Tr("找不到文件"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failed(Tr("无法读取文件"));
    // The file is sniffed by content, not extension: anything starting with "%PDF" goes to the PDF
    // path.
    const QByteArray head = file.peek(5);
    file.close();
    if (head.startsWith("%PDF"))
        return LoadPdfPage(path, page, drawingScale);

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // The header's size first: a file that claims more than the limits is not decoded at all.
    reader.setAllocationLimit(static_cast<int>(kUnderlayMaxBytes / (1024 * 1024)));
    const QByteArray format = reader.format();
    static const QList<QByteArray> kFormats{"png", "jpeg", "jpg", "bmp", "tiff", "tif", "webp"};
    if (format.isEmpty() || !kFormats.contains(format))
        return Failed(Tr("不支持的图片格式：请用 PNG、JPEG、BMP、TIFF、WebP 或 PDF"));
    const QSize size = reader.size();
    // When the header gives no size, the check waits until after decoding.
    if (size.isValid() && !WithinLimits(size))
        return Failed(TooLarge());
    if (page > 1) {
        // An imageCount of 0 means the reader cannot tell the number of pages, so a failed jump is
        // what reports a missing page then.
        if (reader.imageCount() > 0 && page > reader.imageCount())
            return Failed(Tr("文件只有 %1 页，没有第 %2 页").arg(reader.imageCount()).arg(page));
        if (!reader.jumpToImage(page - 1))
            return Failed(Tr("文件只有 %1 页，没有第 %2 页").arg(std::max(1, reader.imageCount())).arg(page));
    }
    // This is checked before decoding, because a truncated JPEG still decodes, with only a
    // warning.
    if ((format == "jpeg" || format == "jpg") && !EndsAsJpeg(path))
        return Failed(Tr("图片文件已损坏或不完整"));
    reader.setAutoTransform(true); // photos keep the way up the camera recorded
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        // With no size known from the header, an invalid-data failure is reported as too large
        // rather than as damaged.
        if (reader.error() == QImageReader::InvalidDataError && !size.isValid())
            return Failed(TooLarge());
        return Failed(Tr("图片文件已损坏或不完整"));
    }
    if (!WithinLimits(image.size()))
        return Failed(TooLarge());
    TLoadedPicture p;
    // Pixels are brought to 32 bits, keeping alpha only so that it can be flattened onto white
    // below.
    p.Image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (p.Image.hasAlphaChannel()) {
        // Transparent parts are paper.
        QImage flat(p.Image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, p.Image);
        painter.end();
        p.Image = std::move(flat);
    }
    // Aliases are normalised (jpg to jpeg, tif to tiff), and only JPEG counts as a photo.
    p.Format = format == "jpg" ? QByteArray("jpeg") : format == "tif" ? QByteArray("tiff") : format;
    p.Source = p.Format == "jpeg" ? TPictureSource::psPhoto : TPictureSource::psDrawing;
    p.PageCount = std::max(1, reader.imageCount());
    // Dots per metre × 0.0254 gives dots per inch; for example, 11811 gives 300.
    if (image.dotsPerMeterX() > 0)
        p.Dpi = image.dotsPerMeterX() * 0.0254;
    return p;
}
