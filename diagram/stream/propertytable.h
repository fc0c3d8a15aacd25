// SPDX-License-Identifier: Apache-2.0
// Streamed properties are declared once per class in a table of TPropertyDecl: name, type, default
// and accessors. The record writer, the record reader and the defaults all read these tables, so a
// property is never described twice.
//
// A property is written when its stored rule says so: srDefault when the value differs from Default,
// srAlways always, srNotEmpty (strings) when the text is not empty. The caller may force any property
// out whatever its value; complete records (snapshots, see diagram/storage/objectrecord.h) force all.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "diagram/stream/propertyreader.h"
#include "diagram/stream/propertywriter.h"
#include "platform/enumident.h"

enum class TPropertyType { ptInteger, ptColor, ptCharset, ptEnum, ptBoolean, ptSet, ptString };
enum class TStoredRule { srDefault, srAlways, srNotEmpty };

template <class T> struct TPropertyDecl
{
    std::string_view Name;
    TPropertyType Type = TPropertyType::ptInteger;
    TStoredRule Rule = TStoredRule::srDefault;
    // Ordinal, set bits, colour or number.
    int64_t Default = 0;
    // Integers only: when not 0, values beyond +-Limit are refused as invalid.
    int64_t Limit = 0;
    // Member names (ordinal order) of an enumeration or set property.
    std::span<const std::string_view> Members{};
    // Non-string properties: the value as a number (ordinal, set bits, colour).
    int64_t (*Get)(const T&) = nullptr;
    void (*Set)(T&, int64_t) = nullptr;
    // String properties.
    std::u16string (*GetText)(const T&) = nullptr;
    void (*SetText)(T&, const std::u16string&) = nullptr;
};

// Writes one value of the type (no name).
void WritePropertyValue(TPropertyWriter& writer, TPropertyType type,
                        std::span<const std::string_view> members, int64_t value);
// Reads one value of the type; EGraphStreamError("Invalid property value") for the wrong kind.
int64_t ReadPropertyValue(TPropertyReader& reader, TPropertyType type,
                          std::span<const std::string_view> members);

// Raises EGraphStreamError("Invalid property value").
[[noreturn]] void RefuseValue();

// Coordinates and sizes a document may hold: far beyond any plan, and small enough that sums and
// differences of two of them still fit the engine's 32-bit geometry.
inline constexpr int64_t kCoordinateLimit = int64_t{1} << 28;

template <class T> bool IsPropertyStored(const TPropertyDecl<T>& decl, const T& object)
{
    switch (decl.Rule) {
    case TStoredRule::srAlways:
        return true;
    case TStoredRule::srNotEmpty:
        return !decl.GetText(object).empty();
    case TStoredRule::srDefault:
        break;
    }
    return decl.Get(object) != decl.Default;
}

// Writes the stored properties of the table in order; forced(name) makes a property stored whatever
// its value.
template <class T>
void WriteProperties(TPropertyWriter& writer, std::span<const TPropertyDecl<T>> table, const T& object,
                     const std::function<bool(std::string_view)>& forced = {})
{
    for (const auto& decl : table) {
        if (!IsPropertyStored(decl, object) && !(forced && forced(decl.Name)))
            continue;
        writer.WritePropName(decl.Name);
        if (decl.Type == TPropertyType::ptString)
            writer.WriteString(decl.GetText(object));
        else
            WritePropertyValue(writer, decl.Type, decl.Members, decl.Get(object));
    }
}

template <class T>
const TPropertyDecl<T>* FindProperty(std::span<const TPropertyDecl<T>> table, std::string_view name)
{
    for (const auto& decl : table)
        if (SameIdent(decl.Name, name))
            return &decl;
    return nullptr;
}

template <class T> void ReadProperty(TPropertyReader& reader, const TPropertyDecl<T>& decl, T& object)
{
    if (decl.Type == TPropertyType::ptString) {
        decl.SetText(object, reader.ReadString());
        return;
    }
    const int64_t value = ReadPropertyValue(reader, decl.Type, decl.Members);
    if (decl.Limit != 0 && (value > decl.Limit || value < -decl.Limit))
        RefuseValue();
    decl.Set(object, value);
}

// Reads the property of that name when the table has it; false when it does not.
template <class T>
bool ReadPropertyIn(TPropertyReader& reader, std::span<const TPropertyDecl<T>> table, std::string_view name,
                    T& object)
{
    const TPropertyDecl<T>* decl = FindProperty(table, name);
    if (!decl)
        return false;
    ReadProperty(reader, *decl, object);
    return true;
}
