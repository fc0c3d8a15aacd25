// SPDX-License-Identifier: Apache-2.0
// What the tool's JSON outputs share.
#pragma once

#include <string>
#include <string_view>

// The text as a JSON string: quoted, UTF-8, with quotes, backslashes and control characters escaped.
std::string JsonString(std::u16string_view text);
