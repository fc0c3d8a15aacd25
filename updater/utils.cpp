// SPDX-License-Identifier: Apache-2.0
#include "updater/utils.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>

EListError::EListError(int index) : EUpdaterError("List index out of bounds (" + std::to_string(index) + ")")
{
}

EConvertError::EConvertError(std::string_view text)
    : EUpdaterError("''" + std::string(text) + "'' is not a valid integer value")
{
}

// An empty text gives no pieces, and an empty separator gives the whole text as one piece.
// Otherwise empty pieces are kept: "1.2..3" split on "." gives "1", "2", "", "3", and "a|" split
// on "|" gives "a" and "".
std::vector<std::string> SplitText(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::string_view rest = text;
    for (auto pos = rest.find(separator); pos != std::string_view::npos; pos = rest.find(separator)) {
        pieces.emplace_back(rest.substr(0, pos));
        rest.remove_prefix(pos + 1);
    }
    pieces.emplace_back(rest);
    return pieces;
}

// Leading spaces and tabs are allowed and trailing ones are not. A lone sign, or nothing at all,
// throws EConvertError.
int32_t StrToInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        throw EConvertError(text);
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            throw EConvertError(text);
        value = value * 10 + (c - '0');
        // Stopping once the value passes INT32_MAX + 1 keeps the int64 from overflowing on long
        // digit strings. The + 1 admits "-2147483648".
        if (value > int64_t(INT32_MAX) + 1)
            throw EConvertError(text);
    }
    if (negative)
        value = -value;
    // "2147483648" gets through the loop but fails here, because it is not negative.
    if (value > INT32_MAX || value < INT32_MIN)
        throw EConvertError(text);
    return static_cast<int32_t>(value);
}

int CompareVersions(std::string_view a, std::string_view b)
{
    const auto pa = SplitText(a, ".");
    const auto pb = SplitText(b, ".");
    if (pa.size() != 4 || pb.size() != 4)
        return -2;
    for (size_t i = 0; i < 4; ++i) {
        const int32_t x = StrToInt(pa[i]);
        const int32_t y = StrToInt(pb[i]);
        if (x > y)
            return 1;
        if (x < y)
            return -1;
    }
    return 0;
}

namespace {

// These are the ELF type values for a note section (7) and a note segment (4).
constexpr uint32_t kShtNote = 7;
constexpr uint32_t kPtNote = 4;
constexpr uint32_t kNoteType = 1;
// The owner name includes its terminating zero, making 9 bytes, which is how a note's name size
// counts it.
constexpr std::string_view kNoteOwner{"Domiplan\0", 9};
// Our note is tiny; larger note sections are read only up to this much.
constexpr uint64_t kMaxNoteBytes = 64 * 1024;
// Caps how many header entries are read from a table, whatever count the file claims.
constexpr unsigned kMaxHeaders = 4096;

struct TElfReader
{
    const TReadAt& readAt;
    bool is64 = false;
    bool bigEndian = false;

    // Reads width bytes starting at at as an unsigned number in the file's byte order. For
    // example, the bytes 01 02 give 0x0201 little-endian and 0x0102 big-endian. The caller must
    // keep at + width inside b.
    uint64_t Get(const std::vector<unsigned char>& b, size_t at, size_t width) const
    {
        uint64_t v = 0;
        for (size_t k = 0; k < width; ++k) {
            const size_t idx = bigEndian ? at + k : at + width - 1 - k;
            v = (v << 8) | b[idx];
        }
        return v;
    }

    // Walks the notes of one note area for ours.
    std::optional<TVersion> ScanNotes(uint64_t offset, uint64_t size, uint64_t align) const
    {
        // A note lying beyond the first 64 KiB of its area is not found.
        size = std::min(size, kMaxNoteBytes);
        std::vector<unsigned char> b;
        // Each note begins with 12 bytes: its name size, description size and type, 4 bytes each.
        if (size < 12 || !readAt(offset, static_cast<size_t>(size), b))
            return std::nullopt;
        // Notes are padded to 8 bytes only when the area says so, and to 4 bytes in every other
        // case.
        const uint64_t a = align == 8 ? 8 : 4;
        auto up = [a](uint64_t v) { return (v + a - 1) / a * a; };
        uint64_t at = 0;
        while (at + 12 <= b.size()) {
            const uint64_t namesz = Get(b, at, 4);
            const uint64_t descsz = Get(b, at + 4, 4);
            const uint64_t type = Get(b, at + 8, 4);
            const uint64_t nameAt = at + 12;
            const uint64_t descAt = nameAt + up(namesz);
            // Checks the name and description lie inside the buffer before either is read. A
            // malformed note ends the scan of this area.
            if (descAt > b.size() || descsz > b.size() - descAt)
                return std::nullopt;
            const std::string_view name(reinterpret_cast<const char*>(b.data() + nameAt), namesz);
            // The version is four 16-bit parts, which is why the description must be exactly 8
            // bytes.
            if (type == kNoteType && name == kNoteOwner && descsz == 8) {
                TVersion v{};
                for (size_t k = 0; k < 4; ++k)
                    v[k] = static_cast<uint16_t>(Get(b, descAt + 2 * k, 2));
                return v;
            }
            at = descAt + up(descsz);
        }
        return std::nullopt;
    }
};

} // namespace

