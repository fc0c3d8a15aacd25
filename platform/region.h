// SPDX-License-Identifier: Apache-2.0
// Regions of the drawing surface, for hit tests and clipping. A region is a set of pixels in integer
// coordinates; like the rectangles it is built from, its right and bottom edges lie outside.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/types.h"

enum class TPolyFillMode { pfAlternate, pfWinding };

// A world transform: x' = x*eM11 + y*eM21 + eDx, y' = x*eM12 + y*eM22 + eDy.
struct TXForm
{
    float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};

class TRegion
{
public:
    TRegion(); // the empty region
    ~TRegion();
    TRegion(const TRegion& other);
    TRegion(TRegion&& other) noexcept;
    TRegion& operator=(const TRegion& other);
    TRegion& operator=(TRegion&& other) noexcept;

    // Rectangles given to the factories are normalised first, so inverted corners give the same region
    // as upright ones; a rectangle without area gives the empty region.
    static TRegion FromRect(const TRect& r);
    // Polygon through the points (closed implicitly), filled by the given rule.
    static TRegion FromPolygon(const TPoint* points, int count, TPolyFillMode mode);
    static TRegion FromPolygon(const TPoints& points, TPolyFillMode mode)
    {
        return FromPolygon(points.data(), static_cast<int>(points.size()), mode);
    }
    // Ellipse inscribed in r: the pixels whose centres lie inside it (right and bottom edges outside).
    static TRegion FromEllipse(const TRect& r);
    // Rectangle r with corners rounded by an ellipse of cornerWidth x cornerHeight.
    static TRegion FromRoundRect(const TRect& r, int cornerWidth, int cornerHeight);
    // The union of the rectangles.
    static TRegion FromRects(const std::vector<TRect>& rects);

    bool IsEmpty() const;
    void Offset(int dx, int dy);
    bool ContainsPoint(TPoint p) const;
    // True when any part of r (normalised; right and bottom edges outside) lies in the region.
    bool IntersectsRect(const TRect& r) const;
    // Smallest rectangle holding the region; (0,0,0,0) for the empty region.
    TRect BoundingBox() const;
    // The region as a list of non-overlapping rectangles (its "region data").
    std::vector<TRect> Rects() const;

    TRegion United(const TRegion& other) const;
    TRegion Intersected(const TRegion& other) const;
    bool operator==(const TRegion& other) const;

    // The region's rectangles passed through a world transform and gathered into a new region
    // (each transformed rectangle is replaced by its bounding rectangle, as the platform's
    // region-from-data operation does). No region when this one has no data.
    std::optional<TRegion> Transformed(const TXForm& xf) const;

    // The implementation's own representation (see platform/qt/regionimpl.h). A moved-from region
    // is empty and stays usable.
    struct Impl;
    const Impl& impl() const;
    Impl& impl();

private:
    std::unique_ptr<Impl> fImpl; // null after a move: the empty region
};
