// SPDX-License-Identifier: Apache-2.0
// TGraphLink: what a link draws and how much room it takes: the line with its end marks, the
// caption laid along one segment, the selection markers and the drag outline.
#include <algorithm>
#include <cmath>

#include "diagram/finally.h"
#include "diagram/geometry.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "platform/arith.h"
#include "platform/canvas.h"

namespace {

// In 64 bits: a far point grown by a wide pen stays in range (see SaturateExtent).
void Grow(TRect& r, int64_t by)
{
    r = TRect(SaturateExtent(r.Left - by), SaturateExtent(r.Top - by), SaturateExtent(r.Right + by),
              SaturateExtent(r.Bottom + by));
}

// The caption without leading and trailing blanks and control characters.
std::u16string Trimmed(const std::u16string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ')
        ++b;
    while (e > b && s[e - 1] <= u' ')
        --e;
    return s.substr(b, e - b);
}

// A caption's measured extent beyond this is clipped: the corners of the text, turned about its
// centre (within SaturateExtent's range), must not leave the 32-bit range.
constexpr int32_t kMaxCaptionExtent = 1 << 29;

// Captions never stand upside down: a segment running leftwards turns them by half a turn less.
double UprightAngle(double angle)
{
    return std::fabs(angle) <= Pi / 2 ? angle : angle - Pi;
}

} // namespace

double TGraphLink::StartAngle() const
{
    return DirectionAngle(fPoints[1], fPoints[0]);
}

double TGraphLink::EndAngle() const
{
    const size_t n = fPoints.size();
    return DirectionAngle(fPoints[n - 2], fPoints[n - 1]);
}

// --- End marks -------------------------------------------------------------------------------------

int TGraphLink::EndMarkSize(TLinkBeginEndStyle style, int size) const
{
    const int64_t w = Pen().Width();
    switch (style) {
    case TLinkBeginEndStyle::lsArrow:
    case TLinkBeginEndStyle::lsArrowSimple:
        return SaturateExtent((size + w) * 2);
    case TLinkBeginEndStyle::lsCircle:
    case TLinkBeginEndStyle::lsDiamond:
        return SaturateExtent((size + w + 1) / 2);
    case TLinkBeginEndStyle::lsNone:
        break;
    }
    return 0;
}

TRect TGraphLink::EndMarkBounds(TPoint pt, TLinkBeginEndStyle style, int size, double angle) const
{
    const int s = EndMarkSize(style, size);
    auto back = [&](double a, double d) { return PointBackAlong(a, pt, d); };
    TRect r;
    switch (style) {
    case TLinkBeginEndStyle::lsArrow: {
        const TPoint q[3] = {pt, back(angle + Pi / 9, s), back(angle - Pi / 9, s)};
        r = PointsBounds(q, 2);
        break;
    }
    case TLinkBeginEndStyle::lsArrowSimple: {
        const TPoint q[3] = {back(angle + Pi / 6, s), pt, back(angle - Pi / 6, s)};
        r = PointsBounds(q, 2);
        break;
    }
    case TLinkBeginEndStyle::lsCircle:
    case TLinkBeginEndStyle::lsDiamond:
        r = SquareAround(pt, s);
        break;
    case TLinkBeginEndStyle::lsNone:
        r = SquareAround(pt, 1);
        break;
    }
    if (Pen().Style() != TPenStyle::psInsideFrame)
        Grow(r, Pen().Width() / 2 + 1);
    return r;
}

TPoint TGraphLink::DrawEndMark(TCanvas& canvas, TPoint pt, int size, TLinkBeginEndStyle style, double angle)
{
    const int s = EndMarkSize(style, size);
    auto back = [&](double a, double d) { return PointBackAlong(a, pt, d); };
    switch (style) {
    case TLinkBeginEndStyle::lsArrow: {
        // Barbs at 20 degrees, the notch at six tenths of the head's length.
        const TPoint notch = back(angle, RoundHalfEven(s * 6.0 / 10.0));
        const TPoint head[4] = {pt, back(angle + Pi / 9, s), notch, back(angle - Pi / 9, s)};
        canvas.Polygon(head, 4);
        return notch;
    }
    case TLinkBeginEndStyle::lsArrowSimple: {
        const TPoint barbs[3] = {back(angle + Pi / 6, s), pt, back(angle - Pi / 6, s)};
        canvas.Polyline(barbs, 3);
        return pt;
    }
    case TLinkBeginEndStyle::lsCircle:
        canvas.Ellipse(SquareAround(pt, s));
        return back(angle, s);
    case TLinkBeginEndStyle::lsDiamond: {
        const TPoint diamond[4] = {back(angle, s), back(angle + Pi / 2, s), back(angle, -s),
                                   back(angle - Pi / 2, s)};
        canvas.Polygon(diamond, 4);
        return diamond[0];
    }
    case TLinkBeginEndStyle::lsNone:
        break;
    }
    return pt;
}

