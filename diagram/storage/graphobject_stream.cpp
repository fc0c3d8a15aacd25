// SPDX-License-Identifier: Apache-2.0
// The object side of storage: writing and reading an object's record, construction from a record,
// and class conversion through the record.
#include "diagram/finally.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphobject.h"
#include "diagram/storage/objectrecord.h"
#include "diagram/stream/stream.h"

// Keeps the object alive and marks it osWriting for the whole write; the TFinally clears the mark
// on return and also when writing throws.
void TGraphObject::SaveToStream(TStream& stream)
{
    TKeepAlive keep(this);
    IncludeState(TGraphObjectState::osWriting);
    TFinally done([this] { ExcludeState(TGraphObjectState::osWriting); });
    TPropertyWriter writer(stream);
    WriteObjectRecord(writer, *this);
}

// Reads a record into an existing object within one BeginUpdate/EndUpdate bracket. It then takes
// the stored identifier through the owner and, unless the object is still being created, prepares
// it.
void TGraphObject::LoadFromStream(TStream& stream)
{
    TKeepAlive keep(this);
    BeginUpdate();
    IncludeState(TGraphObjectState::osReading);
    bool read = false;
    // On a failed read the finally clears osReading itself. On success the mark is already
    // cleared, so Prepare runs outside the reading state. EndUpdate runs either way.
    TFinally done([&] {
        if (!read)
            ExcludeState(TGraphObjectState::osReading);
        EndUpdate();
    });
    TPropertyReader reader(stream);
    TRecordReadState state;
    ReadObjectRecord(reader, *this, state);
    fOwner->ChangeObjectID(this, state.ID);
    ExcludeState(TGraphObjectState::osReading);
    read = true;
    if (!HasState(TGraphObjectState::osCreating))
        Prepare();
}

bool TGraphObject::StoresAlways(std::string_view) const
{
    return false;
}

TGraphObject* TGraphObject::CreateLoaded(const TGraphObjectClass* cls, TGraphControl* owner, TStream& stream)
{
    // The caller gets either a loaded and constructed object or the exception; a half-read object
    // is discarded before the exception is rethrown.
    TGraphObject* obj = cls->Construct(owner);
    obj->IncludeState(TGraphObjectState::osLoading);
    try {
        obj->LoadFromStream(stream);
        obj->AfterConstruction();
    } catch (...) {
        obj->DiscardUnfinished();
        throw;
    }
    return obj;
}

TGraphObject* TGraphObject::CreateInPlaceOf(const TGraphObjectClass* cls, TGraphObject* old)
{
    TKeepAlive keepOld(old);
    TGraphControl* graph = old->fOwner;
    // Conversion goes through the record: the old object is written into a memory stream, rewound
    // to 0 and read into the new one. Both objects are marked osConverting meanwhile.
    old->IncludeState(TGraphObjectState::osConverting);
    TGraphObject* obj = cls->Construct(graph);
    obj->IncludeState(TGraphObjectState::osConverting);
    try {
        TMemoryStream record;
        old->SaveToStream(record);
        record.SetPosition(0);
        obj->LoadFromStream(record);
    } catch (...) {
        // The old object stays as it was.
        old->ExcludeState(TGraphObjectState::osConverting);
        obj->ExcludeState(TGraphObjectState::osConverting);
        obj->DiscardUnfinished();
        throw;
    }
    obj->fData = old->fData;
    // Link lists first: their handlers add to the dependents, which the copy then sets exactly.
    obj->fLinkInputList.Assign(old->fLinkInputList);
    obj->fLinkOutputList.Assign(old->fLinkOutputList);
    obj->fDependentList.Assign(old->fDependentList);
    // The new object takes the old one's place first; then every object in the graph swaps its
    // references from old to new, and AfterConstruction runs last.
    graph->ReplaceInPlace(old, obj);
    auto& objects = graph->Objects();
    for (int i = objects.Count() - 1; i >= 0; --i)
        objects.Items(i)->RemapObject(old, obj);
    obj->AfterConstruction();
    return obj;
}

// Returns this unchanged for a missing class, the same class, a class without Construct, or a
// switch between link and non-link. Otherwise it returns the replacement and frees this object, so
// callers must use the result.
TGraphObject* TGraphObject::ConvertTo(const TGraphObjectClass* anotherClass)
{
    if (!anotherClass || anotherClass == ClassType() || !anotherClass->Construct)
        return this;
    if (anotherClass->IsLink() != IsLink())
        return this;
    TGraphObject* obj = CreateInPlaceOf(anotherClass, this);
    Free();
    return obj;
}
