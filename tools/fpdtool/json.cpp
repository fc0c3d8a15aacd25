// SPDX-License-Identifier: Apache-2.0
#include "tools/fpdtool/json.h"

#include <cstdio>

#include "platform/unicode.h"

std::string JsonString(std::u16string_view text)
{
    std::string out = "\"";
    for (unsigned char c : Utf16ToUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + '"';
}
