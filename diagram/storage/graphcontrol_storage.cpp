// SPDX-License-Identifier: Apache-2.0
// The storage side of the graph control: documents, object lists, merging, the object-state
// snapshot of drags, and the list surgery of class conversion.
#include <algorithm>
#include <cstring>
#include <map>
#include <span>
#include <vector>

#include "diagram/finally.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/graphnode.h"
#include "diagram/storage/objectrecord.h"
#include "diagram/stream/pictureformat.h"
#include "diagram/stream/streamerrors.h"
#include "platform/files.h"

namespace {

constexpr uint8_t kDocumentSignature[4] = {0x30, 0x2E, 0x47, 0x53}; // "0.GS"
// The smallest object entry: name length, a one-byte name field, and a record with an empty class
// name. A count of entries is never believed beyond what the remaining bytes can hold.
constexpr uint64_t kMinEntrySize = 4 + 1 + 4 + 1 + 1 + 1 + 1;
constexpr int32_t kMaxClassNameField = 256;

bool IsDocumentSignature(std::span<const uint8_t> start)
{
    return start.size() >= sizeof kDocumentSignature &&
           std::memcmp(start.data(), kDocumentSignature, sizeof kDocumentSignature) == 0;
}

void ReadDocumentSignature(TStream& stream)
{
    uint8_t sig[4] = {};
    if (stream.Read(sig, 4) != 4 || !IsDocumentSignature(sig))
        throw EGraphSignatureError();
}

// A value per identifier in one block reserved up front: renumbering a read touches a few
// identifiers per newcomer, and a node allocated for each would cost more than the renumbering.
// Open addressing with linear probing, at most three quarters full; entries are never removed.
template <class V> class TIDTable
{
public:
    explicit TIDTable(size_t expected)
    {
        size_t size = 16;
        while (3 * size < 4 * expected)
            size *= 2;
        fSlots.resize(size);
    }
    // The value of id, made with `initial` when id is new.
    template <class InitFn> V& Get(uint32_t id, InitFn&& initial)
    {
        const size_t mask = fSlots.size() - 1;
        size_t i = (id * size_t{0x9E3779B1u}) & mask;
        while (fSlots[i].Used && fSlots[i].ID != id)
            i = (i + 1) & mask;
        TSlot& slot = fSlots[i];
        if (!slot.Used) {
            if (4 * (fUsed + 1) > 3 * fSlots.size()) {
                Rehash();
                return Get(id, initial);
            }
            slot.ID = id;
            slot.Value = initial();
            slot.Used = true;
            ++fUsed;
        }
        return slot.Value;
    }
    V& operator[](uint32_t id)
    {
        return Get(id, [] { return V{}; });
    }

private:
    struct TSlot
    {
        uint32_t ID = 0;
        bool Used = false;
        V Value{};
    };
    void Rehash()
    {
        std::vector<TSlot> old(fSlots.size() * 2);
        old.swap(fSlots);
        fUsed = 0;
        for (const TSlot& s : old)
            if (s.Used)
                Get(s.ID, [&] { return s.Value; });
    }
    std::vector<TSlot> fSlots;
    size_t fUsed = 0;
};

// The identifiers in use as runs of consecutive numbers, so that "the first free number from here
// upwards" costs a logarithm instead of a walk over every number in use.
class TIDRuns
{
public:
    void Add(uint32_t id)
    {
        auto next = fRuns.upper_bound(id);
        const bool joinPrev = next != fRuns.begin() && std::prev(next)->second != UINT32_MAX &&
                              std::prev(next)->second + 1 == id;
        const bool joinNext = next != fRuns.end() && id != UINT32_MAX && next->first == id + 1;
        if (joinPrev && joinNext) {
            std::prev(next)->second = next->second;
            fRuns.erase(next);
        } else if (joinPrev) {
            std::prev(next)->second = id;
        } else if (joinNext) {
            const uint32_t end = next->second;
            fRuns.erase(next);
            fRuns[id] = end;
        } else {
            fRuns[id] = id;
        }
    }
    void Remove(uint32_t id)
    {
        auto it = fRuns.upper_bound(id);
        if (it == fRuns.begin())
            return;
        --it;
        const uint32_t start = it->first, end = it->second;
        if (id > end)
            return;
        fRuns.erase(it);
        if (start < id)
            fRuns[start] = id - 1;
        if (id < end)
            fRuns[id + 1] = end;
    }
    // Adds identifiers (in any order, duplicates allowed) to runs that hold none yet.
    void AddAll(std::vector<uint32_t>& ids)
    {
        if (ids.empty())
            return;
        const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
        const uint32_t low = *lo;
        const uint64_t span = uint64_t{*hi} - low + 1;
        // Identifiers are mostly dense: a bitmap over their span is cheaper than sorting them.
        if (span > 16 * uint64_t{ids.size()}) {
            std::sort(ids.begin(), ids.end());
            AddSorted(ids);
            return;
        }
        std::vector<uint64_t> bits((span + 63) / 64);
        for (uint32_t id : ids)
            bits[(id - low) / 64] |= uint64_t{1} << ((id - low) % 64);
        uint64_t runStart = 0;
        bool inRun = false;
        for (uint64_t i = 0; i < span; ++i) {
            const uint64_t word = bits[i / 64];
            if (i % 64 == 0 && (word == 0 || word == ~uint64_t{0}) && (word != 0) == inRun) {
                i += 63; // a whole word that neither starts nor ends a run
                continue;
            }
            const bool set = (word >> (i % 64)) & 1;
            if (set && !inRun) {
                runStart = i;
                inRun = true;
            } else if (!set && inRun) {
                fRuns.emplace_hint(fRuns.end(), low + static_cast<uint32_t>(runStart),
                                   low + static_cast<uint32_t>(i - 1));
                inRun = false;
            }
        }
        if (inRun)
            fRuns.emplace_hint(fRuns.end(), low + static_cast<uint32_t>(runStart),
                               low + static_cast<uint32_t>(span - 1));
    }
    // Adds ascending identifiers (duplicates allowed) to runs that hold none yet.
    void AddSorted(const std::vector<uint32_t>& ids)
    {
        for (size_t i = 0; i < ids.size();) {
            size_t j = i;
            while (j + 1 < ids.size() && (ids[j + 1] == ids[j] || ids[j + 1] == ids[j] + 1))
                ++j;
            fRuns.emplace_hint(fRuns.end(), ids[i], ids[j]);
            i = j + 1;
        }
    }
    uint32_t FirstFreeFrom(uint32_t id) const
    {
        auto it = fRuns.upper_bound(id);
        if (it == fRuns.begin())
            return id;
        --it;
        return it->second >= id ? it->second + 1 : id;
    }

private:
    std::map<uint32_t, uint32_t> fRuns; // first -> last, inclusive
};

// Counts of holders per identifier, mirrored into runs of the identifiers with at least one. The
// counts start as the graph's identifier index has them, plus the newcomers it does not hold yet, and
// are copied from it when first touched: the index changes only at identifiers touched here first.
template <class TIDIndex> class TIDTally
{
public:
    // From the graph's identifier index (identifier -> carrier with its Count) and the identifiers
    // of the newcomers it does not hold yet.
    TIDTally(const TIDIndex& inUse, const std::vector<uint32_t>& unindexed)
        : fInUse(inUse), fCounts(2 * unindexed.size())
    {
        std::vector<uint32_t> ids;
        ids.reserve(inUse.size() + unindexed.size());
        for (const auto& [id, carrier] : inUse)
            if (carrier.Count > 0)
                ids.push_back(id);
        for (uint32_t id : unindexed) {
            ++CountOf(id);
            ids.push_back(id);
        }
        fRuns.AddAll(ids);
    }
    void Add(uint32_t id)
    {
        if (CountOf(id)++ == 0)
            fRuns.Add(id);
    }
    void Remove(uint32_t id)
    {
        int& count = CountOf(id);
        if (count > 0 && --count == 0)
            fRuns.Remove(id);
    }
    uint32_t FirstFreeFrom(uint32_t id) const { return fRuns.FirstFreeFrom(id); }

private:
    int& CountOf(uint32_t id)
    {
        return fCounts.Get(id, [&] {
            const auto base = fInUse.find(id);
            return base != fInUse.end() ? std::max(base->second.Count, 0) : 0;
        });
    }

    const TIDIndex& fInUse;
    TIDTable<int> fCounts;
    TIDRuns fRuns;
};

} // namespace

