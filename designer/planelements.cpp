// SPDX-License-Identifier: Apache-2.0
#include "designer/planelements.h"

#include <cmath>

#include "designer/plan/openinggaps.h"
#include "designer/plan/underlayrole.h"
#include "designer/plan/wallshape.h"
#include "designer/planscale.h"

#include "diagram/finally.h"
#include "diagram/geometry.h"
#include "diagram/graphcontrol.h"
#include "platform/arith.h"
#include "platform/canvas.h"
#include "platform/enumident.h"

int WallPenWidth = 4;
TColor WallPenColor = clBlack;

DIAGRAM_DEFINE_CLASS(TWallLine, TGraphLink, true);
DIAGRAM_DEFINE_CLASS(TFPImageNode, TRectangularNode, false);
DIAGRAM_DEFINE_CLASS(TFPTextBoxNode, TRectangularNode, false);

TWallLine::TWallLine(TGraphControl* owner) : TGraphLink(owner)
{
    Pen().SetWidth(WallPenWidth);
    Pen().SetColor(WallPenColor);
    SetEndStyle(TLinkBeginEndStyle::lsNone);
    SetOptions(TGraphObjectOption::goSelectable);
}

bool TWallLine::StoresAlways(std::string_view propertyPath) const
{
    return SameIdent(propertyPath, "Pen.Width") || SameIdent(propertyPath, "Pen.Color");
}

namespace {

// The keys with the engine's own grid snapping off: the wall snaps its points itself.
TShiftState WithoutEngineGrid(const TGraphControl& graph, TShiftState shift)
{
    if (shift.Has(TShiftStateItem::ssCtrl) == graph.SnapToGrid())
        return shift;
    return shift.Has(TShiftStateItem::ssCtrl) ? shift - TShiftStateItem::ssCtrl
                                              : shift + TShiftStateItem::ssCtrl;
}

} // namespace

void TWallLine::HandleMouseMove(TShiftState shift, TPoint pt)
{
    const TPoints& points = Polyline();
    const int i = MovingPoint();
    if (Dragging() && ChangeMode() == TLinkChangeMode::lcmMovePoint && points.size() >= 2 && i >= 0 &&
        i < static_cast<int>(points.size()) && points[i] == Owner()->DragTargetPt()) {
        TWallSnapRequest request;
        request.Wall = this;
        request.Index = i;
        request.Anchor = points[i > 0 ? i - 1 : i + 1];
        request.Pointer = pt;
        request.Keys = fExact ? shift + TShiftStateItem::ssAlt : shift;
        request.Zoom = Owner()->Zoom();
        fLastSnap = SnapWallPoint(*Owner(), request);
        pt = fLastSnap.Point;
        shift = WithoutEngineGrid(*Owner(), shift);
    }
    TGraphLink::HandleMouseMove(shift, pt);
}

void TWallLine::HandleMouseDown(TMouseButton button, TShiftState shift, TPoint pt)
{
    const int i = MovingPoint();
    if (Dragging() && shift.Has(TShiftStateItem::ssRight) && ChangeMode() == TLinkChangeMode::lcmMovePoint &&
        i >= 0 && i < PointCount()) {
        // The corner goes where the point is shown, which snapping chose, not where the pointer is.
        TGraphLink::HandleMouseDown(button, WithoutEngineGrid(*Owner(), shift), Polyline()[i]);
        return;
    }
    if (!Dragging() && button == TMouseButton::mbLeft &&
        Owner()->CommandMode() == TGraphCommandMode::cmInsertLink && PointCount() == 2 &&
        Polyline()[0] == pt && Polyline()[1] == pt) {
        // A new wall: the engine put its start on the grid; it snaps from the pointer as pressed
        // (the window reports it during the press), or from that start without a window.
        const bool gridOn = shift.Has(TShiftStateItem::ssCtrl) != Owner()->SnapToGrid();
        TPoint pressed = Owner()->CursorPos();
        if (pressed != pt && !(gridOn && Owner()->SnapPoint(pressed) == pt))
            pressed = pt;
        TWallSnapRequest request;
        request.Wall = this;
        request.Pointer = pressed;
        request.Keys = shift;
        request.Zoom = Owner()->Zoom();
        fLastSnap = SnapWallPoint(*Owner(), request);
        if (fLastSnap.Point != pt) {
            pt = fLastSnap.Point;
            SetPolyline({pt, pt});
        }
    }
    TGraphLink::HandleMouseDown(button, shift, pt);
}

void TWallLine::HandleMouseUp(TMouseButton button, TShiftState shift, TPoint pt)
{
    TKeepAlive keep(this);
    TGraphLink::HandleMouseUp(button, shift, pt);
    if (!Gone() && !Dragging())
        fLastSnap = {};
}

