// SPDX-License-Identifier: Apache-2.0
#include "diagram/nodeshapes.h"

#include <algorithm>

#include "diagram/geometry.h"
#include "platform/canvas.h"

// The five polygon shapes share TPolygonalNode, which stores their vertices; the rounded rectangle
// and the ellipse derive from TGraphNode and draw from the bounds directly.
DIAGRAM_DEFINE_ABSTRACT_CLASS(TPolygonalNode, TGraphNode, false);
DIAGRAM_DEFINE_CLASS(TRectangularNode, TPolygonalNode, false);
DIAGRAM_DEFINE_CLASS(TTriangularNode, TPolygonalNode, false);
DIAGRAM_DEFINE_CLASS(TRhomboidalNode, TPolygonalNode, false);
DIAGRAM_DEFINE_CLASS(TPentagonalNode, TPolygonalNode, false);
DIAGRAM_DEFINE_CLASS(THexagonalNode, TPolygonalNode, false);
DIAGRAM_DEFINE_CLASS(TRoundRectangularNode, TGraphNode, false);
DIAGRAM_DEFINE_CLASS(TEllipticNode, TGraphNode, false);

// --- Polygons --------------------------------------------------------------------------------------

TPolygonalNode::~TPolygonalNode()
{
    fVertices.clear();
}

TPoint TPolygonalNode::Center() const
{
    // Until the vertices have been filled, the node's own center is used.
    if (fVertices.empty())
        return TGraphNode::Center();
    return MeanPoint(fVertices);
}

void TPolygonalNode::Prepare()
{
    // The vertices are filled from the current bounds before the base Prepare runs. Center,
    // BuildRegion, OutlineCrossings and DrawBorder all read this cached outline.
    ComputeVertices(BoundsRect(), fVertices);
    TGraphNode::Prepare();
}

void TPolygonalNode::BoundsShifted(int dX, int dY, int dW, int dH)
{
    // A change of size reshapes the outline, so the vertices are recomputed. A pure move shifts
    // the cached vertices: a move of (5,-3) adds 5 to each X and -3 to each Y.
    if (dW != 0 || dH != 0)
        ComputeVertices(BoundsRect(), fVertices);
    else if (dX != 0 || dY != 0)
        TranslatePoints(fVertices, dX, dY);
    TGraphNode::BoundsShifted(dX, dY, dW, dH);
}

void TPolygonalNode::OutlineCrossings(TPoint refPt, double angle, TPoints& points) const
{
    LineCrossingsPolygon(refPt, fVertices, angle, points);
}

TRegion TPolygonalNode::BuildRegion() const
{
    return TRegion::FromPolygon(fVertices, TPolyFillMode::pfWinding);
}

void TPolygonalNode::DrawBorder(TCanvas& canvas)
{
    canvas.Polygon(fVertices);
}

void TRectangularNode::ComputeVertices(const TRect& r, TPoints& points) const
{
    // Corners in clockwise order, starting at the top left.
    points = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
}

