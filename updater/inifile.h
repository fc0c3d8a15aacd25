// SPDX-License-Identifier: Apache-2.0
// INI reading with the rules of the configuration and version files: sections in file order (the
// updater takes the first, whatever its name), names matched without regard to ASCII case, the first
// of duplicate keys wins, ';' or '#' starts a comment line, a value in matching quotes loses them,
// lines have no length limit, keys before the first section belong to none.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TIniFile
{
public:
    // Parses text (UTF-8, optional byte order mark, LF or CR LF lines).
    explicit TIniFile(std::string_view text);
    // Reads and parses a file; EUpdaterError when it cannot be read.
    static TIniFile FromFile(const std::string& path);

    // Section names in file order, empty sections included.
    std::vector<std::string> Sections() const;
    // The first section's name; EListError "List index out of bounds (0)" when there is none.
    const std::string& FirstSection() const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;

private:
    struct TSection
    {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    std::vector<TSection> fSections;
};