bool TWallLine::FixSegmentEnd(TPoint end)
{
    const int i = MovingPoint();
    if (!Dragging() || ChangeMode() != TLinkChangeMode::lcmMovePoint || PointCount() < 2 ||
        i != PointCount() - 1)
        return false;
    TKeepAlive keep(this);
    fExact = true;
    TFinally back([this] { fExact = false; });
    const TShiftState held{TShiftStateItem::ssLeft};
    HandleMouseMove(held, end);
    if (Gone() || !Dragging() || Polyline()[MovingPoint()] != end)
        return false;
    HandleMouseDown(TMouseButton::mbRight, held + TShiftStateItem::ssRight, end);
    if (Gone())
        return false;
    HandleMouseUp(TMouseButton::mbRight, held, end);
    return !Gone() && Dragging();
}

namespace {

// Wall bodies are drawn in sixteenths of a unit, so that mitres and cut ends of slanted walls fall on
// the device pixels they belong to at any zoom.
constexpr int kBodySteps = 16;

TPoint Steps(TWallPointF p)
{
    return {SaturateExtent(std::llround(p.X * kBodySteps)), SaturateExtent(std::llround(p.Y * kBodySteps))};
}

// The canvas mapped to sixteenths of a unit while it lives; its mapping, pen and brush put back after.
class TFineDrawing
{
public:
    explicit TFineDrawing(TCanvas& canvas)
        : fCanvas(canvas), fExt(canvas.WindowExt()), fPenWidth(canvas.Pen().Width()),
          fPenStyle(canvas.Pen().Style()), fBrushStyle(canvas.Brush().Style()),
          fBrushColor(canvas.Brush().Color())
    {
        canvas.SetWindowExt({(fExt.cx ? fExt.cx : 1) * kBodySteps, (fExt.cy ? fExt.cy : 1) * kBodySteps});
    }
    ~TFineDrawing()
    {
        fCanvas.SetWindowExt(fExt);
        fCanvas.Pen().SetWidth(fPenWidth);
        fCanvas.Pen().SetStyle(fPenStyle);
        fCanvas.Brush().SetStyle(fBrushStyle);
        fCanvas.Brush().SetColor(fBrushColor);
    }
    TFineDrawing(const TFineDrawing&) = delete;
    TFineDrawing& operator=(const TFineDrawing&) = delete;

private:
    TCanvas& fCanvas;
    TSize fExt;
    int fPenWidth;
    TPenStyle fPenStyle;
    TBrushStyle fBrushStyle;
    TColor fBrushColor;
};

// The piece as a rectangle when its sides are level and upright (filled quicker than a polygon).
bool AsRectangle(const TPoint* q, int count, TRect& r)
{
    if (count != 4)
        return false;
    const bool levelFirst = q[0].Y == q[1].Y && q[1].X == q[2].X && q[2].Y == q[3].Y && q[3].X == q[0].X;
    const bool uprightFirst = q[0].X == q[1].X && q[1].Y == q[2].Y && q[2].X == q[3].X && q[3].Y == q[0].Y;
    if (!levelFirst && !uprightFirst)
        return false;
    r = {std::min(q[0].X, q[2].X), std::min(q[0].Y, q[2].Y), std::max(q[0].X, q[2].X),
         std::max(q[0].Y, q[2].Y)};
    return true;
}

} // namespace

void TWallLine::DrawBody(TCanvas& canvas)
{
    const TPoints& points = Polyline();
    const std::vector<TWallGap>& gaps = WallGapsOf(*this);
    const int width = Pen().Width();
    if (points.size() < 2 || (width <= 1 && gaps.empty())) {
        TGraphLink::DrawBody(canvas);
        return;
    }
    const TFineDrawing fine(canvas);
    if (width <= 1) {
        // The hairline, broken where openings sit; its pen as wide on the device as before.
        canvas.Pen().SetWidth(width * kBodySteps);
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
        TPoints line;
        for (const auto& run : WallRuns(points, gaps)) {
            line.clear();
            for (const TWallPointF& p : run)
                line.push_back(Steps(p));
            canvas.Polyline(line);
        }
        return;
    }
    canvas.Brush().SetColor(canvas.Pen().Color());
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Pen().SetStyle(TPenStyle::psClear);
    thread_local std::vector<TWallPiece> pieces;
    WallShape(points, width, gaps, pieces);
    for (const TWallPiece& piece : pieces) {
        TPoint q[4];
        for (int i = 0; i < piece.Count; ++i)
            q[i] = Steps(piece.Points[static_cast<size_t>(i)]);
        if (TRect r; AsRectangle(q, piece.Count, r))
            canvas.FillRect(r);
        else
            canvas.Polygon(q, piece.Count);
    }
}

