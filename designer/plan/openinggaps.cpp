// SPDX-License-Identifier: Apache-2.0
#include "designer/plan/openinggaps.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <unordered_map>

#include "designer/openings.h"
#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphnode.h"

namespace {

// Counts the changes of plan elements in every graph: a graph's gaps found at an older count are stale.
uint64_t gChanges = 1;

// One graph's kept results: its gaps grouped by wall ID and each seated opening by element ID,
// both filled by Find.
struct TGraphGaps
{
    // The value of gChanges when the gaps were found. It starts at 0 while gChanges starts at 1
    // and only grows, so a new entry is always found on its first look-up.
    uint64_t FoundAt = 0;
    std::unordered_map<uint32_t, std::vector<TWallGap>> ByWall;
    std::unordered_map<uint32_t, TSeatedOpening> ByElement;
};

// Keyed by the graph's address; an entry stays until ForgetWallGaps erases it.
std::unordered_map<const TGraphControl*, TGraphGaps>& Kept()
{
    static std::unordered_map<const TGraphControl*, TGraphGaps> kept;
    return kept;
}

std::unique_ptr<TOpeningLibrary>& Library()
{
    static std::unique_ptr<TOpeningLibrary> library;
    return library;
}

// Rebuilds both maps from nothing. Hidden objects, non-openings and openings that sit in no wall
// are left out. A seat is kept only when its segment has a next point, and its half thickness is
// at least 0.5: pen width 0 or 1 gives 0.5, and width 6 gives 3.
void Find(TGraphControl& graph, TGraphGaps& gaps)
{
    gaps.ByWall.clear();
    gaps.ByElement.clear();
    const TOpeningLibrary& library = DrawingOpenings();
    const TGraphObjectList& objects = graph.Objects();
    for (int i = 0; i < objects.Count(); ++i) {
        TGraphObject* o = objects.Items(i);
        if (!o || !o->Showing() || OpeningKindOf(o) == TOpeningKind::okNone)
            continue;
        const TOpeningGap gap = OpeningGapOf(graph, *static_cast<TGraphNode*>(o), library);
        if (!gap.Wall)
            continue;
        gaps.ByWall[gap.Wall->ID()].push_back(gap.Gap);
        const TPoints& points = gap.Wall->Polyline();
        const auto segment = static_cast<size_t>(gap.Gap.Segment);
        if (segment + 1 < points.size())
            gaps.ByElement[o->ID()] = {points[segment], points[segment + 1], gap.Gap.From, gap.Gap.To,
                                       std::max(1, gap.Wall->Pen().Width()) / 2.0};
    }
    // Each wall's gaps are sorted by segment, then by start. For example, (segment 1, from 40)
    // comes before (2, 10), which comes before (2, 30).
    for (auto& [id, list] : gaps.ByWall)
        std::sort(list.begin(), list.end(), [](const TWallGap& a, const TWallGap& b) {
            return a.Segment != b.Segment ? a.Segment < b.Segment : a.From < b.From;
        });
}

} // namespace

namespace {

// The graph's gaps, found again when a plan element changed since.
const TGraphGaps& Current(TGraphControl& graph)
{
    // An unseen graph gets an entry with FoundAt 0 here.
    TGraphGaps& gaps = Kept()[&graph];
    if (gaps.FoundAt != gChanges) {
        // Finding them may itself report nothing; the count is taken first so that a change made
        // while they are found is not lost.
        const uint64_t at = gChanges;
        Find(graph, gaps);
        gaps.FoundAt = at;
    }
    return gaps;
}

} // namespace

// The static empty list lets a wall with no owner or no gaps still return a reference. A found
// list lives in the kept map and is replaced at that graph's next Find.
const std::vector<TWallGap>& WallGapsOf(const TWallLine& wall)
{
    static const std::vector<TWallGap> none;
    TGraphControl* graph = wall.Owner();
    if (!graph)
        return none;
    const TGraphGaps& gaps = Current(*graph);
    auto it = gaps.ByWall.find(wall.ID());
    return it != gaps.ByWall.end() ? it->second : none;
}

const TSeatedOpening* SeatedOpeningOf(const TGraphNode& element)
{
    TGraphControl* graph = element.Owner();
    if (!graph)
        return nullptr;
    const TGraphGaps& gaps = Current(*graph);
    auto it = gaps.ByElement.find(element.ID());
    return it != gaps.ByElement.end() ? &it->second : nullptr;
}

void PlanElementsChanged()
{
    // One count serves all graphs: a change in any plan makes every graph's gaps stale.
    ++gChanges;
}

void ForgetWallGaps(const TGraphControl* graph)
{
    Kept().erase(graph);
}

void UseDrawingOpenings(const std::filesystem::path& programFolder)
{
    Library() = std::make_unique<TOpeningLibrary>(programFolder);
    // Gaps found with the former library are stale too.
    ++gChanges;
}

// Built on first use only when UseDrawingOpenings has not run; later calls return the same
// library.
const TOpeningLibrary& DrawingOpenings()
{
    std::unique_ptr<TOpeningLibrary>& library = Library();
    if (!library) {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        std::filesystem::path folder = program.parent_path();
        // If reading the link or checking for meta fails, error is set and a library with no
        // folder is made instead.
        if (!error && !std::filesystem::exists(folder / "meta", error))
            folder = folder / ".." / ".." / "designer";
        library = error ? std::make_unique<TOpeningLibrary>() : std::make_unique<TOpeningLibrary>(folder);
    }
    return *library;
}