std::optional<TVersion> ReadVersionNote(const TReadAt& readAt)
{
    std::vector<unsigned char> h;
    // A 64-byte read is tried first. The 52-byte fallback lets a 32-bit file shorter than 64 bytes
    // still be read.
    if (!readAt(0, 64, h) && !readAt(0, 52, h))
        return std::nullopt;
    if (h[0] != 0x7f || h[1] != 'E' || h[2] != 'L' || h[3] != 'F')
        return std::nullopt;
    TElfReader r{readAt};
    // Byte 4 is the class (1 for 32-bit, 2 for 64-bit) and byte 5 is the data encoding (1 for
    // little-endian, 2 for big-endian). Any other value is rejected.
    if (h[4] != 1 && h[4] != 2)
        return std::nullopt;
    if (h[5] != 1 && h[5] != 2)
        return std::nullopt;
    r.is64 = h[4] == 2;
    r.bigEndian = h[5] == 2;
    // A 64-bit header is only complete after the 64-byte read.
    if (r.is64 && h.size() < 64)
        return std::nullopt;
    const size_t w = r.is64 ? 8 : 4;
    // These offsets follow the ELF header layout, with the 64-bit position first and the 32-bit
    // one second.
    const uint64_t phoff = r.Get(h, r.is64 ? 32 : 28, w);
    const uint64_t shoff = r.Get(h, r.is64 ? 40 : 32, w);
    const uint64_t phentsize = r.Get(h, r.is64 ? 54 : 42, 2);
    const uint64_t phnum = r.Get(h, r.is64 ? 56 : 44, 2);
    const uint64_t shentsize = r.Get(h, r.is64 ? 58 : 46, 2);
    const uint64_t shnum = r.Get(h, r.is64 ? 60 : 48, 2);

    // Walks a header table for note entries: each entry of at least minSize bytes whose type field
    // (at typeAt) is wantType names a note area by its offset, size and alignment fields.
    struct TTable
    {
        uint64_t off, entSize, count, minSize, typeAt, wantType, offAt, sizeAt, alignAt;
    };
    auto scanTable = [&](const TTable& t) -> std::optional<TVersion> {
        // An offset of 0 means the file has no such table. Too small an entry size, or a count of
        // 0 or above kMaxHeaders, also ends the walk.
        if (t.off == 0 || t.entSize < t.minSize || t.count == 0 || t.count > kMaxHeaders)
            return std::nullopt;
        std::vector<unsigned char> e;
        for (uint64_t i = 0; i < t.count; ++i) {
            // Only the fields needed from each entry are read. An entry past the end of the data
            // stops the walk of that table.
            if (!readAt(t.off + i * t.entSize, static_cast<size_t>(t.minSize), e))
                break;
            if (r.Get(e, t.typeAt, 4) != t.wantType)
                continue;
            if (auto v = r.ScanNotes(r.Get(e, t.offAt, w), r.Get(e, t.sizeAt, w), r.Get(e, t.alignAt, w)))
                return v;
        }
        return std::nullopt;
    };
    // Section headers first: they name every note section even when a segment holds several.
    if (auto v = scanTable({shoff, shentsize, shnum, r.is64 ? 64u : 40u, 4, kShtNote, r.is64 ? 24u : 16u,
                            r.is64 ? 32u : 20u, r.is64 ? 48u : 32u}))
        return v;
    // This fallback is reached when the section table is absent or finds no note. In a program
    // header, p_type is at 0, p_offset at 8 (4 for 32-bit), p_filesz at 32 (16) and p_align at 48
    // (28).
    if (auto v = scanTable({phoff, phentsize, phnum, r.is64 ? 56u : 32u, 0, kPtNote, r.is64 ? 8u : 4u,
                            r.is64 ? 32u : 16u, r.is64 ? 48u : 28u}))
        return v;
    return std::nullopt;
}