// --- Custom data -----------------------------------------------------------------------------------

void TGraphControl::FireObjectRead(TGraphObject* graphObject, TStream& stream)
{
    if (OnObjectRead)
        OnObjectRead(this, graphObject, stream);
}

void TGraphControl::FireObjectWrite(TGraphObject* graphObject, TStream& stream)
{
    if (OnObjectWrite)
        OnObjectWrite(this, graphObject, stream);
}

// --- Documents -------------------------------------------------------------------------------------

void TGraphControl::SaveToStream(TStream& stream)
{
    stream.Write(kDocumentSignature, sizeof kDocumentSignature);
    WriteObjectList(stream, fObjects);
    fModified = false;
}

void TGraphControl::LoadFromStream(TStream& stream)
{
    ReadDocumentSignature(stream);
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    Clear();
    ReadObjectList(stream);
    SaveModified = 2;
}

void TGraphControl::SaveToFile(const std::filesystem::path& filename)
{
    // A document whose pictures a read would refuse is not written: the file keeps what it held.
    uint64_t pictures = 0;
    for (int i = 0; i < fObjects.Count(); ++i) {
        const auto* node = dynamic_cast<const TGraphNode*>(fObjects.Items(i));
        const uint64_t bytes = node ? PictureDecodedBytes(node->Background()) : 0;
        if (bytes > kPictureBudgetBytes - pictures)
            throw EGraphInvalidOperation(std::string(SPictureBudgetUnsaved));
        pictures += bytes;
    }
    TMemoryStream document;
    const bool wasModified = fModified;
    SaveToStream(document);
    try {
        WriteFileAtomically(filename, document.Bytes().data(), document.Bytes().size());
    } catch (...) {
        fModified = wasModified; // nothing was saved
        throw;
    }
}

