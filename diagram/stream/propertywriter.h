// SPDX-License-Identifier: Apache-2.0
// TPropertyWriter: writes records of the property stream onto a TStream it does not own. It knows
// the value encodings (smallest integer tag, the string-kind rule, sets, identifiers, binary blocks)
// and keeps the path prefix of nested objects, so "Color" inside Pen inside G is written as
// "G.Pen.Color". Which properties to write is the property tables' business.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/stream/stream.h"
#include "diagram/stream/valuetypes.h"

class TPropertyWriter
{
public:
    explicit TPropertyWriter(TStream& stream) : fStream(stream) {}

    TStream& Stream() { return fStream; }

    // "TPF0".
    void WriteSignature();
    // Signature, the record class name and an empty record name.
    void WriteRecordHeader(std::string_view className);
    // The prefix (nested object names joined by full stops) goes in front of every property name.
    void PushPrefix(std::string_view name);
    void PopPrefix();
    void WritePropName(std::string_view name);

    // vaInt8, vaInt16, vaInt32 or vaInt64, whichever is the smallest to hold the value.
    void WriteInteger(int64_t value);
    // vaString, vaLString, vaUTF8String or vaWString by the string-kind rule.
    void WriteString(std::u16string_view text);
    void WriteIdent(std::string_view ident);
    void WriteBoolean(bool value);
    // The member names in the order given (callers give ascending ordinals), then the end mark.
    void WriteSet(std::span<const std::string_view> members);
    void WriteBinary(std::span<const uint8_t> payload);
    // 0x00: ends the property list, the child list or a set.
    void WriteListEnd();

    // A short string: length byte and bytes; longer input is cut at 255 bytes.
    void WriteShortString(std::string_view s);

private:
    void WriteTag(TValueType t) { fStream.WriteByte(static_cast<uint8_t>(t)); }

    TStream& fStream;
    std::string fPrefix;
    std::vector<size_t> fPrefixMarks;
};
