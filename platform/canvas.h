// SPDX-License-Identifier: Apache-2.0
// The drawing surface. The engine draws only through TCanvas: shapes and text in logical coordinates,
// which the mapping (window extent, viewport extent, viewport origin) turns into device pixels.
//
// Pixel conventions (as the engine's hit tests assume):
// - A rectangle (L, T, R, B) covers columns L..R-1 and rows T..B-1; the right and bottom edges lie
//   outside. That holds for FillRect, for the fill of every shape and for the outline of a one-pixel
//   pen: Rectangle(0, 0, 10, 10) touches columns and rows 0..9 only.
// - A pen of width W is centred on that one-pixel outline; with psInsideFrame the outline of
//   Rectangle, Ellipse and RoundRect moves inwards so that the whole pen stays inside the box.
// - Pen widths scale with the mapping: width W draws max(1, round(W * viewport X extent / window X
//   extent)) pixels; width 0 is always one pixel. Dash styles apply to one-pixel pens only; wider
//   dashed pens draw solid.
// - The pen mode applies to the pen and the brush. Each pixel of one shape is touched once, so
//   drawing a shape twice in pmNot restores the surface.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/arith.h"
#include "platform/graphics.h"
#include "platform/picture.h"
#include "platform/region.h"
#include "platform/textmeasurer.h"
#include "platform/types.h"

// Options of DrawText. Without tfRight or tfCenter lines are left-aligned, without tfVerticalCenter
// or tfBottom the block sits at the top.
enum class TTextFormat {
    tfLeft,
    tfRight,
    tfCenter,
    tfTop,
    tfVerticalCenter, // the block of lines is centred vertically (also with several lines)
    tfBottom,
    tfSingleLine,  // line breaks do not start new lines
    tfWordBreak,   // lines wider than the rectangle are wrapped at spaces (a word wider than that
                   // stays whole)
    tfCalcRect,    // measure only: the rectangle's Right and Bottom become the extent of the text
    tfNoPrefix,    // without it "&x" draws x and "&&" draws "&"
    tfNoClip,      // without it the text is clipped to the rectangle
    tfEditControl, // accepted; line metrics are the same either way
    tfRtlReading,  // right-to-left reading order
    tfEndEllipsis, // a line wider than the rectangle is cut at its end and ends in "..."
    tfModifyString // with tfEndEllipsis: the shortened text is written back into the caller's string
};
using TTextFormats = TSet<TTextFormat>;

// Options of TextOut, kept by the canvas as its text flags.
enum class TTextOutFlag { etoOpaque, etoClipped, etoRtlReading };
using TTextOutFlags = TSet<TTextOutFlag>;

// Where the point given to TextOut lies on the text's box.
enum class THorzTextAlign { htaLeft, htaCenter, htaRight };
enum class TVertTextAlign { vtaTop, vtaBaseline, vtaBottom };
struct TTextAlign
{
    THorzTextAlign Horz = THorzTextAlign::htaLeft;
    TVertTextAlign Vert = TVertTextAlign::vtaTop;
    friend constexpr bool operator==(const TTextAlign&, const TTextAlign&) = default;
};

// Whether text cells are first filled with the brush colour.
enum class TBkMode { bkTransparent, bkOpaque };

// How Draw and StretchDraw combine a bitmap (S) with the destination (D).
enum class TCopyMode {
    cmSrcCopy,    // S
    cmSrcPaint,   // S | D
    cmSrcAnd,     // S & D
    cmSrcInvert,  // S ^ D
    cmNotSrcCopy, // ~S
    cmDstInvert,  // ~D
    cmBlackness,  // 0
    cmWhiteness   // 1
};

class TCanvas : public TTextMeasurer
{
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Drawing state, read at every drawing call. Assigning an object's pen into Pen() changes the
    // next drawing.
    TPen& Pen() { return fState.Pen; }
    TBrush& Brush() { return fState.Brush; }
    TFont& Font() { return fState.Font; }
    const TPen& Pen() const { return fState.Pen; }
    const TBrush& Brush() const { return fState.Brush; }
    const TFont& Font() const { return fState.Font; }

