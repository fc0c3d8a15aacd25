// SPDX-License-Identifier: Apache-2.0
#include "diagram/storage/graphhistory.h"

#include <algorithm>
#include <cstring>

#include "diagram/finally.h"
#include "diagram/graphobject.h"
#include "diagram/storage/objectrecord.h"
#include "diagram/stream/stream.h"

// --- Writing an object as a snapshot --------------------------------------------------------------

void TGraphControl::WriteObjectSnapshot(TStream& stream, TGraphObject* graphObject)
{
    const std::string_view name = graphObject->ClassName();
    stream.WriteInt32(static_cast<int32_t>(name.size() + 1));
    stream.Write(name.data(), name.size());
    stream.WriteByte(0);
    TGraphObject::TKeepAlive keep(graphObject);
    graphObject->IncludeState(TGraphObjectState::osWriting);
    TFinally done([graphObject] { graphObject->ExcludeState(TGraphObjectState::osWriting); });
    TPropertyWriter writer(stream);
    WriteObjectRecord(writer, *graphObject, TRecordMode::rmComplete);
}

namespace {

// The record of a snapshot, after its class name.
std::span<const uint8_t> RecordOf(const std::vector<uint8_t>& snapshot)
{
    int32_t nameLength = 0;
    std::memcpy(&nameLength, snapshot.data(), sizeof nameLength);
    const size_t skip = sizeof nameLength + static_cast<size_t>(nameLength);
    return std::span<const uint8_t>(snapshot).subspan(skip);
}

} // namespace

// --- Edits -----------------------------------------------------------------------------------------

std::vector<uint32_t> TGraphEdit::ChangedIDs() const
{
    std::vector<uint32_t> ids;
    ids.reserve(fChanged.size());
    for (const TState& s : fChanged)
        ids.push_back(s.ID);
    std::sort(ids.begin(), ids.end());
    return ids;
}

size_t TGraphEdit::Bytes() const
{
    size_t n = sizeof *this;
    for (const TState& s : fChanged)
        n += sizeof s + s.Before.capacity() + s.After.capacity();
    for (const auto* list : {&fRemoved, &fInserted})
        for (const TPlaced& p : *list)
            n += sizeof p + p.Record.capacity();
    return n + fMoved.size() * sizeof(TMove);
}

bool TGraphEdit::Merge(TGraphEdit&& later)
{
    if (!StatesOnly() || !later.StatesOnly())
        return false;
    for (TState& s : later.fChanged) {
        auto it =
            std::find_if(fChanged.begin(), fChanged.end(), [&](const TState& t) { return t.ID == s.ID; });
        if (it == fChanged.end())
            fChanged.push_back(std::move(s));
        else
            it->After = std::move(s.After);
    }
    // A state that came back to where it started is no change at all.
    std::erase_if(fChanged, [](const TState& s) { return s.Before == s.After; });
    return true;
}

// --- The history -----------------------------------------------------------------------------------

TGraphHistory::TGraphHistory(TGraphControl& graph) : fGraph(graph)
{
    fGraph.SetChangeObserver(this);
    Reset();
}

TGraphHistory::~TGraphHistory()
{
    if (fGraph.ChangeObserver() == this)
        fGraph.SetChangeObserver(nullptr);
}

TGraphHistory::TBytes TGraphHistory::Snapshot(TGraphObject* graphObject)
{
    TMemoryStream s;
    fGraph.WriteObjectSnapshot(s, graphObject);
    return s.TakeBytes();
}

void TGraphHistory::ForgetPending()
{
    fTouched.clear();
    fAdded.clear();
    fRemovedIDs.clear();
    fReordered.clear();
    fStructure = false;
}

void TGraphHistory::TakeOrder()
{
    const TGraphObjectList& objects = fGraph.Objects();
    fOrder.resize(static_cast<size_t>(objects.Count()));
    for (int i = 0; i < objects.Count(); ++i)
        fOrder[static_cast<size_t>(i)] = objects.Items(i)->ID();
}

void TGraphHistory::Reset(bool deferred)
{
    fGraph.SetChangeObserver(this);
    ForgetPending();
    fShadow.clear();
    TakeOrder();
    fShadow.reserve(fOrder.size());
    fBuilt = 0;
    fDeferred = true;
    if (!deferred)
        BuildSome(fOrder.size());
}

