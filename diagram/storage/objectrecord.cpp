// SPDX-License-Identifier: Apache-2.0
// Walking the property tables: writing a record, resolving the stored property paths when reading.
#include "diagram/storage/objectrecord.h"

#include "diagram/graphobject.h"
#include "diagram/stream/streamerrors.h"

namespace {

[[noreturn]] void PathError()
{
    throw EGraphStreamError(std::string(SInvalidPropertyPath));
}

[[noreturn]] void UnknownProperty(std::string_view name)
{
    throw EGraphStreamError(FormatStreamMessage(SUnknownProperty, {name}));
}

// The names of a property path ("G.Pen.Width"). No valid path has more than three; a longer one is
// cut after the fourth name, which is enough to refuse it.
struct TPropertyPath
{
    std::string_view Names[4];
    size_t Count = 0;
    std::string_view Last; // the last name of the whole path

    std::string_view operator[](size_t i) const { return Names[i]; }
    size_t size() const { return Count; }
};

TPropertyPath SplitPath(std::string_view name)
{
    TPropertyPath path;
    size_t start = 0;
    for (;;) {
        const size_t dot = name.find('.', start);
        const std::string_view part =
            name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (path.Count < std::size(path.Names))
            path.Names[path.Count++] = part;
        path.Last = part;
        if (dot == std::string_view::npos)
            return path;
        start = dot + 1;
    }
}

const TNestedObject* FindNested(const TGraphClassProperties& props, std::string_view name)
{
    for (const auto& e : props.Published)
        if (e.Nested && SameIdent(e.Nested->Name, name))
            return e.Nested;
    return nullptr;
}

// A property of G (the last name of a path of two).
void ReadGraphProperty(TPropertyReader& reader, TGraphObject& object, const TGraphClassProperties& props,
                       std::string_view name, TRecordReadState& state)
{
    for (const auto& e : props.Published) {
        if (e.Value && SameIdent(e.Value->Name, name)) {
            ReadProperty(reader, *e.Value, object);
            return;
        }
        if (e.Nested && SameIdent(e.Nested->Name, name))
            throw EGraphStreamError(std::string(SInvalidPropertyValue)); // an object has no value of its own
    }
    for (const auto& x : props.Extra) {
        if (SameIdent(x.Name, name)) {
            x.Read(reader, object, state);
            return;
        }
    }
    UnknownProperty(name);
}

// The wrapper's own properties, and the path below it.
void ReadRecordProperty(TPropertyReader& reader, TGraphObject& object, const TGraphClassProperties& props,
                        std::string_view fullName, TRecordReadState& state)
{
    const auto path = SplitPath(fullName);
    if (path.size() == 1) {
        const std::string_view name = path[0];
        if (SameIdent(name, "ID"))
            state.ID = static_cast<uint32_t>(reader.ReadInteger());
        else if (SameIdent(name, "Left") || SameIdent(name, "Top") || SameIdent(name, "Tag"))
            reader.ReadInteger(); // kept by older writers; means nothing now
        else if (SameIdent(name, "G"))
            throw EGraphStreamError(std::string(SInvalidPropertyValue));
        else
            UnknownProperty(name);
        return;
    }
    if (!SameIdent(path[0], "G"))
        PathError();
    if (path.size() == 2) {
        ReadGraphProperty(reader, object, props, path[1], state);
        return;
    }
    const TNestedObject* nested = FindNested(props, path[1]);
    if (!nested || path.size() > 3)
        PathError(); // nested objects hold no objects of their own
    if (!nested->Read(reader, object, path[2]))
        UnknownProperty(path[2]);
}

} // namespace

const TGraphClassProperties& PropertiesOf(const TGraphObject& object)
{
    return object.ClassType()->PropertyTable();
}

void WriteObjectRecord(TPropertyWriter& writer, const TGraphObject& object, TRecordMode mode)
{
    writer.WriteRecordHeader(SRecordClassName);
    writer.WritePropName("ID");
    writer.WriteInteger(static_cast<int32_t>(object.ID()));
    const TGraphClassProperties& props = PropertiesOf(object);
    const bool complete = mode == TRecordMode::rmComplete;
    writer.PushPrefix("G");
    for (const auto& e : props.Published) {
        if (e.Value) {
            const std::span<const TPropertyDecl<TGraphObject>> one(e.Value, 1);
            WriteProperties(writer, one, object,
                            [&](std::string_view name) { return complete || object.StoresAlways(name); });
        } else if (e.Nested->Stored(object, mode)) {
            writer.PushPrefix(e.Nested->Name);
            e.Nested->Write(writer, object, mode);
            writer.PopPrefix();
        }
    }
    for (const auto& x : props.Extra)
        if (x.Write)
            x.Write(writer, object, mode);
    writer.PopPrefix();
    writer.WriteListEnd();
    writer.WriteListEnd();
}

void ReadObjectRecord(TPropertyReader& reader, TGraphObject& object, TRecordReadState& state)
{
    const TGraphClassProperties& props = PropertiesOf(object);
    reader.ReadRecordHeader();
    while (!reader.EndOfList()) {
        const std::string name = reader.ReadShortString();
        try {
            ReadRecordProperty(reader, object, props, name, state);
        } catch (const std::exception& e) {
            throw EGraphStreamError(
                FormatStreamMessage(SPropertyException, {SRecordClassName, ".", name, e.what()}));
        }
    }
    reader.ReadListEnd();
    // Child records never occur in this format.
    if (reader.ReadValue() != TValueType::vaNull)
        throw EGraphStreamError(std::string(SInvalidImage));
    if (props.AfterRead)
        props.AfterRead(object, state);
}

void SkipObjectRecord(TPropertyReader& reader)
{
    reader.ReadRecordHeader();
    while (!reader.EndOfList()) {
        const std::string name = reader.ReadShortString(); // the parts of the path point into it
        const auto path = SplitPath(name);
        // The margins are the one property stored as four values.
        const int values = SameIdent(path.Last, "BackgroundMargins") ? 4 : 1;
        for (int i = 0; i < values; ++i)
            reader.SkipValue();
    }
    reader.ReadListEnd();
    reader.ReadListEnd();
}
