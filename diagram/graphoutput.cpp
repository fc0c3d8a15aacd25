// Arranging the selection (align, space equally, same size) and output: printing into a rectangle,
// pictures of the objects, and files written from them.
#include <algorithm>
#include <vector>

#include "diagram/finally.h"
#include "diagram/geometry.h"
#include "diagram/graphcontrol.h"
#include "platform/arith.h"

namespace {

// Moves an object by an offset confined to the constraint bounds; true when it moved.
bool ConfinedMove(TGraphConstraints& constraints, TGraphObject* o, THitCode ht, int dX, int dY,
                  TObjectSides mobility)
{
    constraints.SetSourceRect(o->BoundsRect());
    if (!constraints.ConfineOffset(dX, dY, mobility))
        return false;
    return o->MovePart(ht, dX, dY);
}

} // namespace

// --- Arranging --------------------------------------------------------------------------------------

bool TGraphControl::AlignSelection(THAlignOption horz, TVAlignOption vert)
{
    if (fSelectedObjects.Count() < 2)
        return false;
    bool moved = false;
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    // The walks below call into objects, whose handlers may change the selection: work on a copy.
    std::vector<TGraphObject*> selection;
    for (int i = 0; i < fSelectedObjects.Count(); ++i)
        selection.push_back(fSelectedObjects.Items(i));

    auto spaceEqually = [&](bool horizontal) {
        std::vector<TGraphObject*> order = selection;
        auto lead = [horizontal](const TGraphObject* o) {
            const TRect r = o->BoundsRect();
            return horizontal ? r.Left : r.Top;
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](const TGraphObject* a, const TGraphObject* b) { return lead(a) < lead(b); });
        const int count = static_cast<int>(order.size());
        int64_t sum = 0;
        for (const TGraphObject* o : order) {
            const TRect r = o->BoundsRect();
            sum += horizontal ? r.Width() : r.Height();
        }
        const TRect first = order.front()->BoundsRect();
        const TRect last = order.back()->BoundsRect();
        const int span = horizontal ? last.Right - first.Left : last.Bottom - first.Top;
        const int gap = static_cast<int>((span - sum) / (count - 1));
        const TObjectSides mobility = horizontal ? TObjectSides{TObjectSide::osLeft, TObjectSide::osRight}
                                                 : TObjectSides{TObjectSide::osTop, TObjectSide::osBottom};
        for (int i = 1; i < count - 1; ++i) {
            const TRect prev = order[i - 1]->BoundsRect();
            const TRect r = order[i]->BoundsRect();
            const int target = (horizontal ? prev.Right : prev.Bottom) + gap;
            const int d = target - (horizontal ? r.Left : r.Top);
            if (ConfinedMove(*fGraphConstraints, order[i], hitBody, horizontal ? d : 0, horizontal ? 0 : d,
                             mobility))
                moved = true;
        }
    };

    const bool spaceH = horz == THAlignOption::haSpaceEqually;
    const bool spaceV = vert == TVAlignOption::vaSpaceEqually;
    if (spaceH && selection.size() > 2)
        spaceEqually(true);
    if (spaceV && selection.size() > 2)
        spaceEqually(false);
    if (!(spaceH && spaceV)) {
        const TRect r0 = selection.front()->BoundsRect();
        const TPoint c0 = RectMidpoint(r0);
        for (size_t i = 1; i < selection.size(); ++i) {
            TGraphObject* o = selection[i];
            const TRect r = o->BoundsRect();
            const TPoint c = RectMidpoint(r);
            int dX = 0, dY = 0;
            switch (horz) {
            case THAlignOption::haLeft:
                dX = r0.Left - r.Left;
                break;
            case THAlignOption::haCenter:
                dX = c0.X - c.X;
                break;
            case THAlignOption::haRight:
                dX = r0.Right - r.Right;
                break;
            default:
                break;
            }
            switch (vert) {
            case TVAlignOption::vaTop:
                dY = r0.Top - r.Top;
                break;
            case TVAlignOption::vaCenter:
                dY = c0.Y - c.Y;
                break;
            case TVAlignOption::vaBottom:
                dY = r0.Bottom - r.Bottom;
                break;
            default:
                break;
            }
            if (ConfinedMove(*fGraphConstraints, o, hitBody, dX, dY, AllObjectSides))
                moved = true;
        }
    }
    return moved;
}

