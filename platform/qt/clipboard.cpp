// SPDX-License-Identifier: Apache-2.0
// The clipboard on QClipboard, and recorded pictures as SVG through Qt SVG.
#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include <memory>

#include "platform/clipboard.h"
#include "platform/errors.h"
#include "platform/qt/pictureimpl.h"

namespace {

// The clipboard exists only with an application on a platform that has one.
QClipboard* OpenClipboard()
{
    // The cast fails when there is no application object or only a non-GUI one; both cases throw
    // before QGuiApplication::clipboard is called.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw EPlatformError("Cannot open clipboard: the program has no application object");
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw EPlatformError("Cannot open clipboard: the platform has no clipboard");
    return clipboard;
}

// The explicit length lets a string_view that is not null-terminated be used; the name is read as
// UTF-8.
QString ToMime(std::string_view mimeType)
{
    return QString::fromUtf8(mimeType.data(), static_cast<qsizetype>(mimeType.size()));
}

} // namespace

// Replaces the whole clipboard: each entry of Data becomes one format with its bytes, and an
// image, if present, is added as image data too.
void SetClipboardContent(const TClipboardContent& content)
{
    QClipboard* clipboard = OpenClipboard();
    // Held by unique_ptr until handed over, so an exception while filling it frees it.
    auto data = std::make_unique<QMimeData>();
    for (const auto& [mime, bytes] : content.Data)
        data->setData(ToMime(mime), QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<qsizetype>(bytes.size())));
    if (content.Image)
        data->setImageData(content.Image->impl().Image);
    // The clipboard takes the mime data over.
    clipboard->setMimeData(data.release());
}

// Unlike the other calls this answers false instead of throwing when there is no GUI application
// or clipboard.
bool ClipboardHasFormat(std::string_view mimeType)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !QGuiApplication::clipboard())
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(ToMime(mimeType));
}

// nullopt means the format is absent, which keeps it apart from a format that is present with zero
// bytes; with no clipboard at all this throws instead.
std::optional<std::vector<uint8_t>> ClipboardData(std::string_view mimeType)
{
    const QMimeData* data = OpenClipboard()->mimeData();
    if (!data || !data->hasFormat(ToMime(mimeType)))
        return std::nullopt;
    const QByteArray bytes = data->data(ToMime(mimeType));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> MetafileToSvg(const TMetafile& metafile)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // Sizes are clamped to at least 1, so an empty 0 x 0 metafile gives a 1 x 1 SVG.
    const QSize size(std::max(metafile.Width(), 1), std::max(metafile.Height(), 1));
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    {
        // The painter lives in its own scope so that its destructor ends painting, and the
        // generator finishes writing, before the buffer is read.
        QPainter painter(&generator);
        if (!metafile.Empty())
            painter.drawPicture(0, 0, metafile.impl().Picture);
    }
    const QByteArray& bytes = buffer.data();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
