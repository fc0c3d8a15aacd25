// SPDX-License-Identifier: Apache-2.0
// Plain helpers of the updater: text splitting, version texts, the version block of our programs,
// running processes and the program's folder. No Qt here, so the parsers can be fuzzed alone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Every error the updater raises; the message is what the user is shown.
class EUpdaterError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A list read past its end ("List index out of bounds (0)" for a file without any section).
class EListError : public EUpdaterError
{
public:
    explicit EListError(int index);
};

// Text that should be an integer and is not.
class EConvertError : public EUpdaterError
{
public:
    explicit EConvertError(std::string_view text);
};

// Splits at every occurrence of separator; the last piece is kept even when empty, and an empty text
// gives no pieces ("A|B|" gives A, B and ""). After an occurrence only its first character is dropped.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// A decimal integer with optional leading blanks and sign, in the 32-bit range; EConvertError otherwise.
int32_t StrToInt(std::string_view text);

// 1 when A is newer, -1 when B is newer, 0 when equal, -2 when either is not four parts.
// A part that is not a number raises EConvertError when the comparison reaches it.
int CompareVersions(std::string_view a, std::string_view b);

using TVersion = std::array<uint16_t, 4>;

// Reads size bytes at offset into out; false when the source is shorter.
using TReadAt = std::function<bool(uint64_t offset, size_t size, std::vector<unsigned char>& out)>;

// Finds the version block (ELF note of owner "Domiplan", type 1) in an ELF image read through readAt.
// Nothing when the image is not ELF or carries no block. Never reads more than the headers announce,
// and bounds every size, so a hostile file cannot make it allocate much.
std::optional<TVersion> ReadVersionNote(const TReadAt& readAt);
std::optional<TVersion> ReadVersionNote(std::string_view image);

// "major.minor.release.build" of the file's version block; EUpdaterError when the file cannot be read
// or carries no block.
std::string GetFileVersionText(const std::string& path);

// Whether a running process has that name: the name part of its executable, or the whole executable
// path, compared without regard to ASCII case.
bool IsProcessRunning(std::string_view name);

// The folder of the running program's executable, ending with '/'.
std::string ProgramFolder();

// The address without its user name and password ("https://user:secret@host/x" gives
// "https://host/x"), for the log. The user part is what precedes the last '@' of the authority, which
// ends at the first '/', '?' or '#' after "//"; text that is no address comes back unchanged.
std::string WithoutUserInfo(std::string_view url);

// Whether a file name from the configuration names a file directly inside the updater's folder:
// not empty, not absolute, no folder part, not "." or "..".
bool IsSafeLocalName(std::string_view name);
