// SPDX-License-Identifier: Apache-2.0
#include "designer/openings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "designer/palette.h"
#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"
#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/errors.h"
#include "platform/picture.h"

namespace {

// --- Pictures ------------------------------------------------------------------------------------------

// A picture's pixels in memory, row by row from the top: what seating works on, so that a drag
// step reads each pixel once rather than through the bitmap's accessors.
struct TImage
{
    int W = 0, H = 0;
    std::vector<TColor> P;

    TImage() = default;
    TImage(int w, int h, TColor fill = clWhite) : W(w), H(h), P(static_cast<size_t>(w) * h, fill) {}
    explicit TImage(const TBitmap& bitmap) : W(bitmap.Width()), H(bitmap.Height()), P(bitmap.Pixels()) {}
    TColor At(int x, int y) const { return P[static_cast<size_t>(y) * W + x]; }
    TColor& At(int x, int y) { return P[static_cast<size_t>(y) * W + x]; }
    TBitmap ToBitmap() const
    {
        TBitmap bitmap;
        bitmap.SetPixels(W, H, P);
        return bitmap;
    }
    friend bool operator==(const TImage&, const TImage&) = default;
};

// The pixels of any picture.
TImage PixelsOf(const TGraphic& graphic)
{
    if (graphic.ClassName() == "TBitmap")
        return TImage(static_cast<const TBitmap&>(graphic));
    if (graphic.ClassName() == "TJPEGImage")
        return TImage(static_cast<const TJPEGImage&>(graphic).ToBitmap());
    TBitmap bitmap(graphic.Width(), graphic.Height());
    CreateBitmapCanvas(bitmap)->StretchDraw({0, 0, graphic.Width(), graphic.Height()}, graphic);
    return TImage(bitmap);
}

bool SamePixels(const TImage& a, const TImage& b)
{
    return a == b;
}

// Where pixel (x, y) of a w x h picture lands when the picture is mirrored left to right (when
// mirrored) and then turned a quarter clockwise `turns` times (0 to 3): on each turn column x, row y
// goes to column H - 1 - y, row x.
TPoint LaidPoint(int x, int y, int w, int h, bool mirrored, int turns)
{
    const int mx = mirrored ? w - 1 - x : x;
    switch (turns) {
    case 1:
        return {h - 1 - y, mx};
    case 2:
        return {w - 1 - mx, h - 1 - y};
    case 3:
        return {y, w - 1 - mx};
    default:
        return {mx, y};
    }
}

TImage Laid(const TImage& source, bool mirrored, int turns)
{
    turns = ((turns % 4) + 4) % 4;
    const bool across = turns % 2 == 1;
    TImage out(across ? source.H : source.W, across ? source.W : source.H);
    for (int y = 0; y < source.H; ++y)
        for (int x = 0; x < source.W; ++x) {
            const TPoint to = LaidPoint(x, y, source.W, source.H, mirrored, turns);
            out.At(to.X, to.Y) = source.At(x, y);
        }
    return out;
}

// The picture turned by degrees (clockwise on screen) about its middle, into the smallest bitmap
// holding it; each pixel takes the source pixel under its centre. Pixels outside the picture take
// the wall's colour where they lie within halfPen of the wall line (the line at wallY of the source,
// running along it) beyond the opening's ends, and white elsewhere, so that the wall goes on through
// the corners and stays cut across the opening (pictures turned before walls were cut painted the
// whole line: cut false).
TImage Turned(const TImage& source, double degrees, double wallY, double halfPen, TColor wallColor,
              bool cut = true)
{
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const double w = source.W, h = source.H;
    const int bw = static_cast<int>(std::ceil(std::abs(w * c) + std::abs(h * s) - 1e-9));
    const int bh = static_cast<int>(std::ceil(std::abs(w * s) + std::abs(h * c) - 1e-9));
    TImage out(bw, bh);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const double dx = x + 0.5 - bw / 2.0, dy = y + 0.5 - bh / 2.0;
            // Back into the source: turned the other way.
            const double sx = dx * c + dy * s + w / 2, sy = -dx * s + dy * c + h / 2;
            if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                out.At(x, y) = source.At(static_cast<int>(sx), static_cast<int>(sy));
            else if (std::abs(sy - wallY) <= halfPen && (!cut || sx < 1 || sx > w - 1))
                out.At(x, y) = wallColor;
        }
    return out;
}

