// Bands of rows for the shapes built row by row (ellipses and rounded rectangles). Their rows widen
// down to the middle row and narrow after it, so the rows that share a span lie together and where a
// band ends can be found by bisection instead of by visiting each row: a round rectangle 2^28 rows
// tall costs a few hundred steps, not 2^28.
#pragma once

#include <QList>
#include <QRect>

#include <algorithm>
#include <cstdint>

// The columns one row covers, both ends inside; none when Right < Left.
struct TRowSpan
{
    int Left = 0;
    int Right = -1;
    bool IsEmpty() const { return Right < Left; }
    friend bool operator==(const TRowSpan&, const TRowSpan&) = default;
};

// The rows First..End-1 of a shape as rectangles in the top-to-bottom order QRegion keeps, one per
// run of rows with the same span, empty rows left out. SpanOf(y) gives row y's span; each span must
// hold the one above it for the rows before Mid and lie inside it from Mid on. Distinct bounds the
// number of different spans in a half (from the shape's width).
//
// The work is about (bands) x log(rows). While a half has at most MaxBands rows or different spans
// every band is exact; past that (a shape huge both ways) runs shorter than rows / MaxBands are
// gathered into bands of that height with the widest span among their rows, so a half has at most
// about MaxBands bands and covers the exact shape.
template <class TSpanOf>
QList<QRect> RowBands(int First, int End, int Mid, int64_t MaxBands, int64_t Distinct, const TSpanOf& SpanOf)
{
    QList<QRect> bands;
    auto add = [&bands](int top, int bottom, TRowSpan s) {
        if (s.IsEmpty())
            return;
        if (!bands.isEmpty()) {
            QRect& last = bands.last();
            if (last.left() == s.Left && last.right() == s.Right && last.bottom() == top - 1) {
                last.setBottom(bottom);
                return;
            }
        }
        bands.append(QRect(QPoint(s.Left, top), QPoint(s.Right, bottom)));
    };
    auto half = [&](int from, int to, bool widening) {
        const int64_t rows = static_cast<int64_t>(to) - from;
        if (rows <= 0)
            return;
        const int64_t least = rows <= MaxBands || Distinct <= MaxBands ? 1 : (rows + MaxBands - 1) / MaxBands;
        int64_t y = from;
        while (y < to) {
            const TRowSpan s = SpanOf(static_cast<int>(y));
            const int64_t chunkEnd = std::min<int64_t>(y + least, to); // one past
            if (least > 1 && !(SpanOf(static_cast<int>(chunkEnd - 1)) == s)) {
                add(static_cast<int>(y), static_cast<int>(chunkEnd - 1),
                    widening ? SpanOf(static_cast<int>(chunkEnd - 1)) : s);
                y = chunkEnd;
                continue;
            }
            // Rows y..lo share s; hi is the first row known not to (or `to`).
            int64_t lo = chunkEnd - 1;
            int64_t hi = to;
            for (int64_t step = 1; lo + step < to; step *= 2) {
                if (!(SpanOf(static_cast<int>(lo + step)) == s)) {
                    hi = lo + step;
                    break;
                }
                lo += step;
            }
            while (hi - lo > 1) {
                const int64_t m = lo + (hi - lo) / 2;
                if (SpanOf(static_cast<int>(m)) == s)
                    lo = m;
                else
                    hi = m;
            }
            add(static_cast<int>(y), static_cast<int>(lo), s);
            y = lo + 1;
        }
    };
    Mid = std::clamp(Mid, First, std::max(First, End));
    half(First, Mid, true);
    half(Mid, End, false);
    return bands;
}
