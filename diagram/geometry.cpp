// SPDX-License-Identifier: Apache-2.0
#include "diagram/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

constexpr double HalfPi = Pi / 2;

// A line is vertical only when its angle is exactly +-Pi/2, the values DirectionAngle gives.
bool IsVertical(double Angle)
{
    return std::fabs(Angle) == HalfPi;
}

int HighOf(const TPoints& Pts)
{
    return static_cast<int>(Pts.size()) - 1;
}

TPoint Midpoint(TPoint A, TPoint B)
{
    return {(A.X + B.X) / 2, (A.Y + B.Y) / 2};
}

} // namespace

int32_t RoundHalfEven(double X)
{
    const double r = std::nearbyint(X);
    if (std::isnan(r))
        return 0;
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

bool ValueBetween(int V, int A, int B)
{
    return std::min(A, B) <= V && V <= std::max(A, B);
}

bool PointsEqual(const TPoint& P1, const TPoint& P2)
{
    return P1.X == P2.X && P1.Y == P2.Y;
}

void TranslatePoints(TPoint* Pts, int High, int dX, int dY)
{
    for (int i = 0; i <= High; ++i) {
        Pts[i].X += dX;
        Pts[i].Y += dY;
    }
}

void TranslatePoints(TPoints& Pts, int dX, int dY)
{
    TranslatePoints(Pts.data(), HighOf(Pts), dX, dY);
}

void SpreadPoints(TPoint* Pts, int High, int dX, int dY, TPoint Ref)
{
    auto spread = [](int32_t& v, int32_t ref, int d) {
        if (v < ref)
            v -= d;
        else if (v > ref)
            v += d;
    };
    for (int i = 0; i <= High; ++i) {
        spread(Pts[i].X, Ref.X, dX);
        spread(Pts[i].Y, Ref.Y, dY);
    }
}

void SpreadPoints(TPoints& Pts, int dX, int dY, TPoint Ref)
{
    SpreadPoints(Pts.data(), HighOf(Pts), dX, dY, Ref);
}

TPoint MeanPoint(const TPoint* Pts, int High)
{
    int32_t sx = 0, sy = 0;
    for (int i = 0; i <= High; ++i) {
        sx += Pts[i].X;
        sy += Pts[i].Y;
    }
    return {sx / (High + 1), sy / (High + 1)};
}

TPoint MeanPoint(const TPoints& Pts)
{
    return MeanPoint(Pts.data(), HighOf(Pts));
}

TRect PointsBounds(const TPoint* Pts, int High)
{
    TRect r = NoAreaRect;
    for (int i = 0; i <= High; ++i) {
        r.Left = std::min(r.Left, Pts[i].X);
        r.Top = std::min(r.Top, Pts[i].Y);
        r.Right = std::max(r.Right, Pts[i].X);
        r.Bottom = std::max(r.Bottom, Pts[i].Y);
    }
    return r;
}

TRect PointsBounds(const TPoints& Pts)
{
    return PointsBounds(Pts.data(), HighOf(Pts));
}

int ClosestPointIndex(const TPoint* Pts, int High, TPoint Pt, TPoint& Nearest)
{
    double best = 1.7E308;
    int index = -1;
    for (int i = 0; i <= High; ++i) {
        const double d = PointDistance(Pts[i], Pt);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    if (index >= 0)
        Nearest = Pts[index];
    return index;
}

int ClosestPointIndex(const TPoints& Pts, TPoint Pt, TPoint& Nearest)
{
    return ClosestPointIndex(Pts.data(), HighOf(Pts), Pt, Nearest);
}

TRect SquareAround(TPoint Pt, int S)
{
    return {Pt.X - S, Pt.Y - S, Pt.X + S, Pt.Y + S};
}

TRect RectFromCorners(TPoint P1, TPoint P2)
{
    return {std::min(P1.X, P2.X), std::min(P1.Y, P2.Y), std::max(P1.X, P2.X), std::max(P1.Y, P2.Y)};
}

TPoint RectMidpoint(const TRect& R)
{
    return Midpoint(R.TopLeft(), R.BottomRight());
}

void ExtendRect(TRect& R, const TRect& R2)
{
    R.Left = std::min(R.Left, R2.Left);
    R.Top = std::min(R.Top, R2.Top);
    R.Right = std::max(R.Right, R2.Right);
    R.Bottom = std::max(R.Bottom, R2.Bottom);
}

void ClipRectTo(TRect& R, const TRect& R2)
{
    R.Left = std::max(R.Left, R2.Left);
    R.Top = std::max(R.Top, R2.Top);
    R.Right = std::min(R.Right, R2.Right);
    R.Bottom = std::min(R.Bottom, R2.Bottom);
}

bool RectsTouch(const TRect& R1, const TRect& R2)
{
    return !(R1.Right < R2.Left || R2.Right < R1.Left || R1.Bottom < R2.Top || R2.Bottom < R1.Top);
}

double WrapAngle(double A)
{
    while (A > Pi)
        A -= 2 * Pi;
    while (A < -Pi)
        A += 2 * Pi;
    return A;
}

double PointDistance(TPoint P1, TPoint P2)
{
    const double dx = P2.X - P1.X;
    const double dy = P2.Y - P1.Y;
    return std::sqrt(dx * dx + dy * dy);
}

double DirectionAngle(TPoint P1, TPoint P2)
{
    if (P2.X != P1.X) {
        // Through single precision on purpose: the angles stored in documents were computed so.
        const float dx = static_cast<float>(P2.X - P1.X);
        const float dy = static_cast<float>(P2.Y - P1.Y);
        return std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    }
    if (P2.Y < P1.Y)
        return -HalfPi;
    if (P2.Y > P1.Y)
        return HalfPi;
    return 0;
}

double SegmentDistance(TPoint A, TPoint B, TPoint P)
{
    return PointDistance(P, ClosestPointOnSegment(A, B, P));
}

std::optional<TRegion> TransformRegion(const TRegion& Region, const TXForm& Transform)
{
    return Region.Transformed(Transform);
}

void RotatePointsAbout(TPoint* Pts, int High, TPoint Origin, double Angle)
{
    const double a = WrapAngle(Angle);
    const double s = std::sin(a);
    const double c = std::cos(a);
    for (int i = 0; i <= High; ++i) {
        const double dx = Pts[i].X - Origin.X;
        const double dy = Pts[i].Y - Origin.Y;
        Pts[i].X = RoundHalfEven(dx * c - dy * s) + Origin.X;
        Pts[i].Y = RoundHalfEven(dx * s + dy * c) + Origin.Y;
    }
}

void RotatePointsAbout(TPoints& Pts, TPoint Origin, double Angle)
{
    RotatePointsAbout(Pts.data(), HighOf(Pts), Origin, Angle);
}

void ScalePointsAbout(TPoint* Pts, int High, TPoint Origin, double Factor)
{
    for (int i = 0; i <= High; ++i) {
        const double a = DirectionAngle(Pts[i], Origin);
        const double d = PointDistance(Pts[i], Origin);
        Pts[i] = PointBackAlong(a, Origin, d * Factor);
    }
}

void ScalePointsAbout(TPoints& Pts, TPoint Origin, double Factor)
{
    ScalePointsAbout(Pts.data(), HighOf(Pts), Origin, Factor);
}

TPoint PointBackAlong(double Angle, TPoint From, double Distance)
{
    const double a = WrapAngle(Angle);
    if (IsVertical(a)) {
        const int32_t d = RoundHalfEven(Distance);
        return {From.X, a > 0 ? From.Y - d : From.Y + d};
    }
    // Along the line's slope rather than with sin/cos: the pixels links land on were found this way.
    const double t = std::tan(Angle);
    const double k = Distance / std::sqrt(t * t + 1);
    const double xf = std::fabs(a) < HalfPi ? From.X - k : From.X + k;
    const double yf = t * (xf - From.X) + From.Y;
    return {RoundHalfEven(xf), RoundHalfEven(yf)};
}

TPoint ClosestPointOnSegment(TPoint A, TPoint B, TPoint P)
{
    TPoint lo = A, hi = B;
    TPoint m = Midpoint(lo, hi);
    // Each round shrinks the segment in at least one coordinate, so this ends after about
    // log2(length) rounds. A tie keeps the upper half.
    while (m != lo && m != hi) {
        const double d1 = PointDistance(P, Midpoint(lo, m));
        const double d2 = PointDistance(P, Midpoint(m, hi));
        if (d1 < d2)
            hi = m;
        else
            lo = m;
        m = Midpoint(lo, hi);
    }
    return m;
}

bool CrossLines(TPoint P1, double Angle1, TPoint P2, double Angle2, TPoint& Crossing)
{
    const bool v1 = IsVertical(Angle1);
    const bool v2 = IsVertical(Angle2);
    if (v1 && v2)
        return false;
    if (v1) {
        const double t2 = std::tan(Angle2);
        const double c2 = P2.Y - P2.X * t2;
        Crossing = {P1.X, RoundHalfEven(P1.X * t2 + c2)};
        return true;
    }
    if (v2) {
        const double t1 = std::tan(Angle1);
        const double c1 = P1.Y - P1.X * t1;
        Crossing = {P2.X, RoundHalfEven(P2.X * t1 + c1)};
        return true;
    }
    const double t1 = std::tan(Angle1);
    const double t2 = std::tan(Angle2);
    if (t1 == t2)
        return false;
    const double c1 = P1.Y - P1.X * t1;
    const double c2 = P2.Y - P2.X * t2;
    Crossing = {RoundHalfEven((c1 - c2) / (t2 - t1)), RoundHalfEven((t2 * c1 - t1 * c2) / (t2 - t1))};
    return true;
}

namespace {

// The line against the segments Pts[i]..Pts[i + 1] for i in 0..Last, the index after High being 0.
void LineCrossingsSides(TPoint LinePt, const TPoint* Pts, int High, int Last, double Angle,
                        TPoints& Crossings)
{
    Crossings.clear();
    for (int i = 0; i <= Last; ++i) {
        const TPoint& a = Pts[i];
        const TPoint& b = Pts[(i + 1) % (High + 1)];
        TPoint x;
        if (CrossLines(LinePt, Angle, a, DirectionAngle(a, b), x) && ValueBetween(x.X, a.X, b.X) &&
            ValueBetween(x.Y, a.Y, b.Y))
            Crossings.push_back(x);
    }
}

} // namespace

void LineCrossingsPolygon(TPoint LinePt, const TPoint* Pts, int High, double Angle, TPoints& Crossings)
{
    LineCrossingsSides(LinePt, Pts, High, High, Angle, Crossings);
}

void LineCrossingsPolygon(TPoint LinePt, const TPoints& Pts, double Angle, TPoints& Crossings)
{
    LineCrossingsPolygon(LinePt, Pts.data(), HighOf(Pts), Angle, Crossings);
}

void LineCrossingsPolyline(TPoint LinePt, const TPoint* Pts, int High, double Angle, TPoints& Crossings)
{
    LineCrossingsSides(LinePt, Pts, High, High - 1, Angle, Crossings);
}

void LineCrossingsPolyline(TPoint LinePt, const TPoints& Pts, double Angle, TPoints& Crossings)
{
    LineCrossingsPolyline(LinePt, Pts.data(), HighOf(Pts), Angle, Crossings);
}

void LineCrossingsRect(TPoint LinePt, const TRect& Rect, double Angle, TPoints& Crossings)
{
    const TPoint corners[4] = {
        {Rect.Left, Rect.Top}, {Rect.Right, Rect.Top}, {Rect.Right, Rect.Bottom}, {Rect.Left, Rect.Bottom}};
    LineCrossingsPolygon(LinePt, corners, 3, Angle, Crossings);
}

void LineCrossingsEllipse(TPoint LinePt, const TRect& Bounds, double Angle, TPoints& Crossings)
{
    Crossings.clear();
    if (Bounds.IsEmpty())
        return;
    const double cx = (Bounds.Left + Bounds.Right) / 2.0;
    const double cy = (Bounds.Top + Bounds.Bottom) / 2.0;
    const double ha = (Bounds.Right - Bounds.Left) / 2.0;
    const double hb = (Bounds.Bottom - Bounds.Top) / 2.0;
    const double A = ha * ha;
    const double B = hb * hb;
    if (IsVertical(Angle)) {
        const double dx = LinePt.X - cx;
        const double q = 1 - dx * dx / A;
        if (q < 0)
            return;
        if (q == 0) {
            Crossings.push_back({LinePt.X, RoundHalfEven(cy)});
            return;
        }
        const double s = std::sqrt(B) * std::sqrt(q);
        Crossings.push_back({LinePt.X, RoundHalfEven(cy - s)});
        Crossings.push_back({LinePt.X, RoundHalfEven(cy + s)});
        return;
    }
    // The line y = m*x + h put into the ellipse's equation gives f*x^2 + 2*g*x + const = 0.
    const double m = std::tan(Angle);
    const double h = LinePt.Y - LinePt.X * m;
    const double f = m * m * A + B;
    const double g = A * m * (h - cy) - B * cx;
    const double D = g * g - (cx * cx * B + (h - cy) * (h - cy) * A - A * B) * f;
    if (D < 0 || f == 0)
        return;
    auto add = [&](double x) {
        const double y = m * x + h;
        Crossings.push_back({RoundHalfEven(x), RoundHalfEven(y)});
    };
    if (D == 0) {
        add(-g / f);
        return;
    }
    const double root = std::sqrt(D);
    add((-g - root) / f);
    add((-g + root) / f);
}

void LineCrossingsRoundRect(TPoint LinePt, const TRect& Bounds, int CornerWidth, int CornerHeight,
                            double Angle, TPoints& Crossings)
{
    LineCrossingsRect(LinePt, Bounds, Angle, Crossings);
    if (Crossings.empty())
        return;
    const int w = Bounds.Right - Bounds.Left;
    const int h = Bounds.Bottom - Bounds.Top;
    const TPoint mid = RectMidpoint(Bounds);
    TPoints k;
    for (TPoint& c : Crossings) {
        const int dx = c.X - mid.X;
        const int dy = c.Y - mid.Y;
        if (!(w / 2 - std::abs(dx) < CornerWidth / 2 && h / 2 - std::abs(dy) < CornerHeight / 2))
            continue;
        TRect e(Bounds.Left, Bounds.Top, Bounds.Left + CornerWidth, Bounds.Top + CornerHeight);
        if (dx > 0) {
            e.Left += w - CornerWidth;
            e.Right += w - CornerWidth;
        }
        if (dy > 0) {
            e.Top += h - CornerHeight;
            e.Bottom += h - CornerHeight;
        }
        LineCrossingsEllipse(LinePt, e, Angle, k);
        // With a single crossing (a tangent) or none the rectangle's crossing is as good as any.
        if (k.size() == 2)
            c = dx < 0 ? k[0] : k[1];
    }
}

namespace {

constexpr char16_t CR = 13;
constexpr char16_t LF = 10;
constexpr char16_t Tab = 9;
constexpr char16_t Space = u' ';

bool IsLineBreak(char16_t c)
{
    return c == CR || c == LF;
}

bool IsBreakChar(char16_t c)
{
    return std::u16string_view(u" !),-./:;>?\\]}").find(c) != std::u16string_view::npos;
}

// Steps over the line break at Pos: a CR LF or LF CR pair counts as one break, while a repeated CR or
// LF is a further one.
size_t SkipLineBreak(std::u16string_view S, size_t Pos)
{
    const char16_t first = S[Pos++];
    if (Pos < S.size() && IsLineBreak(S[Pos]) && S[Pos] != first)
        ++Pos;
    return Pos;
}

size_t SkipSpaces(std::u16string_view S, size_t Pos)
{
    while (Pos < S.size() && S[Pos] == Space)
        ++Pos;
    return Pos;
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

constexpr char16_t ZeroWidthJoiner = 0x200D;

// Combining accents and variation selectors draw on the character before them; the joiner ties the
// next character to it as well.
bool ExtendsPiece(char16_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           c == ZeroWidthJoiner;
}

size_t CodePointEnd(std::u16string_view S, size_t Pos)
{
    return Pos + 1 < S.size() && IsHighSurrogate(S[Pos]) && IsLowSurrogate(S[Pos + 1]) ? Pos + 2 : Pos + 1;
}

// One past the piece that starts at Pos: a character with the marks that belong to it, the unit that
// text is measured and cut in, so that no line ends inside a surrogate pair or before an accent. Line
// breaks, spaces and tabs are never joined to a piece before them.
size_t PieceEnd(std::u16string_view S, size_t Pos)
{
    size_t end = CodePointEnd(S, Pos);
    if (IsLineBreak(S[Pos]))
        return end;
    while (end < S.size() && ExtendsPiece(S[end])) {
        const bool joiner = S[end] == ZeroWidthJoiner;
        ++end;
        if (joiner && end < S.size() && !IsLineBreak(S[end]) && S[end] != Space && S[end] != Tab)
            end = CodePointEnd(S, end);
    }
    return end;
}

// Measures the pieces of one text, each distinct piece once. Kerning is off, so a run's advance is
// the sum of its pieces' (see TTextMeasurer): a line grows by one addition per piece instead of
// measuring everything before it again, which made long captions take minutes.
class TPieceMeasurer
{
public:
    explicit TPieceMeasurer(TTextMeasurer& Surface) : fSurface(Surface) {}

    // Piece must stay alive as long as this measurer: the cache keeps the view.
    int64_t Advance(std::u16string_view Piece)
    {
        const auto [it, inserted] = fAdvances.try_emplace(Piece);
        if (inserted)
            it->second = fSurface.TextAdvance(Piece);
        return it->second;
    }
    // Measured whole, once: a stretch ending in a tab.
    int64_t AdvanceOnce(std::u16string_view Run) { return fSurface.TextAdvance(Run); }

    int LineHeight()
    {
        if (!fLineHeight)
            fLineHeight = fSurface.TextExtent(u" ").cy;
        return *fLineHeight;
    }

private:
    TTextMeasurer& fSurface;
    std::unordered_map<std::u16string_view, int64_t> fAdvances;
    std::optional<int> fLineHeight;
};

// A width as TextExtent rounds the advance.
int64_t RoundedWidth(int64_t Advance)
{
    return (Advance + 32) >> 6;
}

// The advance of a run of Text from Start, grown piece by piece. Where a tab stops depends on all the
// run before it, so the stretch since the last tab is measured whole at each tab; stops are evenly
// spaced, so that stretch measures as from the run's start.
class TRunAdvance
{
public:
    TRunAdvance(TPieceMeasurer& Pieces, std::u16string_view Text, size_t Start)
        : fPieces(Pieces), fText(Text), fStretch(Start)
    {
    }

    // Adds the piece Text[Pos, Next) and answers the advance of the run through it.
    int64_t Add(size_t Pos, size_t Next)
    {
        if (fText[Pos] == Tab) {
            fAtStretch += fPieces.AdvanceOnce(fText.substr(fStretch, Next - fStretch));
            fStretch = Next;
            fInStretch = 0;
        } else {
            fInStretch += fPieces.Advance(fText.substr(Pos, Next - Pos));
        }
        return fAtStretch + fInStretch;
    }

private:
    TPieceMeasurer& fPieces;
    std::u16string_view fText;
    size_t fStretch;        // where the stretch since the last tab starts
    int64_t fAtStretch = 0; // the run's advance there
    int64_t fInStretch = 0; // the pieces' advances since
};

// The lines of WrapTextToWidth one at a time, so that fitting stops measuring at the first line that
// cannot show.
class TLineWrapper
{
public:
    TLineWrapper(TPieceMeasurer& Pieces, std::u16string_view Text, int MaxWidth)
        : fPieces(Pieces), fText(Text), fMaxWidth(MaxWidth), fPos(SkipSpaces(Text, 0))
    {
    }

    // The next line (without its line break), or false, outputs unchanged, once the text is used up.
    // EndsWithBreak: the text ends in a line break right after this line, which leaves a last, empty
    // line.
    bool Next(std::u16string_view& Line, bool& EndsWithBreak);

private:
    TPieceMeasurer& fPieces;
    std::u16string_view fText;
    int fMaxWidth;
    size_t fPos;
};

bool TLineWrapper::Next(std::u16string_view& Line, bool& EndsWithBreak)
{
    const std::u16string_view Text = fText;
    const size_t n = Text.size();
    if (fPos >= n)
        return false;
    const size_t lineStart = fPos;
    size_t c = lineStart;
    size_t lineEnd = 0; // one past the line's last character
    bool broke = false;
    TRunAdvance advance(fPieces, Text, lineStart);
    for (size_t next = c; c < n && !IsLineBreak(Text[c]); c = next) {
        next = PieceEnd(Text, c);
        const bool tooWide = RoundedWidth(advance.Add(c, next)) > fMaxWidth;
        // The first piece of a line is always taken, however wide.
        if (tooWide && c > lineStart) {
            broke = true;
            const size_t lastFit = c - 1;
            if (Text[c] == Space || Text[c] == Tab) {
                lineEnd = lastFit + 1;
            } else {
                lineEnd = c; // no break character: the word is cut before c
                for (size_t k = lastFit + 1; k-- > lineStart;) {
                    if (IsBreakChar(Text[k])) {
                        lineEnd = k + 1;
                        break;
                    }
                }
            }
            break;
        }
    }
    if (!broke)
        lineEnd = c;

    size_t trimmed = lineEnd;
    while (trimmed > lineStart && Text[trimmed - 1] == Space)
        --trimmed;
    Line = Text.substr(lineStart, trimmed - lineStart);

    EndsWithBreak = false;
    if (broke) {
        // After a break character, inside a cut word or at a tab the rest starts the next line.
        fPos = lineEnd;
    } else if (c < n) {
        fPos = SkipLineBreak(Text, c);
        EndsWithBreak = fPos == n;
    } else {
        fPos = n;
    }
    fPos = SkipSpaces(Text, fPos);
    return true;
}

} // namespace

std::u16string WrapTextToWidth(TTextMeasurer& Surface, std::u16string_view Text, int MaxWidth)
{
    TPieceMeasurer pieces(Surface);
    TLineWrapper wrapper(pieces, Text, MaxWidth);
    std::u16string result;
    std::u16string_view line;
    bool endsWithBreak = false;
    bool firstLine = true;
    while (wrapper.Next(line, endsWithBreak)) {
        if (!firstLine)
            result += u"\r\n";
        firstLine = false;
        result += line;
        // A text ending in a line break keeps that last, empty line.
        if (endsWithBreak)
            result += u"\r\n";
    }
    return result;
}

std::u16string FitTextToRect(TTextMeasurer& Surface, std::u16string_view Text, const TRect& Rect)
{
    const int w = Rect.Right - Rect.Left;
    const int h = Rect.Bottom - Rect.Top;
    TPieceMeasurer pieces(Surface);
    TLineWrapper wrapper(pieces, Text, w);

    std::vector<std::u16string_view> lines;
    std::u16string_view line;
    bool endsWithBreak = false;
    bool cut = false;
    int64_t total = 0;
    while (wrapper.Next(line, endsWithBreak)) {
        total += pieces.LineHeight();
        if (total > h) {
            cut = true;
            break;
        }
        lines.push_back(line);
    }

    std::u16string s;
    auto join = [&s, &lines] {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                s += u"\r\n";
            s += lines[i];
        }
    };
    if (!cut) {
        join();
        if (endsWithBreak)
            s += u"\r\n";
        return s;
    }

    // Empty lines before the cut go too: the mark ends the last line with text.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.empty())
        return s;
    const std::u16string_view last = lines.back();
    lines.pop_back();
    join();
    if (!lines.empty())
        s += u"\r\n";

    // The ellipsis where the font has it, three dots otherwise; never a question mark, which would
    // make a cut room name read as a question.
    constexpr char16_t Ellipsis = 0x2026;
    const std::u16string_view mark = Surface.HasGlyph(Ellipsis) ? std::u16string_view(u"\u2026") : u"...";
    const int64_t markAdvance = pieces.Advance(mark);
    // The longest head of the line that leaves room for the mark; the mark alone when none does.
    size_t keep = 0;
    TRunAdvance advance(pieces, last, 0);
    for (size_t p = 0; p < last.size(); p = keep) {
        keep = PieceEnd(last, p);
        if (RoundedWidth(advance.Add(p, keep) + markAdvance) > w) {
            keep = p;
            break;
        }
    }
    s += last.substr(0, keep);
    s += mark;
    return s;
}