// --- Geometry ------------------------------------------------------------------------------------------

struct TVec
{
    double X = 0, Y = 0;
};

TVec Towards(TPoint a, TPoint b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y, l = std::hypot(dx, dy);
    return l > 0 ? TVec{dx / l, dy / l} : TVec{1, 0};
}

double Dot(TVec v, double x, double y)
{
    return v.X * x + v.Y * y;
}

// The segment's direction in whole degrees when it is level or upright, to keep those exact.
double DirectionDegrees(TPoint a, TPoint b)
{
    if (a.Y == b.Y)
        return b.X >= a.X ? 0 : 180;
    if (a.X == b.X)
        return b.Y > a.Y ? 90 : -90;
    return std::atan2(b.Y - a.Y, b.X - a.X) * 180 / std::numbers::pi;
}

bool QuarterTurns(double degrees, int& turns)
{
    const double q = degrees / 90;
    if (std::abs(q - std::round(q)) > 1e-9)
        return false;
    turns = ((static_cast<int>(std::lround(q)) % 4) + 4) % 4;
    return true;
}

// --- Seating ---------------------------------------------------------------------------------------------

// An opening's picture laid level: its wall line runs left to right at WallY, and whatever stands
// out of the wall (a door's leaf, a bay) stands up.
struct TLevel
{
    TImage Picture;
    double WallY = 0;
    bool Directed = false; // a door or a bay: which side of the wall it stands on matters
    // The element's picture is this one turned a quarter clockwise so many times; -1 when it is not.
    int CurrentTurns = -1;
};

// The way the library picture lies in the element's picture now, if it is one of its eight
// mirrorings and quarter turns.
std::optional<std::pair<bool, int>> LayOf(const TImage& current, const TImage& library)
{
    const int w = library.W, h = library.H;
    for (const bool mirrored : {false, true})
        for (int turns = 0; turns < 4; ++turns) {
            const bool across = turns % 2 == 1;
            if ((across ? h : w) != current.W || (across ? w : h) != current.H)
                continue;
            // Compared where each library pixel lands, without building the laid picture.
            bool same = true;
            for (int y = 0; y < h && same; ++y)
                for (int x = 0; x < w && same; ++x) {
                    const TPoint to = LaidPoint(x, y, w, h, mirrored, turns);
                    same = current.At(to.X, to.Y) == library.At(x, y);
                }
            if (same)
                return std::make_pair(mirrored, turns);
        }
    return std::nullopt;
}

// A bay window's wall band is 24 cm thick, the wall line in its middle.
constexpr double kBayWallHalf = 6;

double HalfPen(const TWallLine& wall)
{
    return std::max(1, wall.Pen().Width()) / 2.0;
}

// The plan for seating an element: where it goes and, when its picture must change, the new one.
struct TSeat
{
    TRect Bounds;
    std::optional<TImage> Picture;
};

class TSeater
{
public:
    TSeater(const TGraphNode& element, const TOpeningLibrary& library) : fElement(element), fLibrary(library)
    {
        fKind = OpeningKindOf(&element);
        if (fKind != TOpeningKind::okNone && element.Background().Graphic() && !element.Background().Empty())
            fCurrent = PixelsOf(*element.Background().Graphic());
    }

    bool IsOpening() const { return fKind != TOpeningKind::okNone && fCurrent.W > 0; }

