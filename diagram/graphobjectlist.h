// SPDX-License-Identifier: Apache-2.0
// The ordered, non-owning list of graph objects used throughout the engine: the graph's object list
// (drawing order), its selection and dragging lists, and every object's dependents and link lists.
//
// Two things set it apart from a plain vector. Every addition, removal and reordering is reported
// through one callback, which is how the graph and the objects keep their invariants. And it carries
// its own enumeration cursor with a stack of saved cursors that deletions keep valid, so code that walks
// a list may call out into handlers that walk it again or remove items from it:
//
//     for (auto* o = list.First(); o; o = list.Next()) {
//         list.Push();
//         CallOut(o);   // may walk `list` or delete from it, even `o` itself
//         list.Pop();
//     }
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "diagram/errors.h"
#include "diagram/persistent.h"

class TGraphObject;
class TGraphObjectList;

enum class TGraphObjectListAction { glAdded, glRemoved, glReordered };

using TGraphObjectListEvent =
    std::function<void(TGraphObjectList* Sender, TGraphObject* GraphObject, TGraphObjectListAction Action)>;

// An enumeration cursor: Current is the index last answered; Dir is 0 when no enumeration runs,
// 1 forward, -1 backward.
struct TListEnumState
{
    int32_t Current = 0;
    int32_t Dir = 0;
};

class TGraphObjectList : public TPersistent
{
public:
    TGraphObjectList() = default;
    // Clears the list, so whoever listens still hears of every item removed. The notifications go
    // through this class's Notify: a subclass that overrides Notify and wants them must Clear in its
    // own destructor.
    virtual ~TGraphObjectList();

    // Lists are not copied by accident; Assign copies the items with notifications.
    TGraphObjectList(const TGraphObjectList&) = delete;
    TGraphObjectList& operator=(const TGraphObjectList&) = delete;

    int Count() const { return fCount; }
    int Capacity() const { return fCapacity; }
    // Deletes items from the end (each notified) until they fit, then resizes the storage.
    void SetCapacity(int Value);
    // Raises EListError "Index out of range (%d)" outside 0..Count - 1.
    TGraphObject* Items(int Index) const;

    const TGraphObjectListEvent& OnChange() const { return fOnChange; }
    void SetOnChange(TGraphObjectListEvent Value) { fOnChange = std::move(Value); }

    // Appends Item and answers its index. Items may be null or repeated; the list checks neither.
    int Add(TGraphObject* Item);
    // Index in 0..Count.
    void Insert(int Index, TGraphObject* Item);
    // Index in 0..Count - 1. Keeps the live and the saved cursors valid; the capacity stays.
    void Delete(int Index);
    // Deletes the last occurrence of Item and answers its index, or -1 when absent.
    int Remove(TGraphObject* Item);
    // The index of the last occurrence, or -1: recently added objects lie at the end.
    int IndexOf(TGraphObject* Item) const;
    // Moves an item, reporting only glReordered; the cursors move as for a deletion at CurIndex.
    void Move(int CurIndex, int NewIndex);
    // Deletes every item, last first, each notified; releases the storage and the saved cursors.
    void Clear();
    // From another list: clears this one, then adds Source's items in order (each notified). Any
    // other source follows the base rule.
    void Assign(const TPersistent* Source) override;
    void Assign(const TGraphObjectList& Source) { Assign(static_cast<const TPersistent*>(&Source)); }
    std::string_view ClassName() const override { return "TGraphObjectList"; }
    // Overwrites the last occurrence of OldItem with NewItem, without notification; answers its index
    // or -1.
    int Replace(TGraphObject* OldItem, TGraphObject* NewItem);

    // Enumeration. First/Last start a walk (null for an empty list); Next/Prior step and answer null
    // once they run off an end. Stepping past an end when no walk runs raises EListError
    // "List enumeration is not initialized".
    TGraphObject* First();
    TGraphObject* Last();
    TGraphObject* Next();
    TGraphObject* Prior();
    // Saves the live cursor; false (and nothing saved) when no walk runs.
    bool Push();
    // Restores the cursor saved last; false when none is saved.
    bool Pop();

protected:
    // Reports a change of the list through OnChange. Never called for a null item.
    virtual void Notify(TGraphObject* Item, TGraphObjectListAction Action);

private:
    void Grow();
    void CheckIndex(int Index, int Limit) const;
    TGraphObject* StepTo(int32_t Current);

    std::vector<TGraphObject*> fItems; // its size is Count; Capacity is kept apart
    int32_t fCount = 0;
    int32_t fCapacity = 0;
    TGraphObjectListEvent fOnChange;
    TListEnumState Enum;
    std::vector<TListEnumState> EnumStack; // grows one entry at a time
    int32_t EnumStackPos = 0;
};
