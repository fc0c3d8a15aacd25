// SPDX-License-Identifier: Apache-2.0
// Every source file says its licence in its first line (after a script's "#!" line), as an SPDX
// identifier: "// SPDX-License-Identifier: Apache-2.0" in C++, "# ..." in CMake, shell and Python.
// scripts/spdx adds the line with the same rules; a new file without it fails here by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = DOMIPLAN_SOURCE_DIR;
constexpr std::string_view kTag = "SPDX-License-Identifier: Apache-2.0";

bool EndsWith(const std::string& s, std::string_view end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The comment that starts the line in a file of this name, "" for a file that is not a source.
std::string CommentOf(const std::string& name, const std::string& firstLine)
{
    static constexpr std::array<std::string_view, 7> slash = {".cpp", ".h",      ".hpp", ".cc",
                                                              ".c",   ".cpp.in", ".h.in"};
    static constexpr std::array<std::string_view, 3> hash = {".cmake", ".py", ".sh"};
    if (std::any_of(slash.begin(), slash.end(), [&](std::string_view e) { return EndsWith(name, e); }))
        return "//";
    if (name == "CMakeLists.txt" ||
        std::any_of(hash.begin(), hash.end(), [&](std::string_view e) { return EndsWith(name, e); }) ||
        firstLine.starts_with("#!"))
        return "#";
    return "";
}

bool Skipped(const fs::path& relative)
{
    const std::string r = relative.generic_string();
    for (const char* data : {".git", ".ci", "tests/data", "fuzz/seeds", "docs"})
        if (r == data)
            return true;
    return relative.parent_path().empty() && r.starts_with("build");
}

struct TSource
{
    std::string Path;
    bool Stamped;
};

std::vector<TSource> Sources()
{
    std::vector<TSource> out;
    for (auto it = fs::recursive_directory_iterator(kRoot); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), kRoot);
        if (it->is_directory()) {
            if (Skipped(relative))
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file())
            continue;
        std::ifstream in(it->path());
        std::string first, second;
        std::getline(in, first);
        std::getline(in, second);
        const std::string comment = CommentOf(relative.filename().string(), first);
        if (comment.empty())
            continue;
        const std::string& line = first.starts_with("#!") ? second : first;
        out.push_back({relative.generic_string(), line == comment + " " + std::string(kTag)});
    }
    return out;
}

TEST(Licence, EverySourceFileCarriesTheSpdxLine)
{
    const std::vector<TSource> sources = Sources();
    ASSERT_GT(sources.size(), 100u) << "the walk found no sources under " << kRoot;
    for (const TSource& s : sources)
        EXPECT_TRUE(s.Stamped) << s.Path << " lacks \"" << kTag
                               << "\" in its first line (scripts/spdx adds it)";
}

} // namespace
