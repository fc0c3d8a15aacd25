// SPDX-License-Identifier: Apache-2.0
// The graph's seven pointer images. Each is a 32 x 32 two-plane cursor: where the mask is set the
// bitmap gives black or white; where only the bitmap is set the screen is inverted (the thin
// crosshairs, so that they show on any colour).
#include "widget/graphcursors.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

constexpr int kSize = 32;

enum class TInk { Black, White, Invert };

// Both planes of a cursor image, painted together.
class TCursorImage
{
public:
    TCursorImage() : fBits(kSize, kSize), fMask(kSize, kSize)
    {
        fBits.fill(Qt::color0);
        fMask.fill(Qt::color0);
    }

    template <class F> void Paint(TInk ink, F&& draw)
    {
        // Black: bit 1, mask 1. White: bit 0, mask 1. Invert: bit 1, mask 0.
        {
            QPainter p(&fBits);
            Prepare(p, ink == TInk::White ? Qt::color0 : Qt::color1);
            draw(p);
        }
        QPainter p(&fMask);
        Prepare(p, ink == TInk::Invert ? Qt::color0 : Qt::color1);
        draw(p);
    }

    QCursor Make(int hotX, int hotY) const { return QCursor(fBits, fMask, hotX, hotY); }

private:
    static void Prepare(QPainter& p, Qt::GlobalColor c)
    {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(c, 1));
        p.setBrush(c);
    }
    QBitmap fBits;
    QBitmap fMask;
};

// An open hand (flat) or a closed one (grabbing), palm about the hot spot (7, 14).
QCursor Hand(bool grab)
{
    TCursorImage img;
    QPainterPath palm;
    palm.addRoundedRect(QRectF(4, grab ? 12 : 13, 15, 12), 4, 4);
    QPainterPath fingers;
    const int tops[] = {grab ? 9 : 3, grab ? 8 : 1, grab ? 8 : 2, grab ? 9 : 4};
    for (int i = 0; i < 4; ++i)
        fingers.addRoundedRect(QRectF(5 + i * 4, tops[i], 3, 16 - tops[i]), 1.5, 1.5);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(grab ? 2 : 0, grab ? 13 : 10, 5, grab ? 6 : 9), 2, 2);
    const QPainterPath hand = palm.united(fingers).united(thumb);
    img.Paint(TInk::White, [&](QPainter& p) { p.drawPath(hand); });
    img.Paint(TInk::Black, [&](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.drawPath(hand);
    });
    return img.Make(7, 14);
}

// A hand pointing up with its index finger; hot spot at the finger tip (2, 1).
QCursor PointingHand()
{
    TCursorImage img;
    QPainterPath hand;
    hand.addRoundedRect(QRectF(0, 0, 5, 14), 2, 2);
    hand.addRoundedRect(QRectF(0, 9, 14, 12), 3, 3);
    const QPainterPath outline = hand.simplified();
    img.Paint(TInk::White, [&](QPainter& p) { p.drawPath(outline); });
    img.Paint(TInk::Black, [&](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
    });
    return img.Make(2, 1);
}

// Crosshairs centred on (c, c): plain, in a circle, diagonal, or with a chain-link sign.
enum class TCross { Thin, Circled, Diagonal, Link };

QCursor Crosshair(TCross kind)
{
    TCursorImage img;
    const int c = kind == TCross::Diagonal ? 7 : 9;
    img.Paint(TInk::Invert, [&](QPainter& p) {
        if (kind == TCross::Diagonal) {
            p.drawLine(0, 0, 14, 14);
            p.drawLine(0, 14, 14, 0);
            return;
        }
        p.drawLine(c, 0, c, 2 * c);
        p.drawLine(0, c, 2 * c, c);
        if (kind != TCross::Thin) {
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPoint(c, c), 5, 5);
        }
    });
    if (kind == TCross::Link) {
        // Two interlocking rings at the lower right, white with a black outline.
        img.Paint(TInk::White, [](QPainter& p) { p.drawRect(17, 19, 13, 10); });
        img.Paint(TInk::Black, [](QPainter& p) {
            p.setBrush(Qt::NoBrush);
            p.drawRect(17, 19, 13, 10);
            p.drawRoundedRect(QRectF(19, 21, 6, 5), 2, 2);
            p.drawRoundedRect(QRectF(23, 22, 6, 5), 2, 2);
        });
    }
    return img.Make(c, c);
}

const std::array<QCursor, 7>& Images()
{
    // Made on first use, when a QGuiApplication exists, and kept to the end of the process (cursors
    // must not outlive the application's teardown as static objects would).
    static const auto* images = new std::array<QCursor, 7>{
        Hand(false),
        Hand(true),
        PointingHand(),
        Crosshair(TCross::Thin),
        Crosshair(TCross::Circled),
        Crosshair(TCross::Diagonal),
        Crosshair(TCross::Link),
    };
    return *images;
}

} // namespace

const QCursor* GraphCursorImage(TCursor cursor)
{
    if (cursor < 51 || cursor > 57)
        return nullptr;
    return &Images()[static_cast<size_t>(cursor - 51)];
}

QCursor ToQCursor(TCursor cursor)
{
    if (const QCursor* image = GraphCursorImage(cursor))
        return *image;
    switch (cursor) {
    case crNone:
        return QCursor(Qt::BlankCursor);
    case crCross:
        return QCursor(Qt::CrossCursor);
    case crIBeam:
        return QCursor(Qt::IBeamCursor);
    case crSizeNESW:
        return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS:
        return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE:
        return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE:
        return QCursor(Qt::SizeHorCursor);
    case crUpArrow:
        return QCursor(Qt::UpArrowCursor);
    case crHourGlass:
        return QCursor(Qt::WaitCursor);
    case crNo:
        return QCursor(Qt::ForbiddenCursor);
    case crHandPoint:
        return QCursor(Qt::PointingHandCursor);
    case crSizeAll:
        return QCursor(Qt::SizeAllCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}