    TCopyMode CopyMode() const { return fState.CopyMode; }
    void SetCopyMode(TCopyMode value) { fState.CopyMode = value; }
    TTextOutFlags TextFlags() const { return fState.TextFlags; }
    void SetTextFlags(TTextOutFlags value) { fState.TextFlags = value; }
    TTextAlign TextAlign() const { return fState.TextAlign; }
    void SetTextAlign(TTextAlign value) { fState.TextAlign = value; }
    TBkMode BkMode() const { return fState.BkMode; }
    void SetBkMode(TBkMode value) { fState.BkMode = value; }

    // The mapping: device = round(logical * viewport extent / window extent) + viewport origin, per
    // axis, rounding halves away from zero (as MulDiv does); DPtoLP is the inverse with the same
    // rounding. Both extents start at (1, 1) and the origin at (0, 0). An extent component of 0 is
    // taken as 1.
    TSize WindowExt() const { return fState.WindowExt; }
    void SetWindowExt(TSize value) { fState.WindowExt = value; }
    TSize ViewportExt() const { return fState.ViewportExt; }
    void SetViewportExt(TSize value) { fState.ViewportExt = value; }
    TPoint ViewportOrg() const { return fState.ViewportOrg; }
    void SetViewportOrg(TPoint value) { fState.ViewportOrg = value; }

    void LPtoDP(TPoint* points, int count) const;
    void DPtoLP(TPoint* points, int count) const;
    TPoint LPtoDP(TPoint p) const;
    TPoint DPtoLP(TPoint p) const;
    // Both corners converted, then ordered so that Left <= Right and Top <= Bottom.
    TRect LPtoDP(const TRect& r) const;
    TRect DPtoLP(const TRect& r) const;

    // Saves the drawing state (pen, brush, font, modes, text alignment and flags, mapping, clip) and
    // answers its level, 1 for the first save. RestoreDC(n) with n > 0 returns to the state saved at
    // level n, dropping the later saves; n < 0 goes back -n saves. False when there is no such save.
    int SaveDC();
    bool RestoreDC(int level);

    // Shapes, in logical coordinates, filled with the brush and outlined with the pen.
    virtual void Rectangle(const TRect& r) = 0;
    virtual void Ellipse(const TRect& r) = 0;
    // Corners rounded by an ellipse of cornerWidth x cornerHeight.
    virtual void RoundRect(const TRect& r, int cornerWidth, int cornerHeight) = 0;
    // Closed and filled by the alternate rule.
    virtual void Polygon(const TPoint* points, int count) = 0;
    virtual void Polyline(const TPoint* points, int count) = 0;
    // The brush only, copied whatever the pen and its mode; the brush style clear fills nothing.
    virtual void FillRect(const TRect& r) = 0;
    // One device pixel at the mapped point, whatever the pen mode.
    virtual void SetPixel(TPoint p, TColor color) = 0;
    // SetPixel for many points at once (a grid of dots, say).
    virtual void SetPixels(const TPoint* points, int count, TColor color);
    void Polygon(const TPoints& points) { Polygon(points.data(), static_cast<int>(points.size())); }
    void Polyline(const TPoints& points) { Polyline(points.data(), static_cast<int>(points.size())); }

    // Text in a rectangle with the font (Font().Orientation is not applied here). Answers the height
    // of the text block. With tfCalcRect nothing is drawn: r.Right and r.Bottom become r.Left plus
    // the widest line and r.Top plus the block height. With tfEndEllipsis | tfModifyString the
    // shortened text replaces `text`.
    virtual int DrawText(std::u16string& text, TRect& r, TTextFormats flags) = 0;
    int DrawText(std::u16string_view text, TRect& r, TTextFormats flags);
    // One line at a point placed by TextAlign(), turned by Font().Orientation about that point;
    // TextFlags() gives opaque cells and right-to-left reading.
    virtual void TextOut(TPoint p, std::u16string_view text) = 0;

