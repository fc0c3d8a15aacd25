// SPDX-License-Identifier: Apache-2.0
// Bands of rows for the shapes built row by row (ellipses, rounded rectangles and large convex
// polygons). Between the rows where their outline turns, each end of a row moves one way only, so the
// rows that share a span lie together and where a band ends can be found by bisection instead of by
// visiting each row: a round rectangle 2^28 rows tall costs a few hundred steps, not 2^28.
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

// Appends the rows From..To-1 as bands to Bands, merging with the last band where it continues it.
// SpanOf(y) gives row y's span; over these rows each end of the span must move one way only (the left
// end never back, the right end never back), so that the rows sharing a span lie together. Distinct
// bounds the number of different spans among them.
//
// The work is about (bands) x log(rows). While the rows are at most MaxBands or the spans at most
// MaxBands different every band is exact; past that (a shape huge both ways) runs shorter than
// rows / MaxBands are gathered into bands of that height covering every span among their rows, so
// there are at most about MaxBands bands and they cover the exact shape.
template <class TSpanOf>
void AppendMonotoneBands(QList<QRect>& Bands, int From, int To, int64_t MaxBands, int64_t Distinct,
                         const TSpanOf& SpanOf)
{
    auto add = [&Bands](int top, int bottom, TRowSpan s) {
        if (s.IsEmpty())
            return;
        if (!Bands.isEmpty()) {
            QRect& last = Bands.last();
            if (last.left() == s.Left && last.right() == s.Right && last.bottom() == top - 1) {
                last.setBottom(bottom);
                return;
            }
        }
        Bands.append(QRect(QPoint(s.Left, top), QPoint(s.Right, bottom)));
    };
    // The span covering both; the ends of each move one way, so the first and last row of a run
    // cover every row between them.
    auto cover = [](TRowSpan a, TRowSpan b) {
        if (a.IsEmpty())
            return b;
        if (b.IsEmpty())
            return a;
        return TRowSpan{std::min(a.Left, b.Left), std::max(a.Right, b.Right)};
    };
    const int64_t rows = static_cast<int64_t>(To) - From;
    if (rows <= 0)
        return;
    const int64_t least = rows <= MaxBands || Distinct <= MaxBands ? 1 : (rows + MaxBands - 1) / MaxBands;
    int64_t y = From;
    while (y < To) {
        const TRowSpan s = SpanOf(static_cast<int>(y));
        const int64_t chunkEnd = std::min<int64_t>(y + least, To); // one past
        if (least > 1) {
            const TRowSpan last = SpanOf(static_cast<int>(chunkEnd - 1));
            if (!(last == s)) {
                add(static_cast<int>(y), static_cast<int>(chunkEnd - 1), cover(s, last));
                y = chunkEnd;
                continue;
            }
        }
        // Rows y..lo share s; hi is the first row known not to (or `To`).
        int64_t lo = chunkEnd - 1;
        int64_t hi = To;
        for (int64_t step = 1; lo + step < To; step *= 2) {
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
}

// The rows First..End-1 of a shape as rectangles in the top-to-bottom order QRegion keeps, one per
// run of rows with the same span, empty rows left out. SpanOf(y) gives row y's span; each span must
// hold the one above it for the rows before Mid and lie inside it from Mid on. Distinct bounds the
// number of different spans in a half (from the shape's width); MaxBands bounds the bands of a half
// as AppendMonotoneBands does.
template <class TSpanOf>
QList<QRect> RowBands(int First, int End, int Mid, int64_t MaxBands, int64_t Distinct, const TSpanOf& SpanOf)
{
    QList<QRect> bands;
    Mid = std::clamp(Mid, First, std::max(First, End));
    AppendMonotoneBands(bands, First, Mid, MaxBands, Distinct, SpanOf);
    AppendMonotoneBands(bands, Mid, End, MaxBands, Distinct, SpanOf);
    return bands;
}
