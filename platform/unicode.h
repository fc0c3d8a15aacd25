// SPDX-License-Identifier: Apache-2.0
// Conversions between the UTF-16 text of the engine and UTF-8 (files, the debug channel, the shell).
#pragma once

#include <string>
#include <string_view>

// Ill-formed input (a lone surrogate, a broken UTF-8 sequence) becomes U+FFFD; nothing is dropped silently.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