std::vector<uint8_t> TGraphControl::ReadDocumentFile(const std::filesystem::path& filename, uint64_t maxBytes)
{
    TFileReadLimits limits;
    limits.MaxBytes = maxBytes;
    limits.StartBytes = sizeof kDocumentSignature;
    limits.CheckStart = [](std::span<const uint8_t> start) {
        if (!IsDocumentSignature(start))
            throw EGraphSignatureError();
    };
    return ReadFileBytes(filename, limits);
}

void TGraphControl::LoadFromFile(const std::filesystem::path& filename)
{
    TMemoryStream document(ReadDocumentFile(filename, DocumentSizeLimit));
    LoadFromStream(document);
}

void TGraphControl::MergeFromStream(TStream& stream, int offsetX, int offsetY)
{
    ReadDocumentSignature(stream);
    TRect bounds;
    bool added = false;
    {
        BeginUpdate();
        TFinally end([this] { EndUpdate(); });
        ClearSelection();
        const int first = fObjects.Count();
        ReadObjectList(stream);
        added = fObjects.Count() > first;
        if (added) {
            // R covers the showing newcomers that have an area; a link without points has none and
            // must not stretch R to the ends of the coordinate range.
            bool hasArea = false;
            for (int i = first; i < fObjects.Count(); ++i) {
                const TGraphObject* o = fObjects.Items(i);
                const TRect& v = o->VisualRect();
                if (!o->Showing() || v.Left > v.Right || v.Top > v.Bottom)
                    continue;
                bounds = hasArea ? TRect(std::min(bounds.Left, v.Left), std::min(bounds.Top, v.Top),
                                         std::max(bounds.Right, v.Right), std::max(bounds.Bottom, v.Bottom))
                                 : v;
                hasArea = true;
            }
            // Beyond this no bound can be reached anyway; it keeps the sums below in range.
            constexpr int kFarOffset = 1 << 30;
            int dX = std::clamp(offsetX, -kFarOffset, kFarOffset);
            int dY = std::clamp(offsetY, -kFarOffset, kFarOffset);
            if (hasArea) {
                fGraphConstraints->SetSourceRect(bounds);
                fGraphConstraints->ConfineOffset(dX, dY, AllObjectSides);
            } else {
                dX = dY = 0;
            }
            if (dX != 0 || dY != 0) {
                ++SuspendQueryEvents;
                TFinally resume([this] { --SuspendQueryEvents; });
                for (int i = first; i < fObjects.Count(); ++i)
                    fObjects.Items(i)->ShiftBy(dX, dY);
                bounds = {bounds.Left + dX, bounds.Top + dY, bounds.Right + dX, bounds.Bottom + dY};
            }
            added = hasArea;
        }
    }
    SetCommandMode(TGraphCommandMode::cmEdit);
    if (added)
        ScrollInView(bounds);
}

void TGraphControl::MergeFromFile(const std::filesystem::path& filename, int offsetX, int offsetY)
{
    TMemoryStream document(ReadDocumentFile(filename, DocumentSizeLimit));
    MergeFromStream(document, offsetX, offsetY);
}