// --- The line --------------------------------------------------------------------------------------

void TGraphLink::DrawBody(TCanvas& canvas)
{
    const int n = PointCount();
    if (n == 0)
        return;
    if (n == 1) {
        // A lone point shows as a filled dot as wide as the pen.
        TRect r = SquareAround(fPoints[0], Pen().Width() / 2);
        while (!r.IsEmpty()) {
            canvas.Ellipse(r);
            Grow(r, -1);
        }
        return;
    }
    const TPoint* line = fPoints.data();
    TPoints shortened;
    if (fBeginStyle != TLinkBeginEndStyle::lsNone || fEndStyle != TLinkBeginEndStyle::lsNone) {
        // Marks first, in a solid pen; the line then stops where the mark begins, so that a wide pen
        // does not poke through the tip.
        const TPenStyle oldStyle = canvas.Pen().Style();
        canvas.Pen().SetStyle(TPenStyle::psSolid);
        TFinally restore([&] { canvas.Pen().SetStyle(oldStyle); });
        shortened = fPoints;
        if (fBeginStyle != TLinkBeginEndStyle::lsNone)
            shortened[0] = DrawEndMark(canvas, fPoints[0], fBeginSize, fBeginStyle, StartAngle());
        if (fEndStyle != TLinkBeginEndStyle::lsNone)
            shortened[n - 1] = DrawEndMark(canvas, fPoints[n - 1], fEndSize, fEndStyle, EndAngle());
        line = shortened.data();
    }
    const TBrushStyle oldBrush = canvas.Brush().Style();
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    TFinally restore([&] { canvas.Brush().SetStyle(oldBrush); });
    canvas.Polyline(line, n);
}

void TGraphLink::DrawMarkers(TCanvas& canvas)
{
    const int n = PointCount();
    if (n == 0)
        return;
    const bool locked = Owner()->LockLinks();
    DrawMarker(canvas, fPoints[0], !locked && !fLinkOptions.Has(TGraphLinkOption::gloFixedStartPoint));
    const bool breaksEnabled = !locked && !fLinkOptions.Has(TGraphLinkOption::gloFixedBreakPoints);
    for (int i = 1; i < n - 1; ++i)
        DrawMarker(canvas, fPoints[i], breaksEnabled);
    DrawMarker(canvas, fPoints[n - 1], !locked && !fLinkOptions.Has(TGraphLinkOption::gloFixedEndPoint));
}

void TGraphLink::DrawOutline(TCanvas& canvas)
{
    const int n = PointCount();
    if (n >= 2) {
        if (fMovingPoint >= 0 && fMovingPoint < n) {
            // Only the two segments at the point being moved.
            const int from = std::max(fMovingPoint - 1, 0);
            const int to = std::min(fMovingPoint + 1, n - 1);
            canvas.Polyline(fPoints.data() + from, to - from + 1);
        } else {
            canvas.Polyline(fPoints);
        }
    } else if (n == 1) {
        canvas.Ellipse(SquareAround(fPoints[0], canvas.Pen().Width()));
    }
}

// --- The caption -----------------------------------------------------------------------------------