bool TGraphHistory::BuildSome(size_t count)
{
    if (!fDeferred)
        return true;
    // Called from a change report too, when Objects may just have lost or gained one: the objects
    // are found by identifier. Nothing else changed since Reset.
    const size_t end = count >= fOrder.size() - fBuilt ? fOrder.size() : fBuilt + count;
    for (; fBuilt < end; ++fBuilt)
        if (TGraphObject* o = fGraph.FindObjectByID(fOrder[fBuilt]))
            fShadow[fOrder[fBuilt]] = Snapshot(o);
    fDeferred = fBuilt < fOrder.size();
    return !fDeferred;
}

void TGraphHistory::Suspend()
{
    if (fGraph.ChangeObserver() == this)
        fGraph.SetChangeObserver(nullptr);
    ForgetPending();
}

size_t TGraphHistory::ShadowBytes() const
{
    size_t n = fOrder.capacity() * sizeof(uint32_t) + fShadow.bucket_count() * sizeof(void*);
    for (const auto& [id, record] : fShadow)
        n += sizeof(std::pair<const uint32_t, TBytes>) + 2 * sizeof(void*) + record.capacity();
    return n;
}

// A change that comes before the records of a deferred start are all taken finds the others as they
// were; the changed object's own record is taken as it is now (its change is not undone then).
void TGraphHistory::ObjectAdded(TGraphObject* graphObject)
{
    if (fApplying)
        return;
    BuildSome(fOrder.size());
    fAdded.insert(graphObject);
    fStructure = true;
}

void TGraphHistory::ObjectRemoved(TGraphObject* graphObject)
{
    if (fApplying)
        return;
    if (!Complete()) {
        BuildSome(fOrder.size());
        // It left the index already, but is whole still: as it was before this change.
        if (!fAdded.count(graphObject) && !fShadow.count(graphObject->ID()))
            fShadow[graphObject->ID()] = Snapshot(graphObject);
    }
    if (fAdded.erase(graphObject) == 0)
        fRemovedIDs.push_back(graphObject->ID());
    fTouched.erase(graphObject);
    fReordered.erase(graphObject);
    fStructure = true;
}

void TGraphHistory::ObjectReordered(TGraphObject* graphObject)
{
    if (fApplying)
        return;
    BuildSome(fOrder.size());
    if (!fAdded.count(graphObject))
        fReordered.insert(graphObject);
    fStructure = true;
}

void TGraphHistory::ObjectDataChanged(TGraphObject* graphObject)
{
    if (fApplying)
        return;
    BuildSome(fOrder.size());
    fTouched.insert(graphObject);
}

std::unique_ptr<TGraphEdit> TGraphHistory::Commit()
{
    auto edit = std::make_unique<TGraphEdit>();
    const TGraphObjectList& objects = fGraph.Objects();
    if (fStructure) {
        // The objects that neither left, came nor moved keep their order; one pass over the old order
        // finds where the leaving and moving ones stood, one over Objects where the coming and moving
        // ones stand now.
        const std::unordered_set<uint32_t> removed(fRemovedIDs.begin(), fRemovedIDs.end());
        std::unordered_map<uint32_t, int> movedFrom;
        for (TGraphObject* o : fReordered)
            movedFrom.emplace(o->ID(), -1);
        if (!removed.empty() || !movedFrom.empty()) {
            for (size_t i = 0; i < fOrder.size(); ++i) {
                const uint32_t id = fOrder[i];
                if (removed.count(id)) {
                    auto node = fShadow.extract(id);
                    if (!node.empty())
                        edit->fRemoved.push_back({id, static_cast<int>(i), std::move(node.mapped())});
                } else if (auto it = movedFrom.find(id); it != movedFrom.end()) {
                    it->second = static_cast<int>(i);
                }
            }
        }
        if (!fAdded.empty() || !fReordered.empty()) {
            for (int i = 0; i < objects.Count(); ++i) {
                TGraphObject* o = objects.Items(i);
                if (fAdded.count(o))
                    edit->fInserted.push_back({o->ID(), i, Snapshot(o)});
                else if (fReordered.count(o))
                    // Even one back at its old index: the others around it may have moved.
                    if (const int from = movedFrom[o->ID()]; from >= 0)
                        edit->fMoved.push_back({o->ID(), from, i});
            }
        }
        for (const TGraphEdit::TPlaced& p : edit->fInserted)
            fShadow[p.ID] = p.Record;
        TakeOrder();
        fBuilt = fOrder.size();
    }
    for (TGraphObject* o : fTouched) {
        if (fAdded.count(o))
            continue;
        auto it = fShadow.find(o->ID());
        if (it == fShadow.end())
            continue;
        TBytes now = Snapshot(o);
        if (now == it->second)
            continue;
        edit->fChanged.push_back({o->ID(), it->second, now});
        it->second = std::move(now);
    }
    // One order for the same change, whichever order the graph reported it in.
    std::sort(edit->fChanged.begin(), edit->fChanged.end(),
              [](const TGraphEdit::TState& a, const TGraphEdit::TState& b) { return a.ID < b.ID; });
    ForgetPending();
    return edit;
}

