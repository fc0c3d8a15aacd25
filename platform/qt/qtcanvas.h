// SPDX-License-Identifier: Apache-2.0
// TCanvas over a QPainter. The graph widget and printing wrap their painter in a TQtCanvas; the
// factories of canvas.h build bitmap, metafile and memory canvases on it.
//
// The canvas maps logical coordinates to device pixels itself and draws shapes with the painter's
// own transform (the one it had when the canvas was made), so that the pixel conventions of
// canvas.h hold exactly; only text is drawn through the mapping as a painter transform.
//
// The first drawing call saves the painter's state once; from then on the canvas applies only what
// changed (clip, transform, composition, pen, brush, font) and narrows the painter's clip by the
// canvas's clip, never replacing it. Painter() and the destructor restore the owner's state, so the
// owner's painter state survives, and a recorded metafile replayed on a clipped canvas stays inside
// that canvas's clip. Saving and clipping on every call cost more than the drawing of a typical plan
// object.
#pragma once

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QRawFont>
#include <QRegion>
#include <QSize>
#include <QTextLayout>
#include <QTransform>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/canvas.h"

class TQtCanvas : public TCanvas
{
public:
    // painter must be active on a device of deviceSize pixels and outlive the canvas. The canvas
    // owns the painter's state while it lives (pen, brush, clip, composition mode, transform).
    TQtCanvas(QPainter& painter, QSize deviceSize);
    ~TQtCanvas() override;

    // Texts whose widths a canvas keeps at most, per font.
    static constexpr size_t kMaxCachedWidths = 4096;

    // The painter, handed back in its owner's state (the canvas takes it over again on its next
    // drawing call).
    QPainter& Painter()
    {
        Release();
        return fPainter;
    }
    QSize DeviceSize() const { return fDeviceSize; }

    TSize TextExtent(std::u16string_view text) override;
    int64_t TextAdvance(std::u16string_view text) override;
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

    // Restores the owner's painter state if the canvas has taken the painter over. Canvases that end
    // their own painter call it first.
    void Release();

protected:
    void PushDeviceState() override;
    void PopDeviceState() override;

private:
    // Takes the painter over (once) and brings its clip in line with the canvas's. bounds, when
    // given, is the device area the next drawing touches: a clip that differs only outside it is left
    // as it is, which spares a picture node's clip around its picture.
    void Prepare(const QRect* bounds);
    // Prepare for a shape in the device box, reaching as far as the pen does; false when the pen mode
    // draws nothing.
    bool PrepareShape(const QRect& box);
    void SetupEngaged();
    void UseBaseTransform();
    void UseTransform(const QTransform& transform);
    void SetComposition(QPainter::CompositionMode mode);
    void ApplyFont(const QFont& font);
    const QPen& CachedPen(const QColor& color, int width, TPenStyle style);
    const QBrush& CachedBrush(TBrushStyle style, const QColor& color);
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
    // Sets the pen mode, pen and brush for a polygon or polyline; false when it would draw nothing.
    bool ApplyStrokeAndFill(bool closed, bool fill);
    // An axis-aligned rectangle given as a polygon, drawn with rectangle fills when that gives the
    // same pixels; false when the general path must draw it.
    bool DrawRectanglePolygon(const QPolygon& poly);
    const QFont& CurrentFont();

    QPainter& fPainter;
    QSize fDeviceSize;
    QTransform fBaseTransform;
    std::optional<QRegion> fClip;
    std::vector<std::optional<QRegion>> fSavedClips;
    // The QFont built for the last TFont seen.
    std::optional<TFont> fFontKey;
    QFont fQFont;

    // One line of DrawText in the cell, from a layout kept per text.
    void DrawLine(const QRect& cell, const std::u16string& text, bool rightToLeft);
    // Widths and line layouts of texts in the current font (emptied when the font changes).
    static constexpr size_t kMaxCachedLayouts = 512;
    std::optional<QRawFont> fRawFont;
    std::unordered_map<std::u16string, int> fTextWidths;
    std::unordered_map<std::u16string, int64_t> fTextAdvances;
    std::unordered_map<std::u16string, std::unique_ptr<QTextLayout>> fTextLayouts;

    // What the painter holds since the canvas took it over.
    bool fEngaged = false;
    std::optional<QRegion> fAppliedClip;
    bool fTransformIsBase = true;
    std::optional<QTransform> fAppliedTransform; // a text transform, when not the base one
    QPainter::CompositionMode fComposition = QPainter::CompositionMode_SourceOver;
    bool fFontApplied = false;
    // The last pen and brush built, reused while their inputs stay the same.
    struct TPenKey
    {
        QRgb Color;
        int Width;
        TPenStyle Style;
        friend bool operator==(const TPenKey&, const TPenKey&) = default;
    };
    // A plan alternates between a few pens (walls, room outlines), so a few are kept.
    std::array<std::pair<std::optional<TPenKey>, QPen>, 4> fPens;
    size_t fNextPen = 0;
    std::optional<std::pair<TBrushStyle, QRgb>> fBrushKey;
    QBrush fQBrush;
};

// The QFont that draws a TFont at its logical pixel size (face names mapped to installed faces).
QFont ToQFont(const TFont& font);
// The face a font name draws with: the name itself when installed, else the installed CJK face.
QString MapFontFace(const std::u16string& name, TFontPitch pitch);

// Fonts and painting need a QGuiApplication, which the program (or the test main) makes before its
// first canvas; raises EPlatformError when there is none.
void RequireGuiApplication();
