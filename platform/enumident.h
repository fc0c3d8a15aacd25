// SPDX-License-Identifier: Apache-2.0
// Names of enumeration members, for the document format and for messages. Each enumeration that is
// stored by name specialises TEnumNames with its members in ordinal order:
//
//     template <> struct TEnumNames<TPenStyle> {
//         static constexpr std::string_view Names[] = {"psSolid", "psDash", ...};
//     };
//
// Names are matched without regard to case, since documents may spell them in any case.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

template <typename E> struct TEnumNames; // specialised per enumeration

template <typename E> constexpr std::span<const std::string_view> EnumNames()
{
    return std::span<const std::string_view>(TEnumNames<E>::Names);
}

// ASCII case-insensitive comparison; identifiers in documents are ASCII.
constexpr bool SameIdent(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The member's name; empty for a value outside the enumeration.
template <typename E> constexpr std::string_view EnumToIdent(E value)
{
    const auto names = EnumNames<E>();
    const auto i = static_cast<std::underlying_type_t<E>>(value);
    if (i < 0 || static_cast<std::size_t>(i) >= names.size())
        return {};
    return names[static_cast<std::size_t>(i)];
}

// Looks the name up (any case); false and `value` untouched when no member has that name.
template <typename E> constexpr bool IdentToEnum(std::string_view ident, E& value)
{
    const auto names = EnumNames<E>();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (SameIdent(names[i], ident)) {
            value = static_cast<E>(i);
            return true;
        }
    }
    return false;
}
