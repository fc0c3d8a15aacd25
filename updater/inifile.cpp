// SPDX-License-Identifier: Apache-2.0
#include "updater/inifile.h"

#include <fstream>
#include <sstream>

#include "updater/utils.h"

namespace {

// Strips spaces, tabs and line-end characters from both ends; the '\r' of a CR LF line is removed
// here, and an all-blank line comes back empty.
std::string_view Trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Case-insensitive equality for ASCII only: just 'A' to 'Z' are folded, by adding 32, so other
// bytes must match exactly; different lengths fail at once.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

TIniFile::TIniFile(std::string_view text)
{
    // A leading UTF-8 byte order mark is dropped so it does not become part of the first line.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    TSection* current = nullptr;
    while (!text.empty()) {
        const auto eol = text.find('\n');
        std::string_view line = Trim(text.substr(0, eol));
        // Consumes the line and its '\n'; a last line without one consumes all that is left and
        // ends the loop.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            line.remove_prefix(1);
            // A header with no ']' takes the rest of the line as its name. Duplicate headers each
            // add a section, so Sections lists them all.
            const auto close = line.find(']');
            fSections.push_back({std::string(Trim(line.substr(0, close))), {}});
            current = &fSections.back();
            continue;
        }
        const auto eq = line.find('=');
        // Lines without '=' and keys before the first header are dropped.
        if (eq == std::string_view::npos || !current)
            continue;
        std::string_view value = Trim(line.substr(eq + 1));
        // Only a matching pair is removed: 'x' in single quotes gives x, while a lone or
        // mismatched quote stays as written.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        current->keys.emplace_back(std::string(Trim(line.substr(0, eq))), std::string(value));
    }
}

TIniFile TIniFile::FromFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EUpdaterError("Cannot read the file " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return TIniFile(text.str());
}

std::vector<std::string> TIniFile::Sections() const
{
    std::vector<std::string> names;
    for (const auto& s : fSections)
        names.push_back(s.name);
    return names;
}

const std::string& TIniFile::FirstSection() const
{
    if (fSections.empty())
        throw EListError(0);
    return fSections.front().name;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const
{
    for (const auto& s : fSections) {
        if (!SameName(s.name, section))
            continue;
        // The first section of that name answers, as the profile readers do.
        for (const auto& [k, v] : s.keys)
            if (SameName(k, key))
                return v;
        // Only the first section of that name is searched; when it lacks the key, the fallback
        // answers even if a later section of that name has it.
        break;
    }
    return std::string(fallback);
}
