// SPDX-License-Identifier: Apache-2.0
// The 立体图: the flat seen from above and aside, drawn with QPainter on the CPU (no 3D driver is
// needed, so it works on any office PC, in fpdtool and under Xvfb). The walls stand up to their
// height with their true thickness and clean corners (the bodies the plan draws, designer/plan/
// wallshape.h), doors and windows are gaps with a lintel above, windows a sill below and tinted glass;
// the floors are tinted by room kind, furniture stands as boxes of its footprint with its plan
// picture on top, and each room's name and area float in it.
//
// The projection is parallel (axonometric): the plan is turned by AngleDeg, then leaned away from
// the viewer by TiltDeg. Everything is cut into convex upright blocks whose footprints do not
// overlap; the blocks are painted back to front (an order that exists for such blocks in any view
// direction) and each block's faces bottom to top, so nothing shows through.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "designer/rooms.h"

class QPainter;
class TGraphControl;

struct TView3DOptions
{
    // The plan turned clockwise by this many degrees before it is leaned away: 0 shows it as drawn,
    // seen from its bottom edge; the designer offers every 45 degrees, any value works.
    double AngleDeg = 30;
    // How far the view leans from straight down: 0 is the plan seen from above, 90 a level view.
    // Clamped to 0..80.
    double TiltDeg = 35;
    double WallHeightM = 2.8;
    // Walls (and the lintels and glass in them) cut at this height to look into the rooms; none draws
    // them whole. Furniture is never cut.
    std::optional<double> CutHeightM;
    double DoorHeightM = 2.1; // the underside of a door's lintel
    double SillHeightM = 0.9; // the top of a window's sill
    double WindowHeadM = 2.3; // the underside of a window's lintel
    bool Furniture = true;    // furniture and fittings standing in the rooms
    bool Labels = true;       // each room's name and area floating in it
    QColor Background = Qt::white;
    double Margin = 0.05; // of the target's shorter side, kept clear round the flat
};

// A point of the flat in plan units (x right, y down as the plan is drawn) and its height in the
// same units (up).
struct TView3DPoint
{
    double X = 0, Y = 0, Z = 0;
};

// The parallel projection of a picture: plan points to target pixels.
struct TView3DProjection
{
    double Cos = 1, Sin = 0;         // of the turn
    double CosTilt = 1, SinTilt = 0; // of the lean
    double Scale = 1;                // pixels per plan unit
    QPointF Offset;                  // where the plan's origin lands
    QPointF Map(const TView3DPoint& p) const;
    // Larger is nearer the viewer.
    double Depth(const TView3DPoint& p) const;
    // Pixels per unit of height: an upright edge of height h is drawn h * VerticalScale() long.
    double VerticalScale() const { return Scale * SinTilt; }
};

enum class TView3DFaceKind {
    fkFloor,     // a room's floor, or the threshold in a door's gap
    fkWallSide,  // an upright face of a wall, or of a lintel or sill
    fkWallTop,   // the top of a wall, lintel or sill
    fkGlass,     // a window's pane
    fkFurniture, // an upright face of a piece of furniture
    fkFurnitureTop,
};

// One face as painted: its corners in the flat and on the target, its colour after the shading.
struct TView3DFace
{
    TView3DFaceKind Kind = TView3DFaceKind::fkFloor;
    uint32_t SourceID = 0;             // the wall, picture element or room name it comes from
    std::vector<TView3DPoint> Corners; // in order round the face
    QPolygonF Screen;                  // the corners projected
    std::vector<QPolygonF> Holes;      // a floor's holes (pillars, a well), projected
    QColor Fill;
    int Block = -1; // the upright block it belongs to (-1 for floors)
};

struct TView3DLabel
{
    QPointF At; // the centre of the text on the target
    QString Name;
    QString Area; // empty when the room has none measured
};

struct TView3DScene
{
    TView3DProjection Projection;
    std::vector<TView3DFace> Faces; // in the order they are painted: back to front
    std::vector<TView3DLabel> Labels;
    QRectF Bounds; // of everything projected, on the target; empty for an empty plan
};

// What the picture holds, projected into target, without painting it: for the tests and for the
// window's hit areas. areas gives the floors and labels (MeasurePlan of the same graph).
TView3DScene BuildView3D(TGraphControl& graph, const TPlanAreas& areas, const QRectF& target,
                         const TView3DOptions& options);

// Paints the picture into target: the background, then the flat fitted into it with the margin,
// anti-aliased. The painter's state is put back afterwards.
void PaintView3D(QPainter& painter, const QRectF& target, TGraphControl& graph, const TPlanAreas& areas,
                 const TView3DOptions& options);

// The picture as pixels (ARGB32 premultiplied), size in pixels.
QImage RenderView3D(TGraphControl& graph, const TPlanAreas& areas, QSize size, const TView3DOptions& options);

// How tall a piece of furniture or a fitting stands, in metres, told by its picture's hint (双人床
// 0.5, 衣柜 2.0, 3人沙发 0.8, 餐桌 0.75, ...); none for a picture that is no furniture (doors,
// windows, the compass rose, pictures from outside the library).
std::optional<double> FurnitureHeightM(const std::u16string& hint);
