// SPDX-License-Identifier: Apache-2.0
// Arranging the selection (align, space equally, same size) and output: printing into a rectangle,
// pictures of the objects, and files written from them.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "diagram/finally.h"
#include "diagram/geometry.h"
#include "diagram/graphcontrol.h"
#include "platform/arith.h"
#include "platform/errors.h"

namespace {

// Pictures of the plan are refused beyond these, before a pixel is allocated: a side of 16,384
// pixels, and 256 MB of pixels at the 4 bytes each takes while drawn (64 Mi pixels, 8192 x 8192).
constexpr int64_t kMaxPictureSide = 16384;
constexpr int64_t kMaxPictureBytes = int64_t{256} << 20;

// The picture of bounds b is one pixel wider and higher than they are; bounds without area (a link
// without points) give a size of 0 or less. In 64 bits: bounds may span the whole coordinate range.
struct TPictureSize
{
    int64_t Width;
    int64_t Height;
};

TPictureSize PictureSizeOf(const TRect& b)
{
    return {int64_t{b.Right} - b.Left + 1, int64_t{b.Bottom} - b.Top + 1};
}

// Bounds grown by the margin on every side, saturating at the coordinate range; bounds without area
// stay as they are (nothing to draw beside).
TRect WithMargin(const TRect& b, int margin)
{
    if (margin <= 0 || b.Right < b.Left || b.Bottom < b.Top)
        return b;
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {clamp(int64_t{b.Left} - margin), clamp(int64_t{b.Top} - margin), clamp(int64_t{b.Right} + margin),
            clamp(int64_t{b.Bottom} + margin)};
}

void CheckPictureBudget(const TPictureSize& size)
{
    if (size.Width <= 0 || size.Height <= 0)
        return;
    if (size.Width <= kMaxPictureSide && size.Height <= kMaxPictureSide &&
        size.Width * size.Height <= kMaxPictureBytes / 4)
        return;
    throw EGraphPictureTooLarge(
        "The picture would be " + std::to_string(size.Width) + " x " + std::to_string(size.Height) +
            " pixels; at most " + std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide) +
            " and " + std::to_string(kMaxPictureBytes >> 20) + " MB of pixels can be exported",
        size.Width, size.Height);
}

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
    // The walks below call into objects, whose handlers may change the selection or free objects:
    // work on a copy, hold each object, and leave the ones that are gone alone.
    std::vector<TGraphObject*> selection;
    std::deque<TGraphObject::TKeepAlive> keep;
    for (int i = 0; i < fSelectedObjects.Count(); ++i) {
        selection.push_back(fSelectedObjects.Items(i));
        keep.emplace_back(selection.back());
    }
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });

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
        const int64_t span = horizontal ? int64_t{last.Right} - first.Left : int64_t{last.Bottom} - first.Top;
        const int gap = static_cast<int>((span - sum) / (count - 1));
        const TObjectSides mobility = horizontal ? TObjectSides{TObjectSide::osLeft, TObjectSide::osRight}
                                                 : TObjectSides{TObjectSide::osTop, TObjectSide::osBottom};
        for (int i = 1; i < count - 1; ++i) {
            if (order[i]->Gone())
                continue;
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
            if (o->Gone())
                continue;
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
    // Moving calls into objects whose handlers may free others: hold each one (see AlignSelection).
    std::vector<TGraphObject*> selection;
    std::deque<TGraphObject::TKeepAlive> keep;
    int minW = 2147483647, maxW = 0, minH = 2147483647, maxH = 0;
    for (int i = 0; i < fSelectedObjects.Count(); ++i) {
        TGraphObject* o = fSelectedObjects.Items(i);
        selection.push_back(o);
        keep.emplace_back(o);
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
        if (o->Gone())
            continue;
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
    b = WithMargin(b, fPictureMargin);
    const TPictureSize size = PictureSizeOf(b);
    auto picture = std::make_unique<TMetafile>();
    {
        // A recording holds no pixels: no budget, only a frame that fits.
        const std::unique_ptr<TCanvas> canvas =
            CreateMetafileCanvas(*picture, SaturateInt32(size.Width), SaturateInt32(size.Height));
        canvas->SetViewportOrg({-b.Left, -b.Top});
        PaintObjects(*canvas, objectList);
    }
    return picture;
}

std::unique_ptr<TBitmap> TGraphControl::GetAsBitmap(const TGraphObjectList& objectList)
{
    TRect b;
    BoundsOfObjects(objectList, b);
    b = WithMargin(b, fPictureMargin);
    const TPictureSize size = PictureSizeOf(b);
    CheckPictureBudget(size);
    // Bounds without area make an empty bitmap (the constructor takes a size of 0 or less so).
    auto picture =
        std::make_unique<TBitmap>(static_cast<int>(std::max<int64_t>(size.Width, 0)),
                                  static_cast<int>(std::max<int64_t>(size.Height, 0)), TPixelFormat::pf24bit);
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
    const std::unique_ptr<TBitmap> picture = GetAsBitmap(fObjects);
    // An empty bitmap would save as no bytes at all; JPEG refuses it too (EncodeJpeg).
    if (picture->Empty())
        throw EPlatformError("Cannot write an empty picture as BMP");
    picture->SaveToFile(filename);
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