    // The level picture, from the library picture as the element has it laid, or from the element's
    // own picture when it is no laid library picture (then sitting centred). sittingAt: the seat
    // the element has now, for an element turned to a wall that is neither level nor upright.
    TLevel Level(const TWallSpot* sittingAt, double halfPenNow, double halfPen) const
    {
        const TImage* library = LibraryImage();
        if (library && fKind != TOpeningKind::okCentred) {
            if (auto lay = Lay()) {
                TLevel level = Directed(*library, lay->first, halfPen);
                level.CurrentTurns = lay->second;
                return level;
            }
            if (sittingAt) {
                // Turned to a slanted wall: one of the two mirrorings of the library picture turned
                // as that wall asks.
                for (const bool mirrored : {false, true})
                    for (const bool cut : {true, false}) {
                        TLevel level = Directed(*library, mirrored, halfPenNow);
                        const double degrees = SeatDegrees(*sittingAt, Side(*sittingAt), true);
                        if (SamePixels(Turned(level.Picture, degrees, level.WallY, halfPenNow,
                                              sittingAt->Wall->Pen().Color(), cut),
                                       fCurrent))
                            return Directed(*library, mirrored, halfPen);
                    }
            }
        }
        if (library && fKind == TOpeningKind::okCentred && !Lay() && sittingAt) {
            const TLevel level{*library, library->H / 2.0, false};
            const double degrees = SeatDegrees(*sittingAt, Side(*sittingAt), false);
            for (const bool mirrored : {false, true})
                for (const bool cut : {true, false}) {
                    TImage picture = Laid(*library, mirrored, 0);
                    if (SamePixels(Turned(picture, degrees, level.WallY, halfPenNow,
                                          sittingAt->Wall->Pen().Color(), cut),
                                   fCurrent))
                        return {picture, level.WallY, false};
                }
        }
        // The element's own picture, long side level, the wall through its middle.
        const bool upright = fCurrent.H > fCurrent.W;
        TImage own = upright ? Laid(fCurrent, false, 3) : fCurrent;
        const double wallY = own.H / 2.0;
        return {std::move(own), wallY, false, upright ? 1 : 0};
    }

    // Whether the element's picture is the library's, mirrored and turned by quarters; when it is
    // not, finding out how it was turned needs the seat it has now.
    bool LaidFromLibrary() const { return Lay().has_value(); }

    // Which side of the segment the element's middle lies on: +1 along the segment's normal
    // (the direction turned a quarter clockwise on screen), -1 the other.
    int Side(const TWallSpot& spot) const
    {
        const TRect b = fElement.BoundsRect();
        return SideOf(spot, (b.Left + b.Right) / 2.0, (b.Top + b.Bottom) / 2.0);
    }

    static int SideOf(const TWallSpot& spot, double x, double y)
    {
        const TVec u = Towards(spot.A, spot.B);
        const TVec n{-u.Y, u.X};
        return Dot(n, x - spot.A.X, y - spot.A.Y) >= 0 ? 1 : -1;
    }

    // The angle the level picture turns by: its right along the segment, what stands out of the wall
    // towards side. Level pictures stand up, the side of the normal of a segment running left.
    static double SeatDegrees(const TWallSpot& spot, int side, bool directed)
    {
        double degrees = DirectionDegrees(spot.A, spot.B);
        if (directed) {
            if (side > 0)
                degrees += 180;
        } else if (degrees > 90 || degrees <= -90) {
            degrees += 180; // centred pictures turn by the least angle
        }
        while (degrees > 180)
            degrees -= 360;
        while (degrees <= -180)
            degrees += 360;
        return degrees;
    }

    // Where the element sits on the segment at along (0..1 of its length, clamped so that the
    // element stays on it), on side, and what its picture becomes.
    TSeat Plan(const TWallSpot& spot, double along, int side, const TWallSpot* sittingAt,
               bool mirror = false) const
    {
        const double halfPen = HalfPen(*spot.Wall);
        TLevel level = Level(sittingAt, sittingAt ? HalfPen(*sittingAt->Wall) : halfPen, halfPen);
        if (mirror) {
            level.Picture = Laid(level.Picture, true, 0);
            level.CurrentTurns = -1;
        }
        const double degrees = SeatDegrees(spot, side, level.Directed);
        int turns = 0;
        const bool quarter = QuarterTurns(degrees, turns);
        // Turned as it is already: its picture stays (nothing to build or compare).
        const bool unchanged = quarter && turns == level.CurrentTurns;
        TImage picture = unchanged ? TImage()
                         : quarter
                             ? Laid(level.Picture, false, turns)
                             : Turned(level.Picture, degrees, level.WallY, halfPen, spot.Wall->Pen().Color());
        const int pw = unchanged ? fCurrent.W : picture.W;
        const int ph = unchanged ? fCurrent.H : picture.H;
        // Along the wall: the middle of the picture's wall line, kept on the segment.
        const double length = std::hypot(spot.B.X - spot.A.X, spot.B.Y - spot.A.Y);
        const double half = level.Picture.W / 2.0;
        double at = std::clamp(along, 0.0, 1.0) * length;
        at = length <= 2 * half ? length / 2 : std::clamp(at, half, length - half);
        const TVec u = Towards(spot.A, spot.B);
        // From the wall line's middle to the picture's middle, in the level picture: straight up or
        // down by the wall line's distance from the middle; turned with the picture.
        const double up = level.WallY - level.Picture.H / 2.0;
        const double a = degrees * std::numbers::pi / 180;
        const double ox = up * std::sin(a), oy = -up * std::cos(a);
        const double cx = spot.A.X + u.X * at + ox, cy = spot.A.Y + u.Y * at + oy;
        const int left = static_cast<int>(std::lround(cx - pw / 2.0));
        const int top = static_cast<int>(std::lround(cy - ph / 2.0));
        TSeat seat{{left, top, left + pw, top + ph}, std::nullopt};
        if (!unchanged && !SamePixels(picture, fCurrent))
            seat.Picture = std::move(picture);
        return seat;
    }