void TTriangularNode::ComputeVertices(const TRect& r, TPoints& points) const
{
    const int cx = (r.Left + r.Right) / 2;
    // The apex sits at the top middle. Integer division rounds it down: Left 0 and Right 101 give
    // cx 50.
    points = {{cx, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
}

void TRhomboidalNode::ComputeVertices(const TRect& r, TPoints& points) const
{
    const int cx = (r.Left + r.Right) / 2;
    const int cy = (r.Top + r.Bottom) / 2;
    // One vertex at the middle of each side of the box.
    points = {{cx, r.Top}, {r.Right, cy}, {cx, r.Bottom}, {r.Left, cy}};
}

void TPentagonalNode::ComputeVertices(const TRect& r, TPoints& points) const
{
    const int cx = (r.Left + r.Right) / 2;
    const int cy = (r.Top + r.Bottom) / 2;
    const int q = (r.Right - r.Left) / 4;
    // q is a quarter of the width. Box (0,0,100,80) gives (50,0), (100,40), (75,80), (25,80) and
    // (0,40).
    points = {{cx, r.Top}, {r.Right, cy}, {r.Right - q, r.Bottom}, {r.Left + q, r.Bottom}, {r.Left, cy}};
}

void THexagonalNode::ComputeVertices(const TRect& r, TPoints& points) const
{
    const int cy = (r.Top + r.Bottom) / 2;
    const int q = (r.Right - r.Left) / 4;
    // Box (0,0,100,80) gives q 25 and cy 40, so the vertices are (25,0), (75,0), (100,40),
    // (75,80), (25,80) and (0,40).
    points = {{r.Left + q, r.Top},     {r.Right - q, r.Top},   {r.Right, cy},
              {r.Right - q, r.Bottom}, {r.Left + q, r.Bottom}, {r.Left, cy}};
}

// The pointed shapes cut the base caption area to a rectangle inside their outline, computed from the
// vertices of the current box.
namespace {
TRect CutCaptionArea(TRect base, const TRect& inner)
{
    // base is a copy taken by value, so it is clipped here and returned.
    ClipRectTo(base, inner);
    return base;
}
} // namespace

TRect TTriangularNode::CaptionArea() const
{
    TPoints v;
    // The vertices are computed afresh from the bounds, so the caption area does not depend on
    // Prepare having run.
    ComputeVertices(BoundsRect(), v);
    // Box (0,0,100,80) has vertices (50,0), (100,80) and (0,80), which give the inner rectangle
    // (25,40,75,80).
    const TRect inner((v[0].X + v[2].X) / 2, (v[0].Y + v[2].Y) / 2, (v[0].X + v[1].X) / 2, v[1].Y);
    return CutCaptionArea(TGraphNode::CaptionArea(), inner);
}

TRect TRhomboidalNode::CaptionArea() const
{
    TPoints v;
    ComputeVertices(BoundsRect(), v);
    // Box (0,0,100,80) has vertices (50,0), (100,40), (50,80) and (0,40), which give the inner
    // rectangle (25,20,75,60).
    const TRect inner((v[0].X + v[3].X) / 2, (v[0].Y + v[3].Y) / 2, (v[1].X + v[2].X) / 2,
                      (v[1].Y + v[2].Y) / 2);
    return CutCaptionArea(TGraphNode::CaptionArea(), inner);
}

TRect TPentagonalNode::CaptionArea() const
{
    TPoints v;
    ComputeVertices(BoundsRect(), v);
    // Box (0,0,100,80) gives the inner rectangle (25,20,75,80): its top is halfway down the
    // slanted upper edges, and its bottom is the pentagon's base.
    const TRect inner(v[3].X, (v[0].Y + v[4].Y) / 2, v[2].X, v[2].Y);
    return CutCaptionArea(TGraphNode::CaptionArea(), inner);
}

TRect THexagonalNode::CaptionArea() const
{
    TPoints v;
    ComputeVertices(BoundsRect(), v);
    // The inner rectangle runs from the top-left vertex to the bottom-right vertex; box
    // (0,0,100,80) gives (25,0,75,80).
    const TRect inner(v[0].X, v[0].Y, v[3].X, v[3].Y);
    return CutCaptionArea(TGraphNode::CaptionArea(), inner);
}

// --- Curved shapes ---------------------------------------------------------------------------------
// Their regions reach one unit further right and down than the drawn box, since region operations
// leave out the right and bottom edges.

void TRoundRectangularNode::OutlineCrossings(TPoint refPt, double angle, TPoints& points) const
{
    // The same corner size serves as both the width and the height of the rounded corners.
    const int c = CornerSize();
    LineCrossingsRoundRect(refPt, BoundsRect(), c, c, angle, points);
}

TRegion TRoundRectangularNode::BuildRegion() const
{
    const TRect r = BoundsRect();
    const int c = CornerSize();
    return TRegion::FromRoundRect(TRect(r.Left, r.Top, r.Right + 1, r.Bottom + 1), c, c);
}

void TRoundRectangularNode::DrawBorder(TCanvas& canvas)
{
    const int c = CornerSize();
    canvas.RoundRect(BoundsRect(), c, c);
}

void TEllipticNode::OutlineCrossings(TPoint refPt, double angle, TPoints& points) const
{
    // The crossings are computed from the bounding box, which the ellipse fills.
    LineCrossingsEllipse(refPt, BoundsRect(), angle, points);
}

TRegion TEllipticNode::BuildRegion() const
{
    const TRect r = BoundsRect();
    return TRegion::FromEllipse(TRect(r.Left, r.Top, r.Right + 1, r.Bottom + 1));
}

void TEllipticNode::DrawBorder(TCanvas& canvas)
{
    canvas.Ellipse(BoundsRect());
}