// --- Object lists ----------------------------------------------------------------------------------

void TGraphControl::WriteObjectList(TStream& stream, const TGraphObjectList& objectList)
{
    stream.WriteInt32(objectList.Count());
    for (int i = 0; i < objectList.Count(); ++i)
        WriteObject(stream, objectList.Items(i));
}

void TGraphControl::WriteObject(TStream& stream, TGraphObject* graphObject)
{
    const std::string_view name = graphObject->ClassName();
    stream.WriteInt32(static_cast<int32_t>(name.size() + 1));
    stream.Write(name.data(), name.size());
    stream.WriteByte(0);
    graphObject->SaveToStream(stream);
}

TGraphObject* TGraphControl::ReadObject(TStream& stream)
{
    const int32_t length = stream.ReadInt32();
    if (length < 1 || length > kMaxClassNameField)
        throw EGraphStreamError();
    char field[kMaxClassNameField];
    stream.ReadBuffer(field, static_cast<size_t>(length));
    const std::string_view name(field, strnlen(field, static_cast<size_t>(length)));
    const TGraphObjectClass* cls = FindClass(name);
    if (!cls || !cls->Construct)
        throw EClassNotFound(name);
    return TGraphObject::CreateLoaded(cls, this, stream);
}

void TGraphControl::ReadObjectList(TStream& stream)
{
    // One read, one budget for the pictures it decodes (load, merge and paste all come here).
    const TPictureBudget pictures;
    BeginUpdate();
    ++SuspendQueryEvents;
    ++fReading;
    TFinally end([this] {
        if (--fReading == 0) {
            // A read that failed leaves its newcomers as they were read.
            IndexNewcomers();
            FileUnfiledObjects();
        }
        --SuspendQueryEvents;
        EndUpdate();
    });
    const int first = fObjects.Count();
    const int32_t count = stream.ReadInt32();
    if (count <= 0)
        return;
    const uint64_t believable =
        std::min<uint64_t>(static_cast<uint64_t>(count), stream.Remaining() / kMinEntrySize);
    if (first + believable > static_cast<uint64_t>(fObjects.Capacity()))
        fObjects.SetCapacity(first + static_cast<int>(believable));
    fIDsInUse.reserve(fIDsInUse.size() + static_cast<size_t>(believable));
    for (int32_t i = 0; i < count; ++i)
        ReadObject(stream);
    RenumberNewObjects(first);
    IndexNewcomers();
    for (int i = first; i < fObjects.Count(); ++i)
        fObjects.Items(i)->FinishLoading();
}

void TGraphControl::RenumberNewObjects(int first)
{
    // Each newcomer takes the number AllocateID would give it, in list order. When its number
    // changes, the references of the other newcomers to the old number follow it, unless a later
    // newcomer carries that number too (it is the one the references name, as FindObjectByID takes
    // the last match) or the number was 0 (which names nothing).
    const int count = fObjects.Count();
    if (first >= count)
        return;
    // The newcomers are not in the identifier index yet (see ReadObjectList). The usual load: each
    // carries a number no other object has, and keeps it.
    const auto newcomers = static_cast<size_t>(count - first);
    // Per identifier of the newcomers: how many of them still to come carry it, and the links
    // naming it as a chain through `referrers` (entry indexes plus one, 0 ending a chain).
    struct TNewcomerID
    {
        int Carriers;
        uint32_t FirstReferrer;
        uint32_t LastReferrer;
    };
    TIDTable<TNewcomerID> table(newcomers);
    std::vector<uint32_t> unindexed;
    unindexed.reserve(newcomers);
    bool clash = false;
    for (int i = first; i < count; ++i) {
        const TGraphObject* o = fObjects.Items(i);
        const bool again = table[o->ID()].Carriers++ > 0;
        if (o->fIDIndexed) {
            clash = true; // not read here; let the general way number it
            continue;
        }
        unindexed.push_back(o->ID());
        if (o->ID() == 0 || again || (!fIDsInUse.empty() && fIDsInUse.contains(o->ID())))
            clash = true;
    }
    if (!clash)
        return;

    TIDTally tally(fIDsInUse, unindexed);
    struct TReferrer
    {
        TGraphObject* Link;
        uint32_t Next;
    };
    std::vector<TReferrer> referrers;
    auto refer = [&](uint32_t id, TGraphObject* link) {
        referrers.push_back({link, 0});
        const auto entry = static_cast<uint32_t>(referrers.size());
        TNewcomerID& named = table[id];
        if (named.LastReferrer != 0)
            referrers[named.LastReferrer - 1].Next = entry;
        else
            named.FirstReferrer = entry;
        named.LastReferrer = entry;
    };
    for (int i = first; i < count; ++i) {
        TGraphObject* o = fObjects.Items(i);
        if (o->IsLink()) {
            auto* link = static_cast<TGraphLink*>(o);
            if (link->SourceID() != 0)
                refer(link->SourceID(), o);
            if (link->TargetID() != 0 && link->TargetID() != link->SourceID())
                refer(link->TargetID(), o);
        }
    }
    for (int i = first; i < count && i < fObjects.Count(); ++i) {
        TGraphObject* o = fObjects.Items(i);
        const uint32_t oldID = o->ID();
        TNewcomerID& carried = table[oldID];
        --carried.Carriers;
        tally.Remove(oldID);
        const uint32_t start = oldID != 0 ? oldID : static_cast<uint32_t>(fObjects.Count()) + 1;
        const uint32_t newID = tally.FirstFreeFrom(start);
        tally.Add(newID);
        if (newID == oldID)
            continue;
        if (oldID == 0 || carried.Carriers > 0) {
            ChangeObjectID(o, newID);
            continue;
        }
        o->RemapID(oldID, newID);
        for (uint32_t r = table[oldID].FirstReferrer; r != 0; r = referrers[r - 1].Next)
            if (referrers[r - 1].Link != o)
                referrers[r - 1].Link->RemapID(oldID, newID);
    }
}

