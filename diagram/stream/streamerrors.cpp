// SPDX-License-Identifier: Apache-2.0
#include "diagram/stream/streamerrors.h"

std::string FormatStreamMessage(std::string_view format, std::initializer_list<std::string_view> args)
{
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // A "%s" with no argument left stays as written, and arguments beyond the last "%s" are
        // dropped. For example, SClassNotFound with "TFoo" gives "Class TFoo not found".
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}
