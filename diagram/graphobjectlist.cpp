// SPDX-License-Identifier: Apache-2.0
#include "diagram/graphobjectlist.h"

#include <algorithm>

TGraphObjectList::~TGraphObjectList()
{
    Clear();
}

void TGraphObjectList::CheckIndex(int Index, int Limit) const
{
    if (Index < 0 || Index > Limit)
        throw EListError::IndexOutOfRange(Index);
}

TGraphObject* TGraphObjectList::Items(int Index) const
{
    CheckIndex(Index, fCount - 1);
    return fItems[Index];
}

void TGraphObjectList::Notify(TGraphObject* Item, TGraphObjectListAction Action)
{
    if (Item && fOnChange)
        fOnChange(this, Item, Action);
}

// The capacity grows by a fixed step rather than a proportional one: it is observable. The storage
// follows the items instead: most lists of an object hold one or two, and a plan has many objects.
void TGraphObjectList::Grow()
{
    fCapacity += fCount < 64 ? 16 : 8;
}

int TGraphObjectList::Add(TGraphObject* Item)
{
    if (fCount == fCapacity)
        Grow();
    const int Index = fCount;
    fItems.push_back(Item);
    ++fCount;
    if (Item)
        Notify(Item, TGraphObjectListAction::glAdded);
    return Index;
}

void TGraphObjectList::Insert(int Index, TGraphObject* Item)
{
    CheckIndex(Index, fCount);
    if (fCount == fCapacity)
        Grow();
    fItems.insert(fItems.begin() + Index, Item);
    ++fCount;
    if (Item)
        Notify(Item, TGraphObjectListAction::glAdded);
}

void TGraphObjectList::Delete(int Index)
{
    CheckIndex(Index, fCount - 1);
    TGraphObject* Item = fItems[Index];
    fItems.erase(fItems.begin() + Index);
    --fCount;
    // Walking forward, deleting the current item (or an earlier one) must let Next answer the item
    // that followed; walking backward, Prior answers the item before the deleted one.
    auto adjust = [Index](TListEnumState& e) {
        if (e.Dir == 0)
            return;
        if (Index < e.Current || (e.Dir == 1 && Index == e.Current))
            --e.Current;
    };
    adjust(Enum);
    for (int i = 0; i < EnumStackPos; ++i)
        adjust(EnumStack[i]);
    if (Item)
        Notify(Item, TGraphObjectListAction::glRemoved);
}

int TGraphObjectList::Remove(TGraphObject* Item)
{
    const int Index = IndexOf(Item);
    if (Index >= 0)
        Delete(Index);
    return Index;
}

int TGraphObjectList::IndexOf(TGraphObject* Item) const
{
    for (int i = fCount - 1; i >= 0; --i)
        if (fItems[i] == Item)
            return i;
    return -1;
}

void TGraphObjectList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    CheckIndex(CurIndex, fCount - 1);
    CheckIndex(NewIndex, fCount - 1);
    // A null placeholder travels through Delete and Insert: they keep the cursors right and stay
    // silent, since no notification is sent for a null item.
    TGraphObject* Item = fItems[CurIndex];
    fItems[CurIndex] = nullptr;
    Delete(CurIndex);
    Insert(NewIndex, nullptr);
    fItems[NewIndex] = Item;
    if (Item)
        Notify(Item, TGraphObjectListAction::glReordered);
}

void TGraphObjectList::SetCapacity(int Value)
{
    if (Value == fCapacity)
        return;
    while (fCount > Value)
        Delete(fCount - 1);
    // A capacity set on purpose (a read that knows how many objects come) is storage too.
    fCapacity = std::max(Value, 0);
    if (fItems.capacity() != static_cast<size_t>(fCapacity)) {
        std::vector<TGraphObject*> items;
        items.reserve(static_cast<size_t>(fCapacity));
        items.assign(fItems.begin(), fItems.end());
        fItems.swap(items);
    }
}

void TGraphObjectList::Clear()
{
    SetCapacity(0);
    EnumStack.clear();
    EnumStack.shrink_to_fit();
    EnumStackPos = 0;
}

void TGraphObjectList::Assign(const TPersistent* Source)
{
    const auto* list = dynamic_cast<const TGraphObjectList*>(Source);
    if (!list) {
        TPersistent::Assign(Source);
        return;
    }
    // Clearing first would lose the items of a list assigned to itself.
    if (list == this)
        return;
    Clear();
    SetCapacity(list->fCount);
    for (int i = 0; i < list->fCount; ++i)
        Add(list->fItems[i]);
}

int TGraphObjectList::Replace(TGraphObject* OldItem, TGraphObject* NewItem)
{
    const int Index = IndexOf(OldItem);
    if (Index >= 0)
        fItems[Index] = NewItem;
    return Index;
}

TGraphObject* TGraphObjectList::First()
{
    if (fCount == 0) {
        Enum.Dir = 0;
        return nullptr;
    }
    Enum.Dir = 1;
    Enum.Current = 0;
    return fItems[0];
}

TGraphObject* TGraphObjectList::Last()
{
    if (fCount == 0) {
        Enum.Dir = 0;
        return nullptr;
    }
    Enum.Dir = -1;
    Enum.Current = fCount - 1;
    return fItems[Enum.Current];
}

// Next and Prior step in their own direction whatever Dir says; Dir only tells whether a walk runs.
TGraphObject* TGraphObjectList::StepTo(int32_t Current)
{
    Enum.Current = Current;
    if (Current >= 0 && Current < fCount)
        return fItems[Current];
    if (Enum.Dir == 0)
        throw EListError::EnumNotInitialized();
    Enum.Dir = 0;
    return nullptr;
}

TGraphObject* TGraphObjectList::Next()
{
    return StepTo(Enum.Current + 1);
}

TGraphObject* TGraphObjectList::Prior()
{
    return StepTo(Enum.Current - 1);
}

bool TGraphObjectList::Push()
{
    if (Enum.Dir == 0)
        return false;
    if (EnumStackPos == static_cast<int32_t>(EnumStack.size()))
        EnumStack.emplace_back();
    EnumStack[EnumStackPos] = Enum;
    ++EnumStackPos;
    return true;
}

bool TGraphObjectList::Pop()
{
    if (EnumStackPos == 0)
        return false;
    --EnumStackPos;
    Enum = EnumStack[EnumStackPos];
    return true;
}