// --- Object-state snapshots ------------------------------------------------------------------------

void TGraphControl::SaveObjectStates(TStream& stream, const TGraphObjectList& objectList)
{
    stream.WriteInt32(objectList.Count());
    for (int i = 0; i < objectList.Count(); ++i) {
        TGraphObject* o = objectList.Items(i);
        stream.WriteInt32(static_cast<int32_t>(o->ID()));
        // A complete record, defaults included: read back over the object, it puts back every
        // property that changed since, also one that left its default.
        TGraphObject::TKeepAlive keep(o);
        o->IncludeState(TGraphObjectState::osWriting);
        TFinally done([o] { o->ExcludeState(TGraphObjectState::osWriting); });
        TPropertyWriter writer(stream);
        WriteObjectRecord(writer, *o, TRecordMode::rmComplete);
    }
}

void TGraphControl::RestoreObjectStates(TStream& stream)
{
    BeginUpdate();
    ++SuspendQueryEvents;
    TFinally end([this] {
        --SuspendQueryEvents;
        EndUpdate();
    });
    const int32_t count = stream.ReadInt32();
    for (int32_t i = 0; i < count; ++i) {
        const auto id = static_cast<uint32_t>(stream.ReadInt32());
        if (TGraphObject* o = FindObjectByID(id)) {
            o->LoadFromStream(stream);
        } else {
            // The object left the graph while the snapshot was held; its state has nowhere to go.
            TPropertyReader reader(stream);
            SkipObjectRecord(reader);
        }
    }
}

// --- Class conversion ------------------------------------------------------------------------------

void TGraphControl::ReplaceInPlace(TGraphObject* oldObject, TGraphObject* newObject)
{
    if (fObjects.Replace(oldObject, newObject) < 0)
        return;
    newObject->fInObjects = oldObject->fInObjects;
    oldObject->fInObjects = 0;
    newObject->fZStamp = oldObject->fZStamp;
    // The identifier index names the object, so it changes hands even when the identifier stays.
    newObject->fIDIndexed = oldObject->fIDIndexed;
    oldObject->fIDIndexed = false;
    for (int i = 0; newObject->fIDIndexed && i < newObject->fInObjects; ++i) {
        UnindexID(oldObject->fID, oldObject);
        IndexID(newObject->fID, newObject);
    }
    fSpatialIndex.Remove(oldObject);
    fSpatialIndex.Update(newObject, IndexRectOf(newObject));
    if (oldObject->fSelected && fSelectedObjects.Replace(oldObject, newObject) >= 0) {
        newObject->fSelected = true;
        oldObject->fSelected = false;
    }
    fDraggingObjects.Replace(oldObject, newObject);
    if (fDragSource == oldObject)
        fDragSource = newObject;
    if (fObjectAtCursor == oldObject)
        fObjectAtCursor = newObject;
    oldObject->fInBounds = newObject->fInBounds = false;
    MarkAllBoundsStale();
}
