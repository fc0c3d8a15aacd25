#include "designer/planelements.h"

#include <cmath>

#include "designer/planscale.h"

#include "diagram/graphcontrol.h"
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

void TWallLine::HandleMouseMove(TShiftState shift, TPoint pt)
{
    const TPoints& points = Polyline();
    const int i = MovingPoint();
    if (Dragging() && ChangeMode() == TLinkChangeMode::lcmMovePoint && points.size() >= 2 && i >= 0 &&
        i < static_cast<int>(points.size()) && points[i] == Owner()->DragTargetPt()) {
        const TPoint anchor = points[i > 0 ? i - 1 : i + 1];
        const bool snap = shift.Has(TShiftStateItem::ssCtrl) != Owner()->SnapToGrid();
        if (shift.Has(TShiftStateItem::ssShift)) {
            pt = SnapToEighth(anchor, pt);
        } else if (snap && Owner()->GridSize() > 1) {
            // The grid counts from the point before: a wall goes on straight from a corner that a
            // typed length left off the grid.
            const double g = Owner()->GridSize();
            pt = {anchor.X + static_cast<int32_t>(std::lround((pt.X - anchor.X) / g) * g),
                  anchor.Y + static_cast<int32_t>(std::lround((pt.Y - anchor.Y) / g) * g)};
        }
        if (snap)
            shift = shift.Has(TShiftStateItem::ssCtrl) ? shift - TShiftStateItem::ssCtrl
                                                       : shift + TShiftStateItem::ssCtrl;
    }
    TGraphLink::HandleMouseMove(shift, pt);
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
    if (NodeOptions().Has(TGraphNodeOption::gnoShowBackground))
        DrawPicture(canvas);
}

void TFPImageNode::DrawBorder(TCanvas&) {}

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
