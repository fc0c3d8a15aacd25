#include "designer/planelements.h"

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
    if (Dragging() && shift.Has(TShiftStateItem::ssShift) && ChangeMode() == TLinkChangeMode::lcmMovePoint &&
        points.size() >= 2 && i >= 0 && i < static_cast<int>(points.size()))
        pt = SnapToEighth(points[i > 0 ? i - 1 : i + 1], pt);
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
