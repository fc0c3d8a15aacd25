// SPDX-License-Identifier: Apache-2.0
#include "diagram/errors.h"

std::string FormatIndexMessage(std::string_view Format, int Value)
{
    std::string s(Format);
    // Only the first "%d" becomes Value; a format without one is returned unchanged.
    if (auto at = s.find("%d"); at != std::string::npos)
        s.replace(at, 2, std::to_string(Value));
    return s;
}