bool TGraphControl::ResizeSelection(TResizeOption horz, TResizeOption vert)
{
    if (fSelectedObjects.Count() < 2)
        return false;
    std::vector<TGraphObject*> selection;
    int minW = 2147483647, maxW = 0, minH = 2147483647, maxH = 0;
    for (int i = 0; i < fSelectedObjects.Count(); ++i) {
        TGraphObject* o = fSelectedObjects.Items(i);
        selection.push_back(o);
        const TRect r = o->BoundsRect();
        minW = std::min(minW, r.Width());
        maxW = std::max(maxW, r.Width());
        minH = std::min(minH, r.Height());
        maxH = std::max(maxH, r.Height());
    }
    bool changed = false;
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    for (TGraphObject* o : selection) {
        const TRect r = o->BoundsRect();
        const int dX = horz == TResizeOption::roSmallest  ? minW - r.Width()
                       : horz == TResizeOption::roLargest ? maxW - r.Width()
                                                          : 0;
        const int dY = vert == TResizeOption::roSmallest  ? minH - r.Height()
                       : vert == TResizeOption::roLargest ? maxH - r.Height()
                                                          : 0;
        if (ConfinedMove(*fGraphConstraints, o, hitBottomRight, dX, dY,
                         {TObjectSide::osRight, TObjectSide::osBottom}))
            changed = true;
    }
    return changed;
}

// --- Output -----------------------------------------------------------------------------------------

void TGraphControl::Print(TCanvas& canvas, const TRect& rect)
{
    const TRect b = GraphBounds();
    if (b.IsEmpty())
        return;
    const int w = b.Width(), h = b.Height();
    const int rw = rect.Width(), rh = rect.Height();
    int W, H;
    if (static_cast<double>(rh) / h > static_cast<double>(rw) / w) {
        W = rw;
        H = MulDiv(h, rw, w);
    } else {
        W = MulDiv(w, rh, h);
        H = rh;
    }
    const int left = rect.Left + (rw - W) / 2;
    const int top = rect.Top + (rh - H) / 2;
    const std::unique_ptr<TMetafile> picture = GetAsMetafile(fObjects);
    canvas.StretchDraw(TRect(left, top, left + W, top + H), *picture);
}

std::unique_ptr<TMetafile> TGraphControl::GetAsMetafile(const TGraphObjectList& objectList)
{
    TRect b;
    BoundsOfObjects(objectList, b);
    auto picture = std::make_unique<TMetafile>();
    {
        const std::unique_ptr<TCanvas> canvas =
            CreateMetafileCanvas(*picture, b.Right - b.Left + 1, b.Bottom - b.Top + 1);
        canvas->SetViewportOrg({-b.Left, -b.Top});
        PaintObjects(*canvas, objectList);
    }
    return picture;
}

std::unique_ptr<TBitmap> TGraphControl::GetAsBitmap(const TGraphObjectList& objectList)
{
    TRect b;
    BoundsOfObjects(objectList, b);
    auto picture =
        std::make_unique<TBitmap>(b.Right - b.Left + 1, b.Bottom - b.Top + 1, TPixelFormat::pf24bit);
    {
        const std::unique_ptr<TCanvas> canvas = CreateBitmapCanvas(*picture);
        canvas->SetViewportOrg({-b.Left, -b.Top});
        PaintObjects(*canvas, objectList);
        canvas->SetViewportOrg({0, 0});
    }
    return picture;
}

void TGraphControl::SaveAsBitmap(const std::filesystem::path& filename)
{
    GetAsBitmap(fObjects)->SaveToFile(filename);
}

void TGraphControl::SaveAsJpeg(const std::filesystem::path& filename, int quality)
{
    SaveJpeg(*GetAsBitmap(fObjects), filename, quality);
}

void TGraphControl::CopyToGraphic(TGraphic& graphic)
{
    if (auto* metafile = dynamic_cast<TMetafile*>(&graphic)) {
        *metafile = *GetAsMetafile(fObjects);
        return;
    }
    const std::unique_ptr<TBitmap> picture = GetAsBitmap(fObjects);
    if (auto* bitmap = dynamic_cast<TBitmap*>(&graphic))
        bitmap->Assign(*picture);
    else if (auto* jpeg = dynamic_cast<TJPEGImage*>(&graphic))
        jpeg->Compress(*picture, DefaultJpegQuality);
}
