// SPDX-License-Identifier: Apache-2.0
// The record of one graph object: the record wrapper (TGraphStreamableObject, with ID and the
// nested object G) and the property tables of the object classes. WriteObjectRecord and
// ReadObjectRecord walk the tables; TGraphObject::SaveToStream and LoadFromStream wrap them in the
// object's states and update batch.
//
// A record is written in one of two modes. A document record leaves out what equals its declared
// default, which reads back right only into a fresh object. A complete record (a snapshot) holds
// every stored property, defaults and "nothing" included, so that reading it over a live object
// that changed since puts back every property; it uses the same byte syntax, and the same reader
// reads both.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "diagram/graphtypes.h"
#include "diagram/stream/propertytable.h"
#include "platform/types.h"

class TGraphObject;
class TBrush;
class TPen;
class TFont;

enum class TRecordMode { rmDocument, rmComplete };

// What a record read leaves to be applied once all of its properties are in.
struct TRecordReadState
{
    uint32_t ID = 0;
    std::optional<TPoints> Points;
    std::optional<uint32_t> SourceID;
    std::optional<uint32_t> TargetID;
};

// A nested object of G (Brush, Pen, Font, Background): its properties are written in place with its
// name as path prefix.
struct TNestedObject
{
    std::string_view Name;
    // Whether any of its properties is written at all in that mode. A nested object that a complete
    // record leaves out must be put back by a property written after it (the font by ParentFont).
    bool (*Stored)(const TGraphObject&, TRecordMode);
    // Writes its stored properties, every one in a complete record (the caller has pushed the prefix).
    void (*Write)(TPropertyWriter&, const TGraphObject&, TRecordMode);
    // Reads its property of that name; false when it has none of that name.
    bool (*Read)(TPropertyReader&, TGraphObject&, std::string_view name);
};

// A published property of G: a value or a nested object.
struct TGraphPropertyEntry
{
    const TPropertyDecl<TGraphObject>* Value = nullptr;
    const TNestedObject* Nested = nullptr;
};

// A property that the tables cannot describe as one tagged value of a simple type: binary payloads,
// link ends, the four margins, and the legacy names (which are read but never written).
struct TExtraProperty
{
    std::string_view Name;
    // Writes name and value when the property is stored; a complete record always writes it, "none"
    // included, in an encoding the reader takes for "none". Null for legacy properties.
    void (*Write)(TPropertyWriter&, const TGraphObject&, TRecordMode);
    void (*Read)(TPropertyReader&, TGraphObject&, TRecordReadState&);
};

struct TGraphClassProperties
{
    std::vector<TGraphPropertyEntry> Published; // writing order
    std::vector<TExtraProperty> Extra;          // writing order, after the published ones
    // Applies what the extra properties left in the state (link points and ends); may be null.
    void (*AfterRead)(TGraphObject&, const TRecordReadState&) = nullptr;
};

// The table of the object's class (see TGraphObjectClass::PropertyTable).
const TGraphClassProperties& PropertiesOf(const TGraphObject& object);

// The extra properties every object has (CustomData), for the kinds' tables to start from.
std::span<const TExtraProperty> CommonExtraProperties();
// The published properties every object has, in writing order.
std::span<const TGraphPropertyEntry> CommonPublishedProperties();
// The properties of the nested Brush, Pen and Font, in writing order.
std::span<const TPropertyDecl<TBrush>> BrushProperties();
std::span<const TPropertyDecl<TPen>> PenProperties();
std::span<const TPropertyDecl<TFont>> FontProperties();

// Record header, "ID", the properties of G, the two end marks.
void WriteObjectRecord(TPropertyWriter& writer, const TGraphObject& object,
                       TRecordMode mode = TRecordMode::rmDocument);
// Reads a whole record into the object; failures inside a property carry its name
// ("Error reading TGraphStreamableObject.G.Foo: Property Foo does not exist").
void ReadObjectRecord(TPropertyReader& reader, TGraphObject& object, TRecordReadState& state);
// Reads over a record without applying it (a snapshot entry whose object is gone).
void SkipObjectRecord(TPropertyReader& reader);