std::optional<TRegion> TGraphLink::BuildCaptionRegion()
{
    fTextToShow.clear();
    const int n = PointCount();
    if (Text().empty() || n < 2)
        return std::nullopt;
    fTextLine = fTextPosition;
    if (fTextLine < 0 || fTextLine > n - 2)
        fTextLine = LongestSegment();
    if (fTextLine < 0)
        return std::nullopt;
    // The end mark on the caption's segment takes room; on a one-segment link only the start mark.
    int margin = 0;
    if (fTextLine == 0)
        margin = EndMarkSize(fBeginStyle, fBeginSize);
    else if (fTextLine == n - 2)
        margin = EndMarkSize(fEndStyle, fEndSize);
    const TPoint p = fPoints[fTextLine], q = fPoints[fTextLine + 1];
    // In 64 bits from here on: spacing, pen and the measured text all push the caption outwards.
    fTextCenter = {SaturateExtent((int64_t{p.X} + q.X) / 2), SaturateExtent((int64_t{p.Y} + q.Y) / 2)};
    fTextAngle = DirectionAngle(p, q);
    const int64_t w = Pen().Width();
    const int64_t width = static_cast<int64_t>(std::trunc(PointDistance(p, q))) - (w + margin);
    if (width <= 0)
        return std::nullopt;

    std::u16string s = Trimmed(Text());
    TCanvas& measurer = Owner()->MeasuringCanvas();
    measurer.Font().Assign(Font());
    TRect r(0, 0, SaturateExtent(width), 0);
    TTextFormats flags{TTextFormat::tfCalcRect, TTextFormat::tfNoPrefix, TTextFormat::tfEditControl,
                       TTextFormat::tfEndEllipsis, TTextFormat::tfModifyString};
    if (Owner()->ReadsRightToLeft())
        flags += TTextFormat::tfRtlReading;
    measurer.DrawText(s, r, flags);
    if (const size_t nul = s.find(u'\0'); nul != std::u16string::npos)
        s.resize(nul);
    fTextToShow = s;

    // Off the line by the spacing and half the pen: above any segment that is not vertical, right of
    // one running down and left of one running up; then half the mark margin back toward p.
    const int32_t d = SaturateExtent(fTextSpacing + (w + 1) / 2);
    if (-Pi / 2 <= fTextAngle && fTextAngle <= Pi / 2)
        fTextCenter = PointBackAlong(fTextAngle - Pi / 2, fTextCenter, -d);
    else
        fTextCenter = PointBackAlong(fTextAngle - Pi / 2, fTextCenter, d);
    fTextCenter = PointBackAlong(fTextAngle, fTextCenter, margin / 2);
    fTextCenter = {SaturateExtent(fTextCenter.X), SaturateExtent(fTextCenter.Y)};
    r.Right = std::min(r.Right, r.Left + kMaxCaptionExtent);
    r.Bottom = std::min(r.Bottom, r.Top + kMaxCaptionExtent);

    const int dx = fTextCenter.X - r.Right / 2, dy = fTextCenter.Y - r.Bottom;
    TPoint corners[4] = {{r.Left + dx, r.Top + dy},
                         {r.Right + dx, r.Top + dy},
                         {r.Right + dx, r.Bottom + dy},
                         {r.Left + dx, r.Bottom + dy}};
    RotatePointsAbout(corners, 3, fTextCenter, UprightAngle(fTextAngle));
    for (TPoint& corner : corners)
        corner = {SaturateExtent(corner.X), SaturateExtent(corner.Y)};
    TRegion region = TRegion::FromPolygon(corners, 4, TPolyFillMode::pfAlternate);
    // A caption of blanks only measures nothing: no area to show, hit or make room for.
    if (region.IsEmpty())
        return std::nullopt;
    return region;
}

void TGraphLink::PlaceText(bool recalc, int dX, int dY)
{
    if (recalc) {
        fTextRegion = BuildCaptionRegion();
    } else if (fTextRegion) {
        // A pure move shifts the caption without laying it out again.
        fTextRegion->Offset(dX, dY);
        fTextCenter.X += dX;
        fTextCenter.Y += dY;
    }
}

void TGraphLink::DrawCaption(TCanvas& canvas)
{
    if (!fTextRegion)
        return;
    TFont& font = canvas.Font();
    const int oldOrientation = font.Orientation();
    const TFontQuality oldQuality = font.Quality();
    const TBkMode oldBk = canvas.BkMode();
    const TTextAlign oldAlign = canvas.TextAlign();
    const TTextOutFlags oldFlags = canvas.TextFlags();
    TFinally restore([&] {
        canvas.SetTextFlags(oldFlags);
        canvas.SetTextAlign(oldAlign);
        canvas.SetBkMode(oldBk);
        font.SetQuality(oldQuality);
        font.SetOrientation(oldOrientation);
    });
    // Screen angles turn clockwise, font orientations counter-clockwise: hence the sign.
    font.SetOrientation(RoundHalfEven(-1800.0 * UprightAngle(fTextAngle) / Pi));
    font.SetQuality(TFontQuality::fqProof);
    canvas.SetBkMode(TBkMode::bkTransparent);
    canvas.SetTextAlign(TTextAlign{THorzTextAlign::htaCenter, TVertTextAlign::vtaBottom});
    TTextOutFlags flags = oldFlags;
    if (Owner()->ReadsRightToLeft())
        flags += TTextOutFlag::etoRtlReading;
    else
        flags -= TTextOutFlag::etoRtlReading;
    canvas.SetTextFlags(flags);
    canvas.TextOut(fTextCenter, fTextToShow);
}

TRect TGraphLink::ComputeVisualRect()
{
    TRect r = BoundsRect();
    Grow(r, Pen().Width() / 2 + 1);
    if (PointCount() >= 2) {
        if (fBeginStyle != TLinkBeginEndStyle::lsNone)
            ExtendRect(r, EndMarkBounds(fPoints[0], fBeginStyle, fBeginSize, StartAngle()));
        if (fEndStyle != TLinkBeginEndStyle::lsNone)
            ExtendRect(r, EndMarkBounds(fPoints[PointCount() - 1], fEndStyle, fEndSize, EndAngle()));
    }
    if (fTextRegion && Options().Has(TGraphObjectOption::goShowCaption))
        ExtendRect(r, fTextRegion->BoundingBox());
    return r;
}
