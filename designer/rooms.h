// SPDX-License-Identifier: Apache-2.0
// Rooms and areas: the closed regions the walls of a plan enclose, which room each is (the room-name
// text box inside it), its usable area, its width and depth, the side its windows face, and the plan's
// summary ("3室2厅1厨1卫", totals, and whether the numbers add up). Everything here is measured from
// the plan as drawn; nothing of it is stored in the document.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TGraphControl;

// A point of a region's outline, in plan units (see planscale.h: 1 unit = 2 cm).
struct TPlanPointF
{
    double X = 0;
    double Y = 0;
    friend bool operator==(const TPlanPointF&, const TPlanPointF&) = default;
};

// An outline: the outer ring first, then its holes (rings in plan units, not closed by a repeated
// point).
using TPlanRing = std::vector<TPlanPointF>;
struct TPlanRegion
{
    TPlanRing Outer;
    std::vector<TPlanRing> Holes;
};

// What a room is, from its name: 卧/房 count as 室, 厅/餐 as 厅, then 厨, 卫, 阳台; anything else is
// listed by its name and counted nowhere.
enum class TRoomKind { rkBedroom, rkLiving, rkKitchen, rkBathroom, rkBalcony, rkOther };

struct TRoomInfo
{
    std::u16string Name; // the room-name text box's caption
    uint32_t NameID = 0; // the text box's identifier in the graph
    TRoomKind Kind = TRoomKind::rkOther;
    TPlanRegion Outline;   // the region, to the inner faces of its walls
    double Area = 0;       // usable area in m²
    double Width = 0;      // 开间 in metres: the side of the smallest enclosing rectangle aligned
    double Depth = 0;      // with the room's longest wall, and the other side (进深)
    TPlanPointF LabelAt;   // where the lines under the room name start (centre of their top)
    std::u16string Facing; // 朝向 from the side its windows are on ("南", "东南", ...); empty when
                           // the room has no window or the plan no compass
};

// What the consistency check found; each comes with a message for the legend and the status bar.
struct TPlanProblem
{
    enum class TKind {
        pkNoRooms,          // no closed region holds a room name: no areas are shown
        pkNameOutside,      // a room name outside every region
        pkTwoNames,         // two room names in one region
        pkOverlappingWalls, // walls that overlap, so the parts do not add up to the whole
        pkSumMismatch,      // rooms + walls + unassigned regions differ from the total
        pkTooComplex,       // the measure ran out of its budget: no rooms or areas
    };
    TKind Kind;
    std::u16string Message;
    std::vector<uint32_t> ObjectIDs; // the text boxes or walls concerned
    // The message as the window translates it: Template (a catalog text of the context "Rooms",
    // with %1, %2, ... standing for Args) gives Message once the arguments are put in.
    std::u16string Template;
    std::vector<std::u16string> Args;
};

// A problem whose message is the template with %1, %2, ... replaced by the arguments.
TPlanProblem MakeProblem(TPlanProblem::TKind kind, std::u16string_view messageTemplate,
                         std::vector<std::u16string> args, std::vector<uint32_t> ids = {});

struct TAreaOptions
{
    // Door gaps up to this many plan units are closed when finding regions (default 60 = 1.20 m).
    double DoorGapUnits = 60;
    // What one measure may cost: past either, it stops with pkTooComplex instead of running on
    // (walls crossing by the thousand, a wall scribbled over itself).
    double BudgetSeconds = 2;
    size_t MaxRegions = 20000;
};

// How many rooms of each kind the plan has, for the layout summary.
struct TLayoutCounts
{
    int Bedrooms = 0;  // 室
    int Living = 0;    // 厅
    int Kitchens = 0;  // 厨
    int Bathrooms = 0; // 卫
    int Balconies = 0; // 阳台
};

struct TPlanAreas
{
    std::vector<TRoomInfo> Rooms;               // in the order of the plan's objects
    std::vector<TPlanRegion> UnassignedRegions; // closed regions without a room name
    double UsableArea = 0;                      // m²: all closed regions, to the walls' inner faces
    double AreaWithInnerWalls = 0;              // m²: usable area plus InnerWallArea
    double WallArea = 0;                        // m²: the walls inside the flat's outline (the outer
                                                // faces of the walls that close regions; door
                                                // openings bridged count as wall, walls standing
                                                // alone outside every region do not)
    double InnerWallArea = 0;                   // m²: of those, the walls inside the flat: all but
                                                // its outside walls (pillars and partitions)
    double UnassignedArea = 0;                  // m²
    std::u16string Layout;                      // "3室2厅1厨1卫", 阳台 listed apart ("…1卫 阳台1")
    TLayoutCounts Counts;                       // what Layout says, with its zeros
    std::optional<double> NorthDegrees;         // where north points, clockwise from up; from the
                                                // compass rose element, none without one
    std::vector<TPlanProblem> Problems;         // empty when everything adds up
    bool HasRooms() const { return !Rooms.empty(); }
};

// Measures the plan from scratch.
TPlanAreas MeasurePlan(const TGraphControl& graph, const TAreaOptions& options = {});

// What the measure reads of a plan (walls, room names, windows, the compass), copied from the graph
// so that the measure can run on another thread while the graph goes on changing.
struct TPlanReading;
std::shared_ptr<const TPlanReading> ReadPlan(const TGraphControl& graph);
// Whether two readings measure the same.
bool SameReading(const TPlanReading& a, const TPlanReading& b);
TPlanAreas MeasureReading(const TPlanReading& reading, const TAreaOptions& options = {});

// Keeps the measure of one graph and brings it up to date after edits cheaply enough to follow a
// drag: the walls' bodies are unioned by connected group and, within a group, by cells of a quadtree,
// and only the groups and cells whose walls changed are unioned again. Areas() reads the plan anew
// on every call; the graph must outlive the measurer.
class TRoomMeasurer
{
public:
    explicit TRoomMeasurer(const TGraphControl& graph, TAreaOptions options = {});
    // A measurer of readings only (Areas() is not for it).
    explicit TRoomMeasurer(TAreaOptions options);
    ~TRoomMeasurer();
    TRoomMeasurer(const TRoomMeasurer&) = delete;
    TRoomMeasurer& operator=(const TRoomMeasurer&) = delete;

    // The measure of the plan as it is now.
    const TPlanAreas& Areas();
    // The measure of a reading, on any one thread at a time; null when cancel was set before it
    // was done (the measurer then keeps what it had).
    const TPlanAreas* Measure(const TPlanReading& reading, const std::atomic<bool>* cancel = nullptr);

private:
    struct TState;
    TState* fState;
};

// Texts as the plan shows them.
// Numbers as printf writes them in the C locale ("%.2f"), for the texts below and the problems.
std::u16string NumberText(const char* format, double a, double b = 0);
std::u16string AreaText(double squareMetres);                    // "12.34 m²"
std::u16string SizeText(double widthMetres, double depthMetres); // "3.60 x 4.20 m"
TRoomKind RoomKindOf(const std::u16string& name);
// The layout summary of a set of room names: "3室2厅1厨1卫", the kinds a plan has none of left out
// ("1室1厅" for a flat without kitchen or bathroom).
TLayoutCounts LayoutCountsOf(const std::vector<std::u16string>& names);
std::u16string LayoutSummary(const TLayoutCounts& counts);
std::u16string LayoutSummary(const std::vector<std::u16string>& names);
