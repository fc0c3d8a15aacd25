// SPDX-License-Identifier: Apache-2.0
#include "tools/fpdtool/areas.h"

#include <cmath>
#include <cstdio>

#include "designer/rooms.h"
#include "platform/unicode.h"
#include "tools/fpdtool/json.h"

namespace {

// Hundredths, as the plan writes them.
std::string Hundredths(double v)
{
    char buf[32];
    // The value is scaled by 100, rounded to a whole number with nearbyint and scaled back. For
    // example, 3.14159 gives 314.159, which rounds to 314 and prints as "3.14".
    const double r = std::nearbyint(v * 100) / 100;
    // A result that rounds to zero from below is -0.0. Testing against 0 replaces it with 0.0, so
    // the output is "0.00", never "-0.00".
    std::snprintf(buf, sizeof buf, "%.2f", r == 0 ? 0.0 : r);
    return buf;
}

// Plan units: whole numbers stay whole.
std::string Units(double v)
{
    char buf[32];
    // %.10g prints whole values with no decimal point (250 gives "250") and keeps up to ten
    // significant digits otherwise. The zero test folds -0.0 into 0.
    std::snprintf(buf, sizeof buf, "%.10g", v == 0 ? 0.0 : v);
    return buf;
}

// Writes a ring as an array of [x,y] pairs, for example [[0,0],[10,0]]. An empty ring gives [].
std::string Ring(const TPlanRing& ring)
{
    std::string out = "[";
    for (size_t i = 0; i < ring.size(); ++i)
        out += (i ? ",[" : "[") + Units(ring[i].X) + "," + Units(ring[i].Y) + "]";
    return out + "]";
}

// Returns the outline and holes members without surrounding braces, so a caller can either wrap
// them in an object or append them to a room's members.
std::string Region(const TPlanRegion& region)
{
    std::string out = "\"outline\":" + Ring(region.Outer) + ",\"holes\":[";
    for (size_t i = 0; i < region.Holes.size(); ++i)
        out += (i ? "," : "") + Ring(region.Holes[i]);
    return out + "]";
}

// rkOther, like any value outside the listed cases, falls through to the return after the switch.
const char* KindName(TRoomKind kind)
{
    switch (kind) {
    case TRoomKind::rkBedroom:
        return "rkBedroom";
    case TRoomKind::rkLiving:
        return "rkLiving";
    case TRoomKind::rkKitchen:
        return "rkKitchen";
    case TRoomKind::rkBathroom:
        return "rkBathroom";
    case TRoomKind::rkBalcony:
        return "rkBalcony";
    case TRoomKind::rkOther:
        break;
    }
    return "rkOther";
}

// pkSumMismatch, and any unlisted value, falls through to the final return.
const char* ProblemName(TPlanProblem::TKind kind)
{
    switch (kind) {
    case TPlanProblem::TKind::pkNoRooms:
        return "pkNoRooms";
    case TPlanProblem::TKind::pkNameOutside:
        return "pkNameOutside";
    case TPlanProblem::TKind::pkTwoNames:
        return "pkTwoNames";
    case TPlanProblem::TKind::pkOverlappingWalls:
        return "pkOverlappingWalls";
    case TPlanProblem::TKind::pkTooComplex:
        return "pkTooComplex";
    case TPlanProblem::TKind::pkSumMismatch:
        break;
    }
    return "pkSumMismatch";
}

} // namespace

std::string AreasJson(const TPlanAreas& areas)
{
    std::string out = "{\"rooms\":[";
    for (size_t i = 0; i < areas.Rooms.size(); ++i) {
        const TRoomInfo& r = areas.Rooms[i];
        // The first element is preceded only by a newline and each later one by a comma and a
        // newline, so every element sits on its own line.
        out += i ? ",\n" : "\n";
        out += "{\"name\":" + JsonString(r.Name) + ",\"id\":" + std::to_string(r.NameID) + ",\"kind\":\"" +
               KindName(r.Kind) + "\",\"area\":" + Hundredths(r.Area) + ",\"width\":" + Hundredths(r.Width) +
               ",\"depth\":" + Hundredths(r.Depth) + ",\"facing\":" + JsonString(r.Facing) + "," +
               Region(r.Outline) + "}";
    }
    // An empty array closes on the same line as "[]". A non-empty one gets its closing bracket on
    // a line of its own.
    out += areas.Rooms.empty() ? "],\n" : "\n],\n";
    out += "\"unassignedRegions\":[";
    for (size_t i = 0; i < areas.UnassignedRegions.size(); ++i)
        out += (i ? ",\n{" : "\n{") + Region(areas.UnassignedRegions[i]) + "}";
    out += areas.UnassignedRegions.empty() ? "],\n" : "\n],\n";
    out += "\"usableArea\":" + Hundredths(areas.UsableArea) +
           ",\"areaWithInnerWalls\":" + Hundredths(areas.AreaWithInnerWalls) +
           ",\"wallArea\":" + Hundredths(areas.WallArea) +
           ",\"innerWallArea\":" + Hundredths(areas.InnerWallArea) +
           ",\"unassignedArea\":" + Hundredths(areas.UnassignedArea) + ",\n";
    const TLayoutCounts& c = areas.Counts;
    out += "\"layout\":" + JsonString(areas.Layout) +
           ",\"counts\":{\"bedrooms\":" + std::to_string(c.Bedrooms) +
           ",\"living\":" + std::to_string(c.Living) + ",\"kitchens\":" + std::to_string(c.Kitchens) +
           ",\"bathrooms\":" + std::to_string(c.Bathrooms) + ",\"balconies\":" + std::to_string(c.Balconies) +
           "},\"north\":" + (areas.NorthDegrees ? Units(*areas.NorthDegrees) : std::string("null")) + ",\n";
    out += "\"problems\":[";
    for (size_t i = 0; i < areas.Problems.size(); ++i) {
        const TPlanProblem& p = areas.Problems[i];
        out += i ? ",\n" : "\n";
        out += std::string("{\"kind\":\"") + ProblemName(p.Kind) + "\",\"message\":" + JsonString(p.Message) +
               ",\"objects\":[";
        for (size_t k = 0; k < p.ObjectIDs.size(); ++k)
            out += (k ? "," : "") + std::to_string(p.ObjectIDs[k]);
        out += "]}";
    }
    out += areas.Problems.empty() ? "]}\n" : "\n]}\n";
    return out;
}

// Returns the text for the first pkTooComplex problem found and an empty string when there is
// none.
std::string TooComplexText(const TPlanAreas& areas)
{
    for (const TPlanProblem& p : areas.Problems)
        if (p.Kind == TPlanProblem::TKind::pkTooComplex)
            return "the plan is too complex to measure its rooms (" + Utf16ToUtf8(p.Message) +
                   "): its walls cross or overlap beyond what can be measured in time; no areas were "
                   "written\n";
    return {};
}