TRect TWallLine::ComputeVisualRect()
{
    TRect r = TGraphLink::ComputeVisualRect();
    if (Pen().Width() > 1 && PointCount() >= 2) {
        // Square ends of slanted walls and mitres reach beyond the pen's half width round the points.
        const TRect body = WallShapeBounds(Polyline(), Pen().Width());
        ExtendRect(r, {body.Left - 1, body.Top - 1, body.Right + 1, body.Bottom + 1});
    }
    return r;
}

void TWallLine::AfterConstruction()
{
    PlanElementsChanged();
    TGraphLink::AfterConstruction();
}

void TWallLine::BeforeDestruction()
{
    PlanElementsChanged();
    if (Owner() && Owner()->Destroying())
        ForgetWallGaps(Owner());
    TGraphLink::BeforeDestruction();
}

void TWallLine::ReportChange(TGraphChangeFlags flags)
{
    PlanElementsChanged();
    TGraphLink::ReportChange(flags);
}

TFPImageNode* TFPImageNode::Create2(TGraphControl* owner, const std::filesystem::path& backgroundImage)
{
    return FinishConstruction(new TFPImageNode(owner), [&](TFPImageNode* node) {
        node->Background().LoadFromFile(backgroundImage);
        node->SetBoundsRect({0, 0, node->Background().Width(), node->Background().Height()});
    });
}

void TFPImageNode::DrawBody(TCanvas& canvas)
{
    if (!NodeOptions().Has(TGraphNodeOption::gnoShowBackground))
        return;
    // The picture traced over is the window's own business: faded there, and left out elsewhere.
    if (IsUnderlay(this)) {
        DrawUnderlay(*this, canvas);
        return;
    }
    // A window sitting in a wall is drawn as plans draw one, across its wall's own thickness: the
    // library picture is as thick as the thickest wall and would stand out of a thinner one.
    if (Hint().starts_with(u"平窗"))
        if (const TSeatedOpening* seat = SeatedOpeningOf(*this)) {
            DrawWindowIn(canvas, *seat);
            return;
        }
    DrawPicture(canvas);
}

void TFPImageNode::DrawWindowIn(TCanvas& canvas, const TSeatedOpening& seat)
{
    const double length = std::hypot(seat.B.X - seat.A.X, seat.B.Y - seat.A.Y);
    if (length <= 0 || seat.To <= seat.From)
        return;
    const double ux = (seat.B.X - seat.A.X) / length, uy = (seat.B.Y - seat.A.Y) / length;
    // Along the wall by t, across it by s.
    auto at = [&](double t, double s) {
        return Steps({seat.A.X + ux * t - uy * s, seat.A.Y + uy * t + ux * s});
    };
    const double h = seat.HalfThickness;
    const TFineDrawing fine(canvas);
    // The frame over the gap, white inside; its two long sides are the wall's faces, the line between
    // them the glass.
    canvas.Pen().SetStyle(TPenStyle::psSolid);
    canvas.Pen().SetWidth(kBodySteps);
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(clWhite);
    const TPoint frame[] = {at(seat.From, -h), at(seat.To, -h), at(seat.To, h), at(seat.From, h)};
    canvas.Polygon(frame, 4);
    const TPoint glass[] = {at(seat.From, 0), at(seat.To, 0)};
    canvas.Polyline(glass, 2);
}

void TFPImageNode::DrawBorder(TCanvas&) {}

void TFPImageNode::AfterConstruction()
{
    PlanElementsChanged();
    TRectangularNode::AfterConstruction();
}

void TFPImageNode::BeforeDestruction()
{
    PlanElementsChanged();
    TRectangularNode::BeforeDestruction();
}

void TFPImageNode::ReportChange(TGraphChangeFlags flags)
{
    PlanElementsChanged();
    TRectangularNode::ReportChange(flags);
}

TFPTextBoxNode* TFPTextBoxNode::Create2(TGraphControl* owner, const std::u16string& append)
{
    return FinishConstruction(new TFPTextBoxNode(owner), [&](TFPTextBoxNode* node) {
        node->SetText(append);
        node->SetBoundsRect({0, 0, 100, 40});
        // A room name is read on the plan: 14 pixels at zoom 100, not the graph's 11 (a font of its
        // own, stored with the name; plans drawn before keep theirs).
        if (node->Font().Height() > -14)
            node->Font().SetHeight(-14);
    });
}

void TFPTextBoxNode::DrawBody(TCanvas& canvas)
{
    if (NodeOptions().Has(TGraphNodeOption::gnoShowBackground))
        DrawPicture(canvas);
}

void RegisterPlanElements()
{
    static const bool done = [] {
        TGraphControl::RegisterEngineClasses();
        TGraphControl::Register(&TWallLine::ClassInfo);
        TGraphControl::Register(&TFPImageNode::ClassInfo);
        TGraphControl::Register(&TFPTextBoxNode::ClassInfo);
        return true;
    }();
    (void)done;
}
