// SPDX-License-Identifier: Apache-2.0
// Doors and windows in walls. A door or window picture element (told by its hint, which the palette
// gives it: 门, 拉门(小), 平窗(大), 凸窗(小), ...) dropped or dragged near a wall turns to the wall's
// direction and sits in it; a wall that moves takes the elements sitting in it along. Which wall an
// element sits in is never stored: it is found again from the geometry (the element's wall line lies
// on a wall segment and its long side follows it), so plans stay plain documents.
//
// Each opening has a wall line: the line of the picture that lies on the wall's centre line. Windows
// and sliding doors are drawn centred on it; a bay window's wall is the band along one long side
// with the bay standing out of it; a swinging door's opening is one side of its square, which lies
// on the wall's face with the leaf swinging into the room. Bay windows and doors stand on the side of
// the wall the element came from.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "designer/plan/wallshape.h"
#include "platform/types.h"

class TBitmap;
class TGraphic;
class TGraphControl;
class TGraphNode;
class TGraphObject;
class TWallLine;

enum class TOpeningKind {
    okNone,    // not a door or window
    okCentred, // windows and sliding doors: the wall runs through the middle of the picture
    okBay,     // bay windows: the wall is the band along one long side
    okSwing,   // swinging doors: one side of the square is the opening
};

TOpeningKind OpeningKindOf(const std::u16string& hint);
// The element's kind: okNone for anything but a picture element with an opening's hint.
TOpeningKind OpeningKindOf(const TGraphObject* object);

// The library pictures of the openings, as the palette makes them, for telling which way an
// element's picture lies now (a door's opening side, a bay's wall side). Pictures that cannot be
// read are left out; their elements then sit centred.
class TOpeningLibrary
{
public:
    TOpeningLibrary();
    explicit TOpeningLibrary(const std::filesystem::path& programFolder);
    ~TOpeningLibrary();
    TOpeningLibrary(TOpeningLibrary&&) noexcept;
    TOpeningLibrary& operator=(TOpeningLibrary&&) noexcept;
    // The palette's picture of the opening of that hint, or none.
    const TBitmap* Picture(const std::u16string& hint) const;

private:
    std::map<std::u16string, std::unique_ptr<TBitmap>> fPictures;
};

// A place on a wall: segment Segment of Wall, from A to B.
struct TWallSpot
{
    TWallLine* Wall = nullptr;
    int Segment = -1;
    TPoint A, B;
    explicit operator bool() const { return Wall != nullptr; }
};

// The wall segment nearest to pt within reach (plan units), found through the graph's spatial index;
// walls in skip are passed over.
TWallSpot NearestWall(TGraphControl& graph, TPoint pt, double reach,
                      const std::vector<const TGraphObject*>& skip = {});

// How far from a wall an element may be dropped and still go into it: half its longer side, at least
// 15 units.
double SeatReach(const TGraphNode& element);

// Puts the opening into the wall segment: turns its picture so that its wall line follows the
// segment (quarter turns for level and upright walls, the picture turned by the wall's angle for any
// other), moves its wall line onto the wall (a door's opening onto the wall's face), its middle as
// near to the point `at` along the segment as the segment's length allows, on the side of the wall
// its middle is on now. False, with nothing changed, for an element that is no opening.
bool SeatOpening(TGraphNode& element, const TWallSpot& spot, TPoint at, const TOpeningLibrary& library);

// The wall segment the opening sits in now, by geometry; none when it sits in no wall.
TWallSpot SeatOf(TGraphControl& graph, const TGraphNode& element, const TOpeningLibrary& library);

// The stretch of its wall segment an opening sitting in a wall cuts out of it: its picture's width
// along the wall less the picture's white margin, so that the wall's cut ends meet the door's jambs and
// the window's frame. Wall is null when the element sits in no wall.
struct TOpeningGap
{
    TWallLine* Wall = nullptr;
    TWallGap Gap;
};
TOpeningGap OpeningGapOf(TGraphControl& graph, const TGraphNode& element, const TOpeningLibrary& library);

// Mirrors the element's picture left to right (horizontal) or top to bottom. A bitmap is mirrored in
// its stored bytes, so that mirroring twice gives back the very bytes it had.
void FlipPicture(TGraphNode& element, bool horizontal);
// The flip command on one element: its picture mirrored; an opening sitting in a wall stays in it,
// a flip across the wall taking it to the wall's other side (the door opens into the other room),
// one along the wall swapping its ends (the hinge goes to the other jamb).
void FlipElement(TGraphNode& element, bool horizontal, const TOpeningLibrary& library);

// The two flips of a door sitting in a wall, whichever way the wall runs: its swing to the wall's
// other side (it opens into the other room), or its hinge to the other jamb. False, with nothing
// changed, for an element that sits in no wall.
enum class TOpeningFlip { ofSwing, ofHinge };
bool FlipOpening(TGraphNode& element, TOpeningFlip flip, const TOpeningLibrary& library);

// A door or window dragged by the pointer: at every step it goes where the pointer takes it and,
// near a wall, into the wall; it leaves the wall again when dragged away, its picture as it was.
class TOpeningDrag
{
public:
    void Begin(const TGraphNode& element);
    // The element at its starting place moved by dx, dy, then seated in the nearest wall if any.
    void Step(TGraphControl& graph, TGraphNode& element, int dx, int dy, const TOpeningLibrary& library);
    // Back where it started, with the picture it had.
    void Cancel(TGraphNode& element);

private:
    TRect fStartBounds;
    std::shared_ptr<TGraphic> fStartPicture;
    bool fTurned = false; // its picture is not the starting one
};

// The openings sitting in some walls, and where along them, so that they can follow when the walls
// move: Take before the move, Follow after every step of it, Restore when the move is cancelled.
class TWallFollowers
{
public:
    // Remembers the openings sitting in the walls (openings in skip are left alone: they move by
    // themselves).
    void Take(TGraphControl& graph, const std::vector<TWallLine*>& walls,
              const std::vector<const TGraphObject*>& skip, const TOpeningLibrary& library);
    // Seats each remembered opening again at the same place along its wall's segment as it is now.
    void Follow(TGraphControl& graph, const TOpeningLibrary& library);
    // Puts the openings back as they were at Take.
    void Restore(TGraphControl& graph);
    void Clear() { fFollowers.clear(); }
    bool Empty() const { return fFollowers.empty(); }

private:
    struct TFollower
    {
        uint32_t ElementID;
        uint32_t WallID;
        int Segment;
        TPoint StartA, StartB; // the segment when the move began
        double Along;          // of the segment's length, 0 at its start
        int Side;              // +1 or -1: which side of the segment the element stands on
        TRect StartBounds;
        std::shared_ptr<TGraphic> StartPicture;
    };
    static void PutBack(TGraphNode& element, const TFollower& follower);
    std::vector<TFollower> fFollowers;
};
