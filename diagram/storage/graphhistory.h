// SPDX-License-Identifier: Apache-2.0
// Undo for a graph, built on the object records. The history keeps the complete record of every
// object as it stood at the last commit (the shadow) and the order of Objects then; the graph tells
// it which objects changed, came, went or moved. A commit turns that into a TGraphEdit holding only
// what the change touched: the before and after records of the objects that changed, the records
// and list places of the objects removed and inserted, and the places of the objects that moved. So
// an edit costs what the change costs, not what the plan costs, and undoing it puts back exactly
// the objects (identifiers, properties, hooks, list order) that were there, byte for byte.
//
// The history knows nothing of names, merging rules or a stack: the host keeps the edits (the
// designer's undo stack) and applies them through Undo and Redo in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "diagram/graphcontrol.h"

class TGraphEdit
{
public:
    // Nothing changed that a document would store.
    bool Empty() const { return fChanged.empty() && fRemoved.empty() && fInserted.empty() && fMoved.empty(); }
    // Only stored states changed: no object came, went or moved.
    bool StatesOnly() const { return fRemoved.empty() && fInserted.empty() && fMoved.empty(); }
    // The identifiers of the objects whose states changed, ascending.
    std::vector<uint32_t> ChangedIDs() const;
    // The memory the edit holds.
    size_t Bytes() const;
    // Takes a later edit into this one, as if both had been one commit. Only edits of states alone
    // can be merged; false (and nothing changes) otherwise.
    bool Merge(TGraphEdit&& later);

private:
    friend class TGraphHistory;
    using TBytes = std::vector<uint8_t>;
    struct TState
    {
        uint32_t ID;
        TBytes Before, After; // class name and complete record, as the shadow holds them
    };
    // An object that left (its place before the edit) or came (its place after it), with its record
    // then (class name and complete record).
    struct TPlaced
    {
        uint32_t ID;
        int Index;
        TBytes Record;
    };
    struct TMove
    {
        uint32_t ID;
        int From, To;
    };
    std::vector<TState> fChanged;
    std::vector<TPlaced> fRemoved;
    std::vector<TPlaced> fInserted;
    std::vector<TMove> fMoved;
};

class TGraphHistory : private TGraphChangeObserver
{
public:
    // Watches the graph from now on; the graph as it stands is the starting point.
    explicit TGraphHistory(TGraphControl& graph);
    ~TGraphHistory() override;
    TGraphHistory(const TGraphHistory&) = delete;
    TGraphHistory& operator=(const TGraphHistory&) = delete;

    // Takes the graph as it stands as the new starting point (after a load or a new plan). Deferred,
    // the records of the objects are taken by BuildSome in slices (a big plan shows at once); any
    // change reported before they are all taken completes them first.
    void Reset(bool deferred = false);
    // Takes up to count more records of a deferred start; true once all are taken.
    bool BuildSome(size_t count);
    bool Complete() const { return !fDeferred; }
    // Stops watching until the next Reset (a plan is being replaced wholesale).
    void Suspend();
    // Whether anything was reported since the last commit (it may still come to an empty edit).
    bool Pending() const { return fStructure || !fTouched.empty(); }
    // What changed since the last commit; an empty edit when nothing a document stores did.
    std::unique_ptr<TGraphEdit> Commit();
    // Put the graph back to before the edit / forward to after it. The edit must be the last one
    // committed or redone (for Undo), or the last one undone (for Redo); anything pending is
    // committed away first and lost, so hosts commit before they undo.
    void Undo(const TGraphEdit& edit);
    void Redo(const TGraphEdit& edit);
    // The memory the shadow holds.
    size_t ShadowBytes() const;

private:
    using TBytes = TGraphEdit::TBytes;
    // TGraphChangeObserver.
    void ObjectAdded(TGraphObject* graphObject) override;
    void ObjectRemoved(TGraphObject* graphObject) override;
    void ObjectReordered(TGraphObject* graphObject) override;
    void ObjectDataChanged(TGraphObject* graphObject) override;

    TBytes Snapshot(TGraphObject* graphObject);
    void ForgetPending();
    // Applies one direction of an edit: free what leaves, read back what comes, put the placed
    // objects where they stood, then the states.
    void Apply(const std::vector<TGraphEdit::TPlaced>& leaving,
               const std::vector<TGraphEdit::TPlaced>& coming,
               const std::vector<std::pair<uint32_t, int>>& moving, bool after,
               const std::vector<TGraphEdit::TState>& states);
    void TakeOrder();

    TGraphControl& fGraph;
    // The complete record (with class name) of every object at the last commit, by identifier.
    std::unordered_map<uint32_t, TBytes> fShadow;
    // The identifiers of Objects in order at the last commit.
    std::vector<uint32_t> fOrder;
    // A deferred start: the first fBuilt objects of fOrder have their record in the shadow.
    bool fDeferred = false;
    size_t fBuilt = 0;
    std::unordered_set<TGraphObject*> fTouched;
    std::unordered_set<TGraphObject*> fAdded;
    // The objects of the last commit that left since, by identifier, and those that moved in Objects.
    std::vector<uint32_t> fRemovedIDs;
    std::unordered_set<TGraphObject*> fReordered;
    bool fStructure = false;
    bool fApplying = false;
};
