// SPDX-License-Identifier: Apache-2.0
// Plain value types shared by the whole system: points, rectangles and small bit sets.
#pragma once

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

// A point in graph or client coordinates: X to the right, Y downwards.
struct TPoint
{
    int32_t X = 0;
    int32_t Y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(int32_t x, int32_t y) : X(x), Y(y) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

using TPoints = std::vector<TPoint>;

// A rectangle; a point lies in it when Left <= X < Right and Top <= Y < Bottom.
struct TRect
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int32_t l, int32_t t, int32_t r, int32_t b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr TRect(TPoint topLeft, TPoint bottomRight)
        : Left(topLeft.X), Top(topLeft.Y), Right(bottomRight.X), Bottom(bottomRight.Y)
    {
    }

    constexpr int32_t Width() const { return Right - Left; }
    constexpr int32_t Height() const { return Bottom - Top; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    // True when the rectangle holds no pixel (zero or negative width or height).
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(TPoint p) const
    {
        return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
    }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

struct TSize
{
    int32_t cx = 0;
    int32_t cy = 0;
    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// The rectangle that stands for no area: the bounds of no points.
inline constexpr TRect NoAreaRect{INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX};

// A set of members of an enumeration, one bit per member at 1 << ordinal.
template <typename E> class TSet
{
    static_assert(std::is_enum_v<E>);

public:
    using Bits = uint32_t;

    constexpr TSet() = default;
    constexpr TSet(E e) : fBits(Bit(e)) {}
    constexpr TSet(std::initializer_list<E> members)
    {
        for (E e : members)
            fBits |= Bit(e);
    }

    static constexpr TSet FromBits(Bits bits)
    {
        TSet s;
        s.fBits = bits;
        return s;
    }
    constexpr Bits ToBits() const { return fBits; }

    constexpr bool Has(E e) const { return (fBits & Bit(e)) != 0; }
    constexpr bool Empty() const { return fBits == 0; }
    constexpr TSet& Include(E e)
    {
        fBits |= Bit(e);
        return *this;
    }
    constexpr TSet& Exclude(E e)
    {
        fBits &= ~Bit(e);
        return *this;
    }

    friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.fBits | b.fBits); }
    friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.fBits & ~b.fBits); }
    friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.fBits & b.fBits); }
    constexpr TSet& operator+=(TSet b)
    {
        fBits |= b.fBits;
        return *this;
    }
    constexpr TSet& operator-=(TSet b)
    {
        fBits &= ~b.fBits;
        return *this;
    }
    constexpr TSet& operator*=(TSet b)
    {
        fBits &= b.fBits;
        return *this;
    }
    friend constexpr bool operator==(TSet, TSet) = default;

private:
    static constexpr Bits Bit(E e) { return Bits{1} << static_cast<unsigned>(e); }
    Bits fBits = 0;
};
