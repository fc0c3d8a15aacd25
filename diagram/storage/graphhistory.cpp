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

// Positions (into seq) of one longest strictly increasing subsequence of seq.
std::vector<size_t> LongestIncreasing(const std::vector<int>& seq)
{
    std::vector<size_t> tails; // tails[k]: position of the smallest tail of an increasing run of k + 1
    std::vector<size_t> before(seq.size(), SIZE_MAX);
    for (size_t i = 0; i < seq.size(); ++i) {
        auto it =
            std::lower_bound(tails.begin(), tails.end(), seq[i], [&](size_t p, int v) { return seq[p] < v; });
        if (it != tails.begin())
            before[i] = *(it - 1);
        if (it == tails.end())
            tails.push_back(i);
        else
            *it = i;
    }
    std::vector<size_t> run;
    for (size_t p = tails.empty() ? SIZE_MAX : tails.back(); p != SIZE_MAX; p = before[p])
        run.push_back(p);
    std::reverse(run.begin(), run.end());
    return run;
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
    fStructure = false;
}

void TGraphHistory::TakeOrder()
{
    const TGraphObjectList& objects = fGraph.Objects();
    fOrder.resize(static_cast<size_t>(objects.Count()));
    for (int i = 0; i < objects.Count(); ++i)
        fOrder[static_cast<size_t>(i)] = objects.Items(i)->ID();
}

void TGraphHistory::Reset()
{
    ForgetPending();
    fShadow.clear();
    const TGraphObjectList& objects = fGraph.Objects();
    fShadow.reserve(static_cast<size_t>(objects.Count()));
    for (int i = 0; i < objects.Count(); ++i)
        fShadow[objects.Items(i)->ID()] = Snapshot(objects.Items(i));
    TakeOrder();
}

size_t TGraphHistory::ShadowBytes() const
{
    size_t n = fOrder.capacity() * sizeof(uint32_t) + fShadow.bucket_count() * sizeof(void*);
    for (const auto& [id, record] : fShadow)
        n += sizeof(std::pair<const uint32_t, TBytes>) + 2 * sizeof(void*) + record.capacity();
    return n;
}

void TGraphHistory::ObjectAdded(TGraphObject* graphObject)
{
    if (fApplying)
        return;
    fAdded.insert(graphObject);
    fStructure = true;
}

void TGraphHistory::ObjectRemoved(TGraphObject* graphObject)
{
    if (fApplying)
        return;
    fAdded.erase(graphObject);
    fTouched.erase(graphObject);
    fStructure = true;
}

void TGraphHistory::ObjectReordered(TGraphObject*)
{
    if (!fApplying)
        fStructure = true;
}

void TGraphHistory::ObjectDataChanged(TGraphObject* graphObject)
{
    if (!fApplying)
        fTouched.insert(graphObject);
}

std::unique_ptr<TGraphEdit> TGraphHistory::Commit()
{
    auto edit = std::make_unique<TGraphEdit>();
    const TGraphObjectList& objects = fGraph.Objects();
    if (fStructure) {
        // Where each object that stays stood at the last commit; the newcomers are the ones the graph
        // reported as added (an identifier may come back on a new object after its old one left).
        std::unordered_map<uint32_t, int> was;
        was.reserve(fOrder.size());
        for (size_t i = 0; i < fOrder.size(); ++i)
            was.emplace(fOrder[i], static_cast<int>(i));
        std::vector<char> stays(fOrder.size(), 0);
        std::vector<int> fromOfStaying; // the old places of the objects that stay, in today's order
        std::vector<int> toOfStaying;   // their places today
        for (int i = 0; i < objects.Count(); ++i) {
            TGraphObject* o = objects.Items(i);
            const auto it = fAdded.count(o) ? was.end() : was.find(o->ID());
            if (it == was.end()) {
                edit->fInserted.push_back({o->ID(), i, Snapshot(o)});
                continue;
            }
            stays[static_cast<size_t>(it->second)] = 1;
            fromOfStaying.push_back(it->second);
            toOfStaying.push_back(i);
        }
        for (size_t i = 0; i < fOrder.size(); ++i) {
            if (stays[i])
                continue;
            auto node = fShadow.extract(fOrder[i]);
            edit->fRemoved.push_back({fOrder[i], static_cast<int>(i), std::move(node.mapped())});
        }
        // The objects that stay keep their order but for the fewest that moved: those off a longest
        // run of rising old places.
        if (!std::is_sorted(fromOfStaying.begin(), fromOfStaying.end())) {
            std::vector<char> inRun(fromOfStaying.size(), 0);
            for (size_t p : LongestIncreasing(fromOfStaying))
                inRun[p] = 1;
            for (size_t p = 0; p < fromOfStaying.size(); ++p)
                if (!inRun[p])
                    edit->fMoved.push_back(
                        {objects.Items(toOfStaying[p])->ID(), fromOfStaying[p], toOfStaying[p]});
        }
        for (const TGraphEdit::TPlaced& p : edit->fInserted)
            fShadow[p.ID] = p.Record;
        TakeOrder();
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
        s.SetPosition(0);
        fGraph.RestoreObjectStates(s);
    }
    for (const TGraphEdit::TPlaced& p : coming)
        fShadow[p.ID] = p.Record;
    for (const TGraphEdit::TState& st : states)
        fShadow[st.ID] = after ? st.After : st.Before;
    TakeOrder();
}

void TGraphHistory::Undo(const TGraphEdit& edit)
{
    ForgetPending();
    std::vector<std::pair<uint32_t, int>> moving;
    for (const TGraphEdit::TMove& m : edit.fMoved)
        moving.emplace_back(m.ID, m.From);
    Apply(edit.fInserted, edit.fRemoved, moving, false, edit.fChanged);
    ForgetPending();
}

void TGraphHistory::Redo(const TGraphEdit& edit)
{
    ForgetPending();
    std::vector<std::pair<uint32_t, int>> moving;
    for (const TGraphEdit::TMove& m : edit.fMoved)
        moving.emplace_back(m.ID, m.To);
    Apply(edit.fRemoved, edit.fInserted, moving, true, edit.fChanged);
    ForgetPending();
}
