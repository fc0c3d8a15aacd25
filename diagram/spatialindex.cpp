// SPDX-License-Identifier: Apache-2.0
#include "diagram/spatialindex.h"

#include <algorithm>

#include "diagram/graphobject.h"

namespace {
// Order is not kept: the found element is overwritten by the last one and the last one popped, and
// only the first match is removed.
void EraseOne(std::vector<TGraphObject*>& v, TGraphObject* o)
{
    auto it = std::find(v.begin(), v.end(), o);
    if (it != v.end()) {
        *it = v.back();
        v.pop_back();
    }
}
} // namespace

TSpatialEntry& TSpatialIndex::EntryOf(TGraphObject* object)
{
    return object->fSpatialEntry;
}

bool TSpatialIndex::Oversized(const TRect& r)
{
    // The cell counts are inclusive, and the shift rounds toward negative infinity. Example: Left
    // -10 and Right 300 give cells -1 to 2, so 4 columns.
    const int64_t w = Cell(r.Right) - Cell(r.Left) + 1;
    const int64_t h = Cell(r.Bottom) - Cell(r.Top) + 1;
    // More than kMaxCells cells, such as 9 by 8 = 72, puts the object aside.
    return w * h > kMaxCells;
}

void TSpatialIndex::File(TGraphObject* object, const TRect& r)
{
    if (r.Right < r.Left || r.Bottom < r.Top)
        return; // no area: never under a point
    if (Oversized(r)) {
        fOversized.push_back(object);
        return;
    }
    for (int64_t cx = Cell(r.Left); cx <= Cell(r.Right); ++cx)
        for (int64_t cy = Cell(r.Top); cy <= Cell(r.Bottom); ++cy)
            fCells[Key(cx, cy)].push_back(object);
}

void TSpatialIndex::Unfile(TGraphObject* object, const TRect& r)
{
    if (r.Right < r.Left || r.Bottom < r.Top)
        return;
    // The rectangle must be the one used when filing, so that the same branch is taken and the
    // same cells are visited; Update and Remove pass the stored entry.Rect.
    if (Oversized(r)) {
        EraseOne(fOversized, object);
        return;
    }
    for (int64_t cx = Cell(r.Left); cx <= Cell(r.Right); ++cx)
        for (int64_t cy = Cell(r.Top); cy <= Cell(r.Bottom); ++cy) {
            auto it = fCells.find(Key(cx, cy));
            if (it == fCells.end())
                continue;
            EraseOne(it->second, object);
            // An emptied bucket is erased, so the map holds only occupied cells.
            if (it->second.empty())
                fCells.erase(it);
        }
}

void TSpatialIndex::Update(TGraphObject* object, const TRect& rect)
{
    TSpatialEntry& entry = EntryOf(object);
    if (entry.Filed) {
        // An unchanged rectangle is neither unfiled nor refiled.
        if (entry.Rect == rect)
            return;
        Unfile(object, entry.Rect);
        --fFiled;
    }
    entry.Rect = rect;
    // A rectangle without area is stored but not filed, so Size does not count it and Remove skips
    // it.
    entry.Filed = rect.Right >= rect.Left && rect.Bottom >= rect.Top;
    if (entry.Filed) {
        File(object, rect);
        ++fFiled;
    }
}

void TSpatialIndex::Remove(TGraphObject* object)
{
    TSpatialEntry& entry = EntryOf(object);
    if (!entry.Filed)
        return;
    Unfile(object, entry.Rect);
    entry.Filed = false;
    --fFiled;
}

void TSpatialIndex::Clear()
{
    // Every filed object sits in some bucket or in the aside list, so this reaches all of them;
    // one spanning several cells is reset more than once.
    for (auto& [key, objects] : fCells)
        for (TGraphObject* o : objects)
            EntryOf(o).Filed = false;
    for (TGraphObject* o : fOversized)
        EntryOf(o).Filed = false;
    fCells.clear();
    fOversized.clear();
    fFiled = 0;
}

void TSpatialIndex::Query(TPoint pt, std::vector<TGraphObject*>& out) const
{
    // The point falls in one cell, and File adds an object to a cell only once, while aside
    // objects are never in a bucket; so no object comes twice.
    auto it = fCells.find(Key(Cell(pt.X), Cell(pt.Y)));
    if (it != fCells.end())
        out.insert(out.end(), it->second.begin(), it->second.end());
    out.insert(out.end(), fOversized.begin(), fOversized.end());
}

bool TSpatialIndex::Query(const TRect& rect, std::vector<TGraphObject*>& out, int64_t maxCells) const
{
    if (rect.Right < rect.Left || rect.Bottom < rect.Top)
        return true;
    const int64_t x0 = Cell(rect.Left), x1 = Cell(rect.Right);
    const int64_t y0 = Cell(rect.Top), y1 = Cell(rect.Bottom);
    // Example: with maxCells 64, a rectangle spanning 10 by 7 cells returns false.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > maxCells)
        return false;
    for (int64_t cx = x0; cx <= x1; ++cx)
        for (int64_t cy = y0; cy <= y1; ++cy) {
            auto it = fCells.find(Key(cx, cy));
            if (it != fCells.end())
                out.insert(out.end(), it->second.begin(), it->second.end());
        }
    // An object filed under several cells of rect is appended once per such cell.
    out.insert(out.end(), fOversized.begin(), fOversized.end());
    return true;
}

std::string TSpatialIndex::Check(const std::vector<const TGraphObject*>& objects) const
{
    size_t filed = 0, expectedEntries = 0;
    for (const TGraphObject* o : objects) {
        const TSpatialEntry& entry = o->fSpatialEntry;
        if (!entry.Filed)
            continue;
        ++filed;
        const TRect& r = entry.Rect;
        auto holds = [o](const std::vector<TGraphObject*>& v) { return std::count(v.begin(), v.end(), o); };
        if (Oversized(r)) {
            ++expectedEntries;
            if (holds(fOversized) != 1)
                return "object " + std::to_string(o->ID()) + " is not kept aside once";
            continue;
        }
        // Each cell of the stored rectangle must hold the object exactly once; the entries
        // expected are summed for the total check below.
        for (int64_t cx = Cell(r.Left); cx <= Cell(r.Right); ++cx)
            for (int64_t cy = Cell(r.Top); cy <= Cell(r.Bottom); ++cy) {
                ++expectedEntries;
                auto it = fCells.find(Key(cx, cy));
                if (it == fCells.end() || holds(it->second) != 1)
                    return "object " + std::to_string(o->ID()) + " is not filed once under cell " +
                           std::to_string(cx) + "," + std::to_string(cy);
            }
    }
    if (filed != fFiled)
        return "the index counts " + std::to_string(fFiled) + " objects filed, " + std::to_string(filed) +
               " are";
    size_t entries = fOversized.size();
    for (const auto& [key, cell] : fCells)
        entries += cell.size();
    // More entries than expected means the index holds an object not in the list, or one under
    // cells of an earlier rectangle.
    if (entries != expectedEntries)
        return "the index holds " + std::to_string(entries) + " entries, " + std::to_string(expectedEntries) +
               " expected (an object no longer in the graph, or filed under an old place)";
    return {};
}
