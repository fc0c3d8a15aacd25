// SPDX-License-Identifier: Apache-2.0
// The seven node shapes. Five are polygons computed from the box (under TPolygonalNode), two are
// curved. Each fixes the outline region, the drawing of the outline, where a line meets it and, for
// the pointed shapes, the part of the box the caption may use.
#pragma once

#include "diagram/graphnode.h"

class TPolygonalNode : public TGraphNode
{
    DIAGRAM_DECLARE_CLASS()

public:
    explicit TPolygonalNode(TGraphControl* owner) : TGraphNode(owner) {}

    // The outline's vertices in graph coordinates, in drawing order.
    const TPoints& Vertices() const { return fVertices; }
    // The mean of the vertices: for a triangle its centroid.
    TPoint Center() const override;

protected:
    ~TPolygonalNode() override;

    virtual void ComputeVertices(const TRect& rect, TPoints& points) const = 0;

    void Prepare() override;
    void BoundsShifted(int dX, int dY, int dW, int dH) override;
    void OutlineCrossings(TPoint refPt, double angle, TPoints& points) const override;
    TRegion BuildRegion() const override;
    void DrawBorder(TCanvas& canvas) override;

    TPoints fVertices;
};

class TRectangularNode : public TPolygonalNode
{
    DIAGRAM_DECLARE_CLASS()

public:
    explicit TRectangularNode(TGraphControl* owner) : TPolygonalNode(owner) {}

protected:
    void ComputeVertices(const TRect& rect, TPoints& points) const override;
};

class TTriangularNode : public TPolygonalNode
{
    DIAGRAM_DECLARE_CLASS()

public:
    explicit TTriangularNode(TGraphControl* owner) : TPolygonalNode(owner) {}

protected:
    void ComputeVertices(const TRect& rect, TPoints& points) const override;
    TRect CaptionArea() const override;
};

class TRhomboidalNode : public TPolygonalNode
{
    DIAGRAM_DECLARE_CLASS()

public:
    explicit TRhomboidalNode(TGraphControl* owner) : TPolygonalNode(owner) {}

protected:
    void ComputeVertices(const TRect& rect, TPoints& points) const override;
    TRect CaptionArea() const override;
};

class TPentagonalNode : public TPolygonalNode
{
    DIAGRAM_DECLARE_CLASS()

public:
    explicit TPentagonalNode(TGraphControl* owner) : TPolygonalNode(owner) {}

protected:
    void ComputeVertices(const TRect& rect, TPoints& points) const override;
    TRect CaptionArea() const override;
};

class THexagonalNode : public TPolygonalNode
{
    DIAGRAM_DECLARE_CLASS()

public:
    explicit THexagonalNode(TGraphControl* owner) : TPolygonalNode(owner) {}

protected:
    void ComputeVertices(const TRect& rect, TPoints& points) const override;
    TRect CaptionArea() const override;
};

// A rectangle whose corners are quarter ellipses of a C x C ellipse, C = max(Width, Height) / 4.
class TRoundRectangularNode : public TGraphNode
{
    DIAGRAM_DECLARE_CLASS()

public:
    explicit TRoundRectangularNode(TGraphControl* owner) : TGraphNode(owner) {}
    int CornerSize() const { return std::max(Width(), Height()) / 4; }

protected:
    void OutlineCrossings(TPoint refPt, double angle, TPoints& points) const override;
    TRegion BuildRegion() const override;
    void DrawBorder(TCanvas& canvas) override;
};

class TEllipticNode : public TGraphNode
{
    DIAGRAM_DECLARE_CLASS()

public:
    explicit TEllipticNode(TGraphControl* owner) : TGraphNode(owner) {}

protected:
    void OutlineCrossings(TPoint refPt, double angle, TPoints& points) const override;
    TRegion BuildRegion() const override;
    void DrawBorder(TCanvas& canvas) override;
};