    static double AlongOf(const TWallSpot& spot, double x, double y)
    {
        const double dx = spot.B.X - spot.A.X, dy = spot.B.Y - spot.A.Y;
        const double l2 = dx * dx + dy * dy;
        return l2 > 0 ? ((x - spot.A.X) * dx + (y - spot.A.Y) * dy) / l2 : 0;
    }

private:
    const TImage* LibraryImage() const
    {
        if (!fLibraryKnown) {
            if (const TBitmap* picture = fLibrary.Picture(fElement.Hint()))
                fLibraryImage.emplace(*picture);
            fLibraryKnown = true;
        }
        return fLibraryImage ? &*fLibraryImage : nullptr;
    }

    const std::optional<std::pair<bool, int>>& Lay() const
    {
        if (!fLayKnown) {
            const TImage* library = LibraryImage();
            fLay = library ? LayOf(fCurrent, *library) : std::nullopt;
            fLayKnown = true;
        }
        return fLay;
    }

    // The library draws doors and bays with their wall side down and what stands out of the wall up.
    TLevel Directed(const TImage& library, bool mirrored, double halfPen) const
    {
        TLevel level{Laid(library, mirrored, 0), 0, true};
        // A bay's wall line runs in the middle of its wall band; a door's opening lies on the
        // wall's face.
        level.WallY =
            fKind == TOpeningKind::okBay ? level.Picture.H - kBayWallHalf : level.Picture.H + halfPen;
        return level;
    }

    const TGraphNode& fElement;
    const TOpeningLibrary& fLibrary;
    TOpeningKind fKind = TOpeningKind::okNone;
    TImage fCurrent;
    mutable bool fLibraryKnown = false;
    mutable std::optional<TImage> fLibraryImage;
    mutable bool fLayKnown = false;
    mutable std::optional<std::pair<bool, int>> fLay;
};

void Apply(TGraphNode& element, TSeat seat)
{
    if (seat.Picture) {
        const TBitmap picture = seat.Picture->ToBitmap();
        element.Background().Assign(&picture);
    }
    if (element.BoundsRect() != seat.Bounds)
        element.SetBoundsRect(seat.Bounds);
}

constexpr std::array<std::u16string_view, 7> kOpenings = {u"门",       u"拉门(小)", u"拉门(大)", u"平窗(小)",
                                                          u"平窗(大)", u"凸窗(小)", u"凸窗(大)"};

} // namespace

// --- Kinds and library ---------------------------------------------------------------------------------

TOpeningKind OpeningKindOf(const std::u16string& hint)
{
    if (hint == u"门")
        return TOpeningKind::okSwing;
    if (hint.starts_with(u"凸窗"))
        return TOpeningKind::okBay;
    if (hint.starts_with(u"拉门") || hint.starts_with(u"平窗"))
        return TOpeningKind::okCentred;
    return TOpeningKind::okNone;
}

TOpeningKind OpeningKindOf(const TGraphObject* object)
{
    if (!object || !object->InheritsFrom(&TFPImageNode::ClassInfo))
        return TOpeningKind::okNone;
    return OpeningKindOf(object->Hint());
}