    // Clipping. ClipBox is the bounding box of the area that can be drawn on, in logical
    // coordinates. SelectClipRegion takes a region in device coordinates (copied; nullptr removes the
    // clip); IntersectClipRect narrows the clip by a logical rectangle. RectVisible answers whether any
    // pixel of the logical rectangle can be drawn.
    virtual TRect ClipBox() const = 0;
    virtual void SelectClipRegion(const TRegion* region) = 0;
    virtual void IntersectClipRect(const TRect& r) = 0;
    virtual bool RectVisible(const TRect& r) const = 0;

    // Pictures: stretched into the logical rectangle, or at their own size in logical units with the
    // top-left corner at the logical point. Bitmaps combine with the surface by CopyMode(); a
    // transparent bitmap leaves its transparent pixels undrawn. A metafile replays its recording,
    // always inside this canvas's clip (on a clipped canvas through a transparent layer, where the
    // inverting pen modes of the recording have nothing below them to invert).
    virtual void StretchDraw(const TRect& r, const TGraphic& graphic) = 0;
    virtual void Draw(TPoint p, const TGraphic& graphic) = 0;

    // True on a canvas created by CreateMetafileCanvas.
    virtual bool IsRecordingMetafile() const = 0;

protected:
    // Derived canvases save and restore their own part of the state (the clip) with these.
    virtual void PushDeviceState() {}
    virtual void PopDeviceState() {}

    struct TState
    {
        TPen Pen;
        TBrush Brush;
        TFont Font;
        TCopyMode CopyMode = TCopyMode::cmSrcCopy;
        TTextOutFlags TextFlags;
        TTextAlign TextAlign;
        TBkMode BkMode = TBkMode::bkOpaque;
        TSize WindowExt{1, 1};
        TSize ViewportExt{1, 1};
        TPoint ViewportOrg;
    };
    // Device pixels of a logical pen width (see the conventions above).
    int DevicePenWidth(int logicalWidth) const;

    TState fState;

private:
    std::vector<TState> fSaved;
};

// A canvas for measuring text: no surface worth drawing on (drawing on it is harmless).
std::unique_ptr<TCanvas> CreateMemoryCanvas();
// A canvas drawing on the bitmap, which must outlive it and keep its size while it lives.
std::unique_ptr<TCanvas> CreateBitmapCanvas(TBitmap& bitmap);
// A canvas recording into the metafile, whose frame becomes width x height. The recording replaces
// the metafile's content when the canvas is destroyed.
std::unique_ptr<TCanvas> CreateMetafileCanvas(TMetafile& metafile, int width, int height);

// The size of the primary screen in pixels (a fixed 1920 x 1080 when there is none).
TSize ScreenSize();

// Keeps a canvas's font, pen, brush, copy mode and text flags, so that a painter can change them
// freely and have them put back.
class TCanvasRecall
{
public:
    // Stores the state of the reference (when there is one).
    explicit TCanvasRecall(TCanvas* reference);
    // Puts the stored state back into the reference.
    ~TCanvasRecall();
    TCanvasRecall(const TCanvasRecall&) = delete;
    TCanvasRecall& operator=(const TCanvasRecall&) = delete;

    TCanvas* Reference() const { return fReference; }
    // Retrieves into the old reference, then stores from the new one (either may be nullptr).
    void SetReference(TCanvas* value);

    // Copies the state from the reference, and back into it.
    void Store();
    void Retrieve();

private:
    TCanvas* fReference = nullptr;
    TFont fFont;
    TPen fPen;
    TBrush fBrush;
    TCopyMode fCopyMode = TCopyMode::cmSrcCopy;
    TTextOutFlags fTextFlags;
};