std::optional<TVersion> ReadVersionNote(std::string_view image)
{
    return ReadVersionNote([image](uint64_t offset, size_t size, std::vector<unsigned char>& out) {
        // Written so that offset + size cannot overflow: any range not wholly inside the image
        // fails.
        if (offset > image.size() || size > image.size() - offset)
            return false;
        out.assign(image.begin() + static_cast<ptrdiff_t>(offset),
                   image.begin() + static_cast<ptrdiff_t>(offset + size));
        return true;
    });
}

// Returns the version as four dot-separated numbers. It throws EUpdaterError when the file cannot
// be opened or holds no version note.
std::string GetFileVersionText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EUpdaterError("Cannot read the version of " + path + ": the file cannot be opened");
    in.seekg(0, std::ios::end);
    // A failed tellg gives -1, which is clamped to 0 so that every later read fails.
    const auto fileSize = static_cast<uint64_t>(std::max<std::streamoff>(0, in.tellg()));
    auto readAt = [&in, fileSize](uint64_t offset, size_t size, std::vector<unsigned char>& out) {
        if (offset > fileSize || size > fileSize - offset)
            return false;
        out.resize(size);
        // A failed earlier read leaves the stream in a failed state, and clearing it lets this
        // seek and read work.
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(
            in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)));
    };
    const auto v = ReadVersionNote(readAt);
    if (!v)
        throw EUpdaterError("Cannot read the version of " + path + ": the file carries no version block");
    return std::to_string((*v)[0]) + "." + std::to_string((*v)[1]) + "." + std::to_string((*v)[2]) + "." +
           std::to_string((*v)[3]);
}

namespace {

// Upper-cases ASCII letters only, for matching process names without regard to case.
std::string Upper(std::string_view s)
{
    std::string u(s);
    std::transform(u.begin(), u.end(), u.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : char(c); });
    return u;
}

// readlink does not add a terminating zero, so the buffer is cut to the length returned. The
// result is empty on failure.
std::string ReadLink(const std::string& path)
{
    std::string buf(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n <= 0)
        return {};
    buf.resize(static_cast<size_t>(n));
    return buf;
}

// The executable entry of a process: its exe link, or argv[0] where the link cannot be read
// (another user's process).
std::string ExecutableOf(const std::string& pid)
{
    std::string exe = ReadLink("/proc/" + pid + "/exe");
    constexpr std::string_view kDeleted = " (deleted)";
    // The kernel adds " (deleted)" to the link when the program file has been removed or replaced
    // since it started.
    if (exe.ends_with(kDeleted))
        exe.resize(exe.size() - kDeleted.size());
    if (!exe.empty())
        return exe;
    // The arguments are separated by zeros, so the first item read is argv[0]. It is empty when
    // the file cannot be read.
    std::ifstream cmd("/proc/" + pid + "/cmdline", std::ios::binary);
    std::string arg0;
    std::getline(cmd, arg0, '\0');
    return arg0;
}

} // namespace

// Skips /proc entries that are not all digits. A process matches when the name equals its
// program's base name or full path, ignoring case.
bool IsProcessRunning(std::string_view name)
{
    const std::string wanted = Upper(name);
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* e = ::readdir(dir)) {
        const std::string pid = e->d_name;
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string exe = ExecutableOf(pid);
        if (exe.empty())
            continue;
        const auto slash = exe.find_last_of('/');
        const std::string base = slash == std::string::npos ? exe : exe.substr(slash + 1);
        if (Upper(base) == wanted || Upper(exe) == wanted) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// The result ends with '/'. It is "./" when the link cannot be read.
std::string ProgramFolder()
{
    std::string exe = ReadLink("/proc/self/exe");
    const auto slash = exe.find_last_of('/');
    if (slash == std::string::npos)
        return "./";
    return exe.substr(0, slash + 1);
}

// True only for a single path component that is not "." or "..". Such a name cannot leave the
// folder it is joined to.
bool IsSafeLocalName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string WithoutUserInfo(std::string_view url)
{
    const auto slashes = url.find("//");
    if (slashes == std::string_view::npos)
        return std::string(url);
    const size_t start = slashes + 2;
    const size_t end = std::min(url.find_first_of("/?#", start), url.size());
    const auto at = url.substr(start, end - start).rfind('@');
    if (at == std::string_view::npos)
        return std::string(url);
    return std::string(url.substr(0, start)) + std::string(url.substr(start + at + 1));
}
