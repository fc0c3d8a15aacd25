// SPDX-License-Identifier: Apache-2.0
// A grid of buckets over graph coordinates that answers "which objects may lie at this point" without
// walking the whole graph. Objects are filed under every cell their rectangle touches; an object
// covering very many cells is kept aside and offered for every point. The answers are candidates
// only: callers still hit-test each one, so a generous rectangle costs time, never correctness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/types.h"

class TGraphObject;

// Where the index filed an object, kept inside the object so that refiling or removing it costs no
// lookup. Filed is false while the object lies in no cell (never filed, removed, or without area).
struct TSpatialEntry
{
    TRect Rect;
    bool Filed = false;
};

class TSpatialIndex
{
public:
    // Files the object under rect, replacing whatever it was filed under before.
    void Update(TGraphObject* object, const TRect& rect);
    void Remove(TGraphObject* object);
    void Clear();
    // Appends the objects that may contain pt (each once, in no particular order).
    void Query(TPoint pt, std::vector<TGraphObject*>& out) const;
    // Appends the objects that may touch rect (an object may come more than once). False, with
    // nothing appended, when rect spans more than maxCells cells: walking everything is cheaper then.
    bool Query(const TRect& rect, std::vector<TGraphObject*>& out, int64_t maxCells) const;
    // The number of objects filed under a cell or kept aside.
    size_t Size() const { return fFiled; }
    // Whether the index holds exactly these objects, each under every cell of the rectangle it was
    // filed under (or aside); "" when it does, else what is wrong.
    std::string Check(const std::vector<const TGraphObject*>& objects) const;

private:
    static constexpr int kCellShift = 7; // 128 graph units a cell
    static constexpr int64_t kMaxCells = 64;

    static int64_t Cell(int32_t v) { return static_cast<int64_t>(v) >> kCellShift; }
    static TSpatialEntry& EntryOf(TGraphObject* object);
    static uint64_t Key(int64_t cx, int64_t cy)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
    }
    void File(TGraphObject* object, const TRect& rect);
    void Unfile(TGraphObject* object, const TRect& rect);
    static bool Oversized(const TRect& rect);

    std::unordered_map<uint64_t, std::vector<TGraphObject*>> fCells;
    size_t fFiled = 0;
    std::vector<TGraphObject*> fOversized;
};