TOpeningLibrary::TOpeningLibrary() = default;
TOpeningLibrary::~TOpeningLibrary() = default;
TOpeningLibrary::TOpeningLibrary(TOpeningLibrary&&) noexcept = default;
TOpeningLibrary& TOpeningLibrary::operator=(TOpeningLibrary&&) noexcept = default;

TOpeningLibrary::TOpeningLibrary(const std::filesystem::path& programFolder)
{
    const auto categories = PaletteCategories();
    for (int c = 0; c < static_cast<int>(categories.size()); ++c)
        for (int i = 0; i < static_cast<int>(categories[c].Items.size()); ++i) {
            const std::u16string caption(categories[c].Items[i].Caption);
            if (std::find(kOpenings.begin(), kOpenings.end(), caption) == kOpenings.end())
                continue;
            try {
                auto picture = std::make_unique<TBitmap>();
                picture->LoadFromFile(PalettePicturePath(programFolder, c, i));
                fPictures[caption] = std::move(picture);
            } catch (const EGraphError&) {
            } catch (const std::runtime_error&) {
            }
        }
}

const TBitmap* TOpeningLibrary::Picture(const std::u16string& hint) const
{
    auto it = fPictures.find(hint);
    return it != fPictures.end() ? it->second.get() : nullptr;
}

// --- Finding walls -----------------------------------------------------------------------------------

TWallSpot NearestWall(TGraphControl& graph, TPoint pt, double reach,
                      const std::vector<const TGraphObject*>& skip)
{
    const int r = static_cast<int>(std::ceil(reach)) + 8; // pens are at most this thick
    std::vector<TGraphObject*> near;
    graph.FindObjectsIn({pt.X - r, pt.Y - r, pt.X + r, pt.Y + r}, near);
    TWallSpot best;
    double bestDistance = reach;
    for (TGraphObject* o : near) {
        if (!o->InheritsFrom(&TWallLine::ClassInfo) || !o->Showing() ||
            std::find(skip.begin(), skip.end(), o) != skip.end())
            continue;
        const TPoints& points = static_cast<TWallLine*>(o)->Polyline();
        for (size_t k = 1; k < points.size(); ++k) {
            const TPoint a = points[k - 1], b = points[k];
            const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
            if (l2 == 0)
                continue;
            const double t = std::clamp(((pt.X - a.X) * dx + (pt.Y - a.Y) * dy) / l2, 0.0, 1.0);
            const double d = std::hypot(a.X + t * dx - pt.X, a.Y + t * dy - pt.Y);
            if (d < bestDistance) {
                bestDistance = d;
                best = {static_cast<TWallLine*>(o), static_cast<int>(k) - 1, a, b};
            }
        }
    }
    return best;
}

double SeatReach(const TGraphNode& element)
{
    const TRect b = element.BoundsRect();
    return std::max(15.0, std::max(b.Width(), b.Height()) / 2.0);
}

// --- Seating -------------------------------------------------------------------------------------------

bool SeatOpening(TGraphNode& element, const TWallSpot& spot, TPoint at, const TOpeningLibrary& library)
{
    if (!spot)
        return false;
    TSeater seater(element, library);
    if (!seater.IsOpening())
        return false;
    const TWallSpot sitting =
        seater.LaidFromLibrary() ? TWallSpot() : SeatOf(*element.Owner(), element, library);
    // The side of the wall `at` is on; the element's own for a point on the wall's line.
    const TVec u = Towards(spot.A, spot.B);
    const bool onLine = std::abs(-u.Y * (at.X - spot.A.X) + u.X * (at.Y - spot.A.Y)) < 1;
    const int side = onLine ? seater.Side(spot) : TSeater::SideOf(spot, at.X, at.Y);
    TSeat seat = seater.Plan(spot, TSeater::AlongOf(spot, at.X, at.Y), side, sitting ? &sitting : nullptr);
    Apply(element, std::move(seat));
    return true;
}

