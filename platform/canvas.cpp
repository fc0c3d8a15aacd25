// SPDX-License-Identifier: Apache-2.0
#include "platform/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// value * num / den rounded half away from zero, kept inside 32 bits.
int32_t Scale(int64_t value, int32_t num, int32_t den)
{
    // A zero extent is read as 1, so a mapping whose extents were never set neither divides by
    // zero nor collapses every coordinate to 0; for example, Scale(7, 0, 0) gives 7.
    if (den == 0)
        den = 1;
    if (num == 0)
        num = 1;
    const int64_t p = value * num;
    // Rounds half away from zero, as MulDiv does: for value 5, num 1, den 2, q = (5 + 1) / 2 = 3,
    // and value -5 gives -3.
    const int64_t q = (std::llabs(p) + std::llabs(int64_t{den}) / 2) / std::llabs(int64_t{den});
    const int64_t r = ((p < 0) != (den < 0)) ? -q : q;
    // Unlike MulDiv, an overflowing result is clamped to the 32-bit range rather than turned into
    // -1.
    return static_cast<int32_t>(
        std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TRect Ordered(TPoint a, TPoint b)
{
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

} // namespace

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

TPoint TCanvas::LPtoDP(TPoint p) const
{
    const auto& s = fState;
    // Scales by viewport over window extent and then adds the viewport origin, with the sum taken
    // in 64 bits and clamped; with extents 2 and 1 and an origin at 10, x = 3 maps to 16.
    return {Clamp32(int64_t{Scale(p.X, s.ViewportExt.cx, s.WindowExt.cx)} + s.ViewportOrg.X),
            Clamp32(int64_t{Scale(p.Y, s.ViewportExt.cy, s.WindowExt.cy)} + s.ViewportOrg.Y)};
}

TPoint TCanvas::DPtoLP(TPoint p) const
{
    const auto& s = fState;
    // The inverse subtracts the origin before scaling by window over viewport, so 16 maps back to
    // (16 - 10) * 1 / 2 = 3.
    return {Scale(int64_t{p.X} - s.ViewportOrg.X, s.WindowExt.cx, s.ViewportExt.cx),
            Scale(int64_t{p.Y} - s.ViewportOrg.Y, s.WindowExt.cy, s.ViewportExt.cy)};
}

void TCanvas::LPtoDP(TPoint* points, int count) const
{
    for (int i = 0; i < count; ++i)
        points[i] = LPtoDP(points[i]);
}

void TCanvas::DPtoLP(TPoint* points, int count) const
{
    for (int i = 0; i < count; ++i)
        points[i] = DPtoLP(points[i]);
}

TRect TCanvas::LPtoDP(const TRect& r) const
{
    // Reorders the corners, so the rectangle stays normalized when a negative extent flips an
    // axis.
    return Ordered(LPtoDP(r.TopLeft()), LPtoDP(r.BottomRight()));
}

TRect TCanvas::DPtoLP(const TRect& r) const
{
    return Ordered(DPtoLP(r.TopLeft()), DPtoLP(r.BottomRight()));
}

int TCanvas::DevicePenWidth(int logicalWidth) const
{
    if (logicalWidth <= 0)
        return 1;
    // Only the horizontal ratio is used, and the width is made positive and at least 1 pixel.
    return std::max(1, std::abs(Scale(logicalWidth, fState.ViewportExt.cx, fState.WindowExt.cx)));
}

int TCanvas::SaveDC()
{
    // The first save returns level 1; RestoreDC takes that level, or a negative count back from
    // the top.
    fSaved.push_back(fState);
    PushDeviceState();
    return static_cast<int>(fSaved.size());
}

bool TCanvas::RestoreDC(int level)
{
    const int depth = static_cast<int>(fSaved.size());
    // With depth 3, level -1 gives target 3 and pops one state, while level 1 pops all three.
    const int target = level > 0 ? level : depth + level + 1; // the save level to return to
    if (level == 0 || target < 1 || target > depth)
        return false;
    while (static_cast<int>(fSaved.size()) >= target) {
        // Assign through the members so that pens, brushes and fonts keep their (absent) handlers.
        const TState& s = fSaved.back();
        fState.Pen.Assign(s.Pen);
        fState.Brush.Assign(s.Brush);
        fState.Font.Assign(s.Font);
        fState.CopyMode = s.CopyMode;
        fState.TextFlags = s.TextFlags;
        fState.TextAlign = s.TextAlign;
        fState.BkMode = s.BkMode;
        fState.WindowExt = s.WindowExt;
        fState.ViewportExt = s.ViewportExt;
        fState.ViewportOrg = s.ViewportOrg;
        fSaved.pop_back();
        // Each pop is paired with the PushDeviceState of the matching save.
        PopDeviceState();
    }
    return true;
}

void TCanvas::SetPixels(const TPoint* points, int count, TColor color)
{
    for (int i = 0; i < count; ++i)
        SetPixel(points[i], color);
}

int TCanvas::DrawText(std::u16string_view text, TRect& r, TTextFormats flags)
{
    std::u16string copy(text);
    // The modify-string flag is taken out, so the overload writes nothing back through the
    // temporary copy.
    return DrawText(copy, r, flags - TTextFormat::tfModifyString);
}

TCanvasRecall::TCanvasRecall(TCanvas* reference) : fReference(reference)
{
    // The canvas's font, pen, brush, copy mode and text flags are captured now and written back by
    // the destructor.
    Store();
}

TCanvasRecall::~TCanvasRecall()
{
    Retrieve();
}

void TCanvasRecall::SetReference(TCanvas* value)
{
    // The old canvas gets its settings back before the new one is captured.
    Retrieve();
    fReference = value;
    Store();
}

void TCanvasRecall::Store()
{
    // With a null reference both Store and Retrieve do nothing.
    if (!fReference)
        return;
    fFont.Assign(fReference->Font());
    fPen.Assign(fReference->Pen());
    fBrush.Assign(fReference->Brush());
    fCopyMode = fReference->CopyMode();
    fTextFlags = fReference->TextFlags();
}

void TCanvasRecall::Retrieve()
{
    if (!fReference)
        return;
    fReference->Font().Assign(fFont);
    fReference->Pen().Assign(fPen);
    fReference->Brush().Assign(fBrush);
    fReference->SetCopyMode(fCopyMode);
    fReference->SetTextFlags(fTextFlags);
}
