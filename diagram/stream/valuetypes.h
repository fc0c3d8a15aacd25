// SPDX-License-Identifier: Apache-2.0
// The value tags of the property stream: one byte in front of every value.
#pragma once

#include <cstdint>

enum class TValueType : uint8_t {
    vaNull,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaDouble
};

// The four bytes "TPF0" that open every record.
inline constexpr uint8_t FilerSignature[4] = {0x54, 0x50, 0x46, 0x30};