TWallSpot SeatOf(TGraphControl& graph, const TGraphNode& element, const TOpeningLibrary& library)
{
    TSeater seater(element, library);
    if (!seater.IsOpening())
        return {};
    const TRect b = element.BoundsRect();
    const TPoint middle{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
    const int r = std::max(b.Width(), b.Height()) + 8;
    std::vector<TGraphObject*> near;
    graph.FindObjectsIn({middle.X - r, middle.Y - r, middle.X + r, middle.Y + r}, near);
    for (TGraphObject* o : near) {
        if (!o->InheritsFrom(&TWallLine::ClassInfo) || !o->Showing())
            continue;
        const TPoints& points = static_cast<TWallLine*>(o)->Polyline();
        for (size_t k = 1; k < points.size(); ++k) {
            const TWallSpot spot{static_cast<TWallLine*>(o), static_cast<int>(k) - 1, points[k - 1],
                                 points[k]};
            if (points[k - 1] == points[k])
                continue;
            // It sits there when seating it there, where it stands, would leave it as it is.
            const int side = seater.Side(spot);
            const TVec u = Towards(spot.A, spot.B);
            const double cx = (b.Left + b.Right) / 2.0, cy = (b.Top + b.Bottom) / 2.0;
            // Quick test first: the middle must be near the segment's line.
            const double across = std::abs(-u.Y * (cx - spot.A.X) + u.X * (cy - spot.A.Y));
            if (across > std::max(b.Width(), b.Height()) / 2.0 + HalfPen(*spot.Wall) + 2)
                continue;
            const double along = TSeater::AlongOf(spot, cx, cy);
            if (along < -0.01 || along > 1.01)
                continue;
            const TSeat seat = seater.Plan(spot, along, side, &spot);
            if (seat.Picture)
                continue;
            const TRect& s = seat.Bounds;
            if (std::abs(s.Left - b.Left) <= 1 && std::abs(s.Top - b.Top) <= 1 && s.Width() == b.Width() &&
                s.Height() == b.Height())
                return spot;
        }
    }
    return {};
}

TOpeningGap OpeningGapOf(TGraphControl& graph, const TGraphNode& element, const TOpeningLibrary& library)
{
    const TWallSpot spot = SeatOf(graph, element, library);
    if (!spot)
        return {};
    TSeater seater(element, library);
    const double halfPen = HalfPen(*spot.Wall);
    // The picture laid level has the wall running along its width.
    const double half = seater.Level(&spot, halfPen, halfPen).Picture.W / 2.0 - 1;
    const TRect b = element.BoundsRect();
    const double length = std::hypot(spot.B.X - spot.A.X, spot.B.Y - spot.A.Y);
    const double middle = TSeater::AlongOf(spot, (b.Left + b.Right) / 2.0, (b.Top + b.Bottom) / 2.0) * length;
    if (half <= 0)
        return {};
    return {spot.Wall, {spot.Segment, middle - half, middle + half}};
}

// --- Mirroring ----------------------------------------------------------------------------------------

namespace {

// A bottom-up uncompressed 24- or 32-bit BMP file mirrored in place; false for any other layout.
bool MirrorBmpBytes(std::vector<uint8_t>& bytes, bool horizontal)
{
    auto u32 = [&](size_t at) -> uint32_t {
        return at + 4 <= bytes.size()
                   ? bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24
                   : 0;
    };
    auto u16 = [&](size_t at) -> uint32_t {
        return at + 2 <= bytes.size() ? bytes[at] | bytes[at + 1] << 8 : 0;
    };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const uint32_t offset = u32(10), header = u32(14);
    const int32_t width = static_cast<int32_t>(u32(18)), height = static_cast<int32_t>(u32(22));
    const uint32_t bits = u16(28), compression = header >= 40 ? u32(30) : 0;
    if (header < 40 || width <= 0 || height == 0 || (bits != 24 && bits != 32) ||
        (compression != 0 && !(bits == 32 && compression == 3)))
        return false;
    const size_t pixel = bits / 8;
    const size_t stride = (static_cast<size_t>(width) * pixel + 3) / 4 * 4;
    const size_t rows = static_cast<size_t>(std::abs(height));
    if (offset > bytes.size() || (bytes.size() - offset) / stride < rows)
        return false;
    uint8_t* data = bytes.data() + offset;
    if (horizontal) {
        for (size_t y = 0; y < rows; ++y) {
            uint8_t* row = data + y * stride;
            for (size_t l = 0, r = static_cast<size_t>(width) - 1; l < r; ++l, --r)
                std::swap_ranges(row + l * pixel, row + (l + 1) * pixel, row + r * pixel);
        }
    } else {
        for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(data + top * stride, data + top * stride + width * pixel,
                             data + bottom * stride);
    }
    return true;
}

} // namespace

void FlipPicture(TGraphNode& element, bool horizontal)
{
    TGraphic* graphic = element.Background().Graphic();
    if (!graphic || graphic->Empty())
        return;
    if (graphic->ClassName() == "TBitmap") {
        std::vector<uint8_t> bytes = graphic->SaveToBytes();
        if (MirrorBmpBytes(bytes, horizontal)) {
            TBitmap mirrored;
            mirrored.LoadFromBytes(bytes);
            element.Background().Assign(&mirrored);
            element.Invalidate();
            return;
        }
    }
    const TImage source = PixelsOf(*graphic);
    TImage image(source.W, source.H);
    for (int y = 0; y < source.H; ++y)
        for (int x = 0; x < source.W; ++x)
            image.At(horizontal ? source.W - 1 - x : x, horizontal ? y : source.H - 1 - y) = source.At(x, y);
    const TBitmap mirrored = image.ToBitmap();
    element.Background().Assign(&mirrored);
    element.Invalidate();
}

namespace {

// A flip left to right runs along walls nearer level than upright (at 45 degrees too).
bool NearLevel(const TWallSpot& spot)
{
    return std::abs(spot.B.X - spot.A.X) >= std::abs(spot.B.Y - spot.A.Y);
}

} // namespace

void FlipElement(TGraphNode& element, bool horizontal, const TOpeningLibrary& library)
{
    const TWallSpot spot = SeatOf(*element.Owner(), element, library);
    if (!spot) {
        FlipPicture(element, horizontal);
        return;
    }
    const TRect b = element.BoundsRect();
    const double degrees = DirectionDegrees(spot.A, spot.B);
    int turns = 0;
    if (QuarterTurns(degrees, turns)) {
        // Level or upright: the picture mirrored as it lies; across the wall, the element mirrored
        // about the wall's middle line too.
        FlipPicture(element, horizontal);
        const bool level = turns % 2 == 0;
        if (level != horizontal) {
            if (level) {
                const int y = spot.A.Y;
                element.SetBoundsRect({b.Left, 2 * y - b.Bottom, b.Right, 2 * y - b.Top});
            } else {
                const int x = spot.A.X;
                element.SetBoundsRect({2 * x - b.Right, b.Top, 2 * x - b.Left, b.Bottom});
            }
        }
        return;
    }
    // Slanted: mirrored as it lies level, then turned to the wall again; "horizontal" is along the
    // wall for walls nearer level than upright.
    TSeater seater(element, library);
    const bool across = NearLevel(spot) != horizontal;
    const int side = seater.Side(spot);
    const double cx = (b.Left + b.Right) / 2.0, cy = (b.Top + b.Bottom) / 2.0;
    TSeat seat = seater.Plan(spot, TSeater::AlongOf(spot, cx, cy), across ? -side : side, &spot, true);
    // Its middle stays, or is mirrored about the wall's line: flipping twice puts it back.
    double mx = cx, my = cy;
    if (across) {
        const TVec u = Towards(spot.A, spot.B);
        const double d = -u.Y * (cx - spot.A.X) + u.X * (cy - spot.A.Y);
        mx = cx + 2 * d * u.Y;
        my = cy - 2 * d * u.X;
    }
    const int w = seat.Bounds.Width(), h = seat.Bounds.Height();
    const int left = static_cast<int>(std::lround(mx - w / 2.0)),
              top = static_cast<int>(std::lround(my - h / 2.0));
    seat.Bounds = {left, top, left + w, top + h};
    Apply(element, std::move(seat));
}

bool FlipOpening(TGraphNode& element, TOpeningFlip flip, const TOpeningLibrary& library)
{
    const TWallSpot spot = SeatOf(*element.Owner(), element, library);
    if (!spot)
        return false;
    FlipElement(element, (flip == TOpeningFlip::ofHinge) == NearLevel(spot), library);
    return true;
}

// --- Dragging ----------------------------------------------------------------------------------------

void TOpeningDrag::Begin(const TGraphNode& element)
{
    fStartBounds = element.BoundsRect();
    const TGraphic* picture = element.Background().Graphic();
    fStartPicture = picture ? std::shared_ptr<TGraphic>(picture->Clone()) : nullptr;
    fTurned = false;
}

void TOpeningDrag::Step(TGraphControl& graph, TGraphNode& element, int dx, int dy,
                        const TOpeningLibrary& library)
{
    if (fTurned && fStartPicture) {
        element.Background().Assign(fStartPicture.get());
        fTurned = false;
    }
    const TRect s = fStartBounds;
    const TRect free{s.Left + dx, s.Top + dy, s.Right + dx, s.Bottom + dy};
    element.SetBoundsRect(free);
    const TPoint middle{(free.Left + free.Right) / 2, (free.Top + free.Bottom) / 2};
    if (const TWallSpot spot = NearestWall(graph, middle, SeatReach(element), {&element})) {
        const TGraphic* before = element.Background().Graphic();
        SeatOpening(element, spot, middle, library);
        fTurned = element.Background().Graphic() != before;
    }
}

void TOpeningDrag::Cancel(TGraphNode& element)
{
    if (fTurned && fStartPicture)
        element.Background().Assign(fStartPicture.get());
    fTurned = false;
    element.SetBoundsRect(fStartBounds);
}

// --- Following walls -------------------------------------------------------------------------------------

void TWallFollowers::Take(TGraphControl& graph, const std::vector<TWallLine*>& walls,
                          const std::vector<const TGraphObject*>& skip, const TOpeningLibrary& library)
{
    fFollowers.clear();
    std::vector<TGraphObject*> near;
    for (TWallLine* wall : walls) {
        const TRect v = wall->VisualRect();
        graph.FindObjectsIn({v.Left - 4, v.Top - 4, v.Right + 4, v.Bottom + 4}, near);
        for (TGraphObject* o : near) {
            if (OpeningKindOf(o) == TOpeningKind::okNone ||
                std::find(skip.begin(), skip.end(), o) != skip.end())
                continue;
            if (std::any_of(fFollowers.begin(), fFollowers.end(),
                            [&](const TFollower& f) { return f.ElementID == o->ID(); }))
                continue;
            auto* element = static_cast<TGraphNode*>(o);
            const TWallSpot spot = SeatOf(graph, *element, library);
            if (spot.Wall != wall)
                continue;
            const TRect b = element->BoundsRect();
            const double cx = (b.Left + b.Right) / 2.0, cy = (b.Top + b.Bottom) / 2.0;
            fFollowers.push_back({o->ID(), wall->ID(), spot.Segment, spot.A, spot.B,
                                  TSeater::AlongOf(spot, cx, cy), TSeater::SideOf(spot, cx, cy), b,
                                  std::shared_ptr<TGraphic>(element->Background().Graphic()->Clone())});
        }
    }
}

void TWallFollowers::Follow(TGraphControl& graph, const TOpeningLibrary& library)
{
    for (const TFollower& f : fFollowers) {
        auto* element = dynamic_cast<TGraphNode*>(graph.FindObjectByID(f.ElementID));
        auto* wall = dynamic_cast<TWallLine*>(graph.FindObjectByID(f.WallID));
        if (!element || !wall || f.Segment + 1 >= wall->PointCount())
            continue;
        const TPoints& points = wall->Polyline();
        const TWallSpot spot{wall, f.Segment, points[f.Segment], points[f.Segment + 1]};
        if (spot.A == spot.B)
            continue;
        // Seated from the picture it had, so that a wall turning back and forth turns it back exactly.
        PutBack(*element, f);
        TSeater seater(*element, library);
        const TWallSpot start{wall, f.Segment, f.StartA, f.StartB};
        TSeat seat = seater.Plan(spot, f.Along, f.Side, &start);
        Apply(*element, std::move(seat));
    }
}

void TWallFollowers::PutBack(TGraphNode& element, const TFollower& f)
{
    if (!SamePixels(PixelsOf(*element.Background().Graphic()), PixelsOf(*f.StartPicture)))
        element.Background().Assign(f.StartPicture.get());
    element.SetBoundsRect(f.StartBounds);
}

void TWallFollowers::Restore(TGraphControl& graph)
{
    for (const TFollower& f : fFollowers)
        if (auto* element = dynamic_cast<TGraphNode*>(graph.FindObjectByID(f.ElementID)))
            PutBack(*element, f);
}
