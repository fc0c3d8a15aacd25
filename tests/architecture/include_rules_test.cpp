// The engine and the plain seam headers stay free of Qt: they draw and talk to windows only through
// the interfaces of platform/. This test reads every such file and fails on a Qt include.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = DOMIPLAN_SOURCE_DIR;

bool IsSource(const fs::path& p)
{
    const auto ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

// Lines of the file that include a Qt header, as "file:line: text".
std::vector<std::string> QtIncludes(const fs::path& file)
{
    static const std::regex kQtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z0-9_]+|Qt[A-Za-z0-9_]*/[^>"]*|qt[a-z]*\.h)[>"])");
    std::vector<std::string> hits;
    std::ifstream in(file);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (std::regex_search(line, kQtInclude))
            hits.push_back(fs::relative(file, kRoot).string() + ":" + std::to_string(n) + ": " + line);
    }
    return hits;
}

std::vector<std::string> ScanTree(const fs::path& dir, bool headersOnly, const fs::path& skip)
{
    std::vector<std::string> hits;
    if (!fs::exists(dir))
        return hits;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file() || !IsSource(entry.path()))
            continue;
        if (!skip.empty() && entry.path().string().starts_with(skip.string()))
            continue;
        if (headersOnly && entry.path().extension() != ".h")
            continue;
        auto more = QtIncludes(entry.path());
        hits.insert(hits.end(), more.begin(), more.end());
    }
    return hits;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

} // namespace

TEST(IncludeRules, DiagramIncludesNoQtHeader)
{
    ASSERT_TRUE(fs::exists(kRoot / "diagram"));
    const auto hits = ScanTree(kRoot / "diagram", false, {});
    EXPECT_TRUE(hits.empty()) << Join(hits);
}

TEST(IncludeRules, PlainPlatformHeadersIncludeNoQtHeader)
{
    ASSERT_TRUE(fs::exists(kRoot / "platform" / "types.h"));
    const auto hits = ScanTree(kRoot / "platform", true, kRoot / "platform" / "qt");
    EXPECT_TRUE(hits.empty()) << Join(hits);
}

TEST(IncludeRules, DetectorSeesQtIncludes)
{
    // Guards the check itself: a Qt include written in any of the usual forms must be found.
    const fs::path tmp = fs::temp_directory_path() / "domiplan_include_rule_probe.h";
    {
        std::ofstream out(tmp);
        out << "#include <QPainter>\n#include <QtGui/QImage>\n  #  include \"QRegion\"\n#include <vector>\n";
    }
    const auto hits = QtIncludes(tmp);
    fs::remove(tmp);
    EXPECT_EQ(hits.size(), 3u);
}
