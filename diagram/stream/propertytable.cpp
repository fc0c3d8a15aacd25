// SPDX-License-Identifier: Apache-2.0
#include "diagram/stream/propertytable.h"

#include <vector>

#include "diagram/stream/streamerrors.h"
#include "platform/color.h"

namespace {

[[noreturn]] void InvalidValue()
{
    throw EGraphStreamError(std::string(SInvalidPropertyValue));
}

} // namespace

// The same failure is exposed here for the header templates, which refuse a value beyond a
// property's Limit.
void RefuseValue()
{
    InvalidValue();
}

void WritePropertyValue(TPropertyWriter& writer, TPropertyType type,
                        std::span<const std::string_view> members, int64_t value)
{
    std::string ident;
    switch (type) {
    case TPropertyType::ptInteger:
        // WriteInteger picks the smallest tag, e.g. 300 goes out as vaInt16.
        writer.WriteInteger(value);
        return;
    case TPropertyType::ptColor:
        // A colour that ColorToIdent can name goes out as that identifier; any other goes out as a
        // 32-bit integer.
        if (ColorToIdent(static_cast<TColor>(value), ident))
            writer.WriteIdent(ident);
        else
            writer.WriteInteger(static_cast<int32_t>(value));
        return;
    case TPropertyType::ptCharset:
        if (CharsetToIdent(static_cast<int>(value), ident))
            writer.WriteIdent(ident);
        else
            writer.WriteInteger(value);
        return;
    case TPropertyType::ptEnum:
        // An ordinal outside the member list is written as an empty identifier.
        writer.WriteIdent(value >= 0 && static_cast<size_t>(value) < members.size()
                              ? members[static_cast<size_t>(value)]
                              : std::string_view{});
        return;
    case TPropertyType::ptBoolean:
        writer.WriteBoolean(value != 0);
        return;
    case TPropertyType::ptSet: {
        std::vector<std::string_view> present;
        // Bit i stands for members[i], so 5 (bits 0 and 2) writes members[0] then members[2], in
        // ascending order. Bits at or beyond members.size() are dropped.
        for (size_t i = 0; i < members.size(); ++i)
            if (value & (int64_t{1} << i))
                present.push_back(members[i]);
        writer.WriteSet(present);
        return;
    }
    case TPropertyType::ptString:
        // String values are written by the caller through WriteString, so reaching here with
        // ptString is refused.
        break;
    }
    InvalidValue();
}

int64_t ReadPropertyValue(TPropertyReader& reader, TPropertyType type,
                          std::span<const std::string_view> members)
{
    switch (type) {
    case TPropertyType::ptInteger:
        return reader.ReadInteger();
    case TPropertyType::ptColor:
        // An identifier must name a known colour; any other tag is read as an integer.
        if (reader.NextValue() == TValueType::vaIdent) {
            TColor c = 0;
            if (!IdentToColor(reader.ReadIdent(), c))
                InvalidValue();
            return c;
        }
        return reader.ReadInteger();
    case TPropertyType::ptCharset:
        if (reader.NextValue() == TValueType::vaIdent) {
            int c = 0;
            if (!IdentToCharset(reader.ReadIdent(), c))
                InvalidValue();
            return c;
        }
        // A numeric charset keeps only its low byte, e.g. 0x1CC reads as 0xCC.
        return reader.ReadInteger() & 0xFF;
    case TPropertyType::ptEnum: {
        const std::string ident = reader.ReadIdent();
        // The ordinal is the member's position in the list; an identifier that matches no member
        // is refused.
        for (size_t i = 0; i < members.size(); ++i)
            if (SameIdent(members[i], ident))
                return static_cast<int64_t>(i);
        InvalidValue();
    }
    case TPropertyType::ptBoolean:
        return reader.ReadBoolean() ? 1 : 0;
    case TPropertyType::ptSet: {
        int64_t bits = 0;
        reader.ReadSet([&](std::string_view name) {
            for (size_t i = 0; i < members.size(); ++i)
                if (SameIdent(members[i], name))
                    bits |= int64_t{1} << i;
        });
        return bits;
    }
    case TPropertyType::ptString:
        break;
    }
    InvalidValue();
}