void TGraphHistory::Apply(const std::vector<TGraphEdit::TPlaced>& leaving,
                          const std::vector<TGraphEdit::TPlaced>& coming,
                          const std::vector<std::pair<uint32_t, int>>& moving, bool after,
                          const std::vector<TGraphEdit::TState>& states)
{
    fApplying = true;
    fGraph.BeginUpdate();
    fGraph.BeginRestoringStates();
    TFinally end([this] {
        fGraph.EndRestoringStates();
        fGraph.EndUpdate();
        fApplying = false;
    });
    TGraphObjectList& objects = fGraph.Objects();
    // What leaves goes first, so that what comes back finds its identifiers free.
    for (auto it = leaving.rbegin(); it != leaving.rend(); ++it) {
        if (TGraphObject* o = fGraph.FindObjectByID(it->ID))
            o->Free();
        fShadow.erase(it->ID);
    }
    // What comes back is read as one list (references between the objects resolve once all are in),
    // appended, then put in place with the objects that move.
    if (!coming.empty()) {
        TMemoryStream list;
        list.WriteInt32(static_cast<int32_t>(coming.size()));
        for (const TGraphEdit::TPlaced& p : coming)
            list.Write(p.Record.data(), p.Record.size());
        list.SetPosition(0);
        fGraph.ReadObjectList(list);
    }
    std::vector<std::pair<int, uint32_t>> placed; // (index, identifier)
    placed.reserve(coming.size() + moving.size());
    for (const TGraphEdit::TPlaced& p : coming)
        placed.emplace_back(p.Index, p.ID);
    for (const auto& [id, index] : moving)
        placed.emplace_back(index, id);
    std::sort(placed.begin(), placed.end());
    if (!placed.empty()) {
        // All of them to the end first: what stays in front is then in its right order, and placing
        // them by rising index puts each where it belongs.
        std::vector<TGraphObject*> found;
        found.reserve(placed.size());
        for (const auto& [index, id] : placed)
            found.push_back(fGraph.FindObjectByID(id));
        for (TGraphObject* o : found)
            if (o)
                objects.Move(objects.IndexOf(o), objects.Count() - 1);
        for (size_t k = 0; k < placed.size(); ++k)
            if (TGraphObject* o = found[k]; o && placed[k].first < objects.Count())
                objects.Move(objects.IndexOf(o), placed[k].first);
    }
    if (!states.empty()) {
        TMemoryStream s;
        s.WriteInt32(static_cast<int32_t>(states.size()));
        auto put = [&](uint32_t id, const TBytes& snapshot) {
            s.WriteInt32(static_cast<int32_t>(id));
            const auto record = RecordOf(snapshot);
            s.Write(record.data(), record.size());
        };
        for (const TGraphEdit::TState& st : states)
            put(st.ID, after ? st.After : st.Before);
        // Where they stand now and where they go both need painting: a state read back in one piece
        // does not always report the place it left.
        auto repaint = [&] {
            for (const TGraphEdit::TState& st : states)
                if (TGraphObject* o = fGraph.FindObjectByID(st.ID))
                    o->Invalidate();
        };
        repaint();
        s.SetPosition(0);
        fGraph.RestoreObjectStates(s);
        repaint();
    }
    for (const TGraphEdit::TPlaced& p : coming)
        fShadow[p.ID] = p.Record;
    for (const TGraphEdit::TState& st : states)
        fShadow[st.ID] = after ? st.After : st.Before;
    TakeOrder();
}

void TGraphHistory::Undo(const TGraphEdit& edit)
{
    BuildSome(fOrder.size());
    ForgetPending();
    std::vector<std::pair<uint32_t, int>> moving;
    for (const TGraphEdit::TMove& m : edit.fMoved)
        moving.emplace_back(m.ID, m.From);
    Apply(edit.fInserted, edit.fRemoved, moving, false, edit.fChanged);
    ForgetPending();
}

void TGraphHistory::Redo(const TGraphEdit& edit)
{
    BuildSome(fOrder.size());
    ForgetPending();
    std::vector<std::pair<uint32_t, int>> moving;
    for (const TGraphEdit::TMove& m : edit.fMoved)
        moving.emplace_back(m.ID, m.To);
    Apply(edit.fRemoved, edit.fInserted, moving, true, edit.fChanged);
    ForgetPending();
}
