// TCanvas over a QPainter. The graph widget and printing wrap their painter in a TQtCanvas; the
// factories of canvas.h build bitmap, metafile and memory canvases on it.
//
// The canvas maps logical coordinates to device pixels itself and draws shapes with the painter's
// own transform (the one it had when the canvas was made), so that the pixel conventions of
// canvas.h hold exactly; only text is drawn through the mapping as a painter transform.
//
// Every operation runs between save() and restore() of the painter and narrows the painter's clip
// by the canvas's clip, never replacing it. So the owner's painter state survives, and a recorded
// metafile replayed on a clipped canvas stays inside that canvas's clip.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRegion>
#include <QSize>

#include <optional>
#include <vector>

#include "platform/canvas.h"

class TQtCanvas : public TCanvas
{
public:
    // painter must be active on a device of deviceSize pixels and outlive the canvas. The canvas
    // owns the painter's state while it lives (pen, brush, clip, composition mode, transform).
    TQtCanvas(QPainter& painter, QSize deviceSize);
    ~TQtCanvas() override;

    QPainter& Painter() { return fPainter; }
    QSize DeviceSize() const { return fDeviceSize; }

    TSize TextExtent(std::u16string_view text) override;
    bool HasGlyph(char16_t ch) override;

    void Rectangle(const TRect& r) override;
    void Ellipse(const TRect& r) override;
    void RoundRect(const TRect& r, int cornerWidth, int cornerHeight) override;
    void Polygon(const TPoint* points, int count) override;
    void Polyline(const TPoint* points, int count) override;
    void FillRect(const TRect& r) override;
    void SetPixel(TPoint p, TColor color) override;
    void SetPixels(const TPoint* points, int count, TColor color) override;
    using TCanvas::DrawText;
    using TCanvas::Polygon;
    using TCanvas::Polyline;
    int DrawText(std::u16string& text, TRect& r, TTextFormats flags) override;
    void TextOut(TPoint p, std::u16string_view text) override;

    TRect ClipBox() const override;
    void SelectClipRegion(const TRegion* region) override;
    void IntersectClipRect(const TRect& r) override;
    bool RectVisible(const TRect& r) const override;

    void StretchDraw(const TRect& r, const TGraphic& graphic) override;
    void Draw(TPoint p, const TGraphic& graphic) override;

    bool IsRecordingMetafile() const override { return false; }

    // The device clip, or none when the whole device can be drawn on.
    const std::optional<QRegion>& DeviceClip() const { return fClip; }

protected:
    void PushDeviceState() override;
    void PopDeviceState() override;
private:
    // Saves the painter state, sets the base transform and the device clip; restores on leaving.
    class TPaintScope;
    // The mapping as a painter transform (for text).
    QTransform MappingTransform() const;
    // Sets the composition for the pen mode; false for pmNop (draw nothing).
    bool ApplyPenMode(TPenMode mode);
    // The colour a pen or brush colour draws with under the pen mode.
    QColor ModeColor(TColor color) const;
    QRect DeviceRect(const TRect& r) const;
    QRegion DeviceBounds() const;
    // Ellipses and round rectangles: fill and pen as pixel regions, exact within the box.
    void DrawRounded(const QRect& box, bool ellipse, double rx, double ry);
    void StrokeAndFill(const QPainterPath& outline, bool closed, bool fill);
    const QFont& CurrentFont();

    QPainter& fPainter;
    QSize fDeviceSize;
    QTransform fBaseTransform;
    std::optional<QRegion> fClip;
    std::vector<std::optional<QRegion>> fSavedClips;
    // The QFont built for the last TFont seen.
    std::optional<TFont> fFontKey;
    QFont fQFont;
};

class TQtCanvas::TPaintScope
{
public:
    explicit TPaintScope(TQtCanvas& canvas) : fPainter(canvas.fPainter)
    {
        fPainter.save();
        fPainter.setTransform(canvas.fBaseTransform);
        if (canvas.fClip)
            fPainter.setClipRegion(*canvas.fClip, Qt::IntersectClip);
        fPainter.setRenderHint(QPainter::Antialiasing, false);
        fPainter.setBackgroundMode(Qt::TransparentMode);
        fPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    ~TPaintScope() { fPainter.restore(); }
    TPaintScope(const TPaintScope&) = delete;
    TPaintScope& operator=(const TPaintScope&) = delete;

private:
    QPainter& fPainter;
};

// The QFont that draws a TFont at its logical pixel size (face names mapped to installed faces).
QFont ToQFont(const TFont& font);
// The face a font name draws with: the name itself when installed, else the installed CJK face.
QString MapFontFace(const std::u16string& name, TFontPitch pitch);

// Fonts and painting need a QGuiApplication; programs without one (tests, the command-line tool) get
// one created on the offscreen platform when the first canvas is made.
void EnsureGuiApplication();
