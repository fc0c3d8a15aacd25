// SPDX-License-Identifier: Apache-2.0
// The layers of the code base, as a table: for each folder, which project folders its files may include
// and whether they may include Qt. Arrows point one way only (programs -> widget -> engine -> plain seam
// -> Qt implementation of the seam), and the engine, the document format and the plan elements stay
// plain C++ so they run and are tested without a window. A wrong include fails with the rule it breaks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = DOMIPLAN_SOURCE_DIR;

struct TLayerRule
{
    // Files directly in this folder (relative to the root), or in it and below when Recursive.
    const char* Folder;
    bool Recursive;
    // Project includes ("folder/file.h") must start with one of these; a folder prefix ends in '/'.
    std::vector<std::string> Allowed;
    // ... and with none of these (narrower exceptions inside an allowed prefix).
    std::vector<std::string> Denied;
    bool QtAllowed;
    // What the rule protects, shown when it is broken.
    const char* Why;
};

// The most specific folder comes first: a file is held to the first rule whose folder holds it.
const std::vector<TLayerRule>& Rules()
{
    static const std::vector<TLayerRule> rules = {
        {"diagram/stream",
         true,
         {"diagram/stream/", "diagram/errors.h", "platform/"},
         {"platform/qt/"},
         false,
         "diagram/stream/ is the byte layer: it knows values and property tables, no graph class"},
        {"diagram/storage",
         true,
         {"diagram/", "platform/"},
         {"platform/qt/"},
         false,
         "diagram/storage/ is the object schema over the engine and the byte layer, plain C++"},
        {"diagram",
         true,
         {"diagram/", "platform/"},
         {"platform/qt/", "diagram/storage/"},
         false,
         "the engine is plain C++ over the plain seam, and the schema sits above it, not inside"},
        {"platform/qt",
         true,
         {"platform/"},
         {},
         true,
         "the Qt implementation of the seam knows nothing of the engine above it"},
        {"platform",
         false,
         {"platform/"},
         {"platform/qt/"},
         false,
         "the plain seam is interfaces and value types: no Qt and nothing of the engine"},
        {"widget",
         true,
         {"widget/", "diagram/", "platform/"},
         {"diagram/storage/"},
         true,
         "the graph widget hosts the engine; it knows no program and no object schema"},
        {"designer",
         false,
         {"designer/", "diagram/", "platform/"},
         {"platform/qt/"},
         false,
         "the plan elements and document logic stay plain C++, tested without a window"},
        {"designer/listing",
         true,
         {"designer/", "diagram/", "platform/"},
         {"designer/ui/"},
         true,
         "the listing picture and the print to scale draw with Qt for fpdtool as for the window: no widget"},
        {"designer",
         true,
         {"designer/", "widget/", "diagram/", "platform/", "i18n/"},
         {},
         true,
         "the designer's windows stand on the widget and the engine"},
        {"updater",
         true,
         {"updater/", "platform/", "i18n/"},
         {},
         true,
         "the updater does not depend on the engine"},
        {"i18n",
         true,
         {"i18n/"},
         {},
         true,
         "the language loader serves every program and knows none of them"},
        {"tools",
         true,
         {"tools/", "designer/", "diagram/", "platform/", "i18n/"},
         {"widget/"},
         true,
         "the command-line tools need no widget (they speak the interface language, as the programs do)"},
    };
    return rules;
}

bool IsSource(const fs::path& p)
{
    const auto ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

bool StartsWithAny(const std::string& s, const std::vector<std::string>& prefixes)
{
    for (const auto& p : prefixes)
        if (s.starts_with(p))
            return true;
    return false;
}

// The first rule whose folder holds the file (a path relative to the root), or none.
const TLayerRule* RuleFor(const std::string& rel)
{
    for (const auto& rule : Rules()) {
        const std::string folder = std::string(rule.Folder) + "/";
        if (!rel.starts_with(folder))
            continue;
        if (rule.Recursive || rel.find('/', folder.size()) == std::string::npos)
            return &rule;
    }
    return nullptr;
}

// The broken rules of one file's lines, as "file:line: include -- why".
std::vector<std::string> Violations(const std::string& rel, std::istream& in)
{
    static const std::regex kQtInclude(
        R"re(^\s*#\s*include\s*[<"](Q[A-Za-z0-9_]+|Qt[A-Za-z0-9_]*/[^>"]*|qt[a-z]*\.h)[>"])re");
    static const std::regex kProjectInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> hits;
    const TLayerRule* rule = RuleFor(rel);
    if (!rule)
        return hits;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::smatch m;
        std::string broken;
        if (std::regex_search(line, kQtInclude)) {
            if (!rule->QtAllowed)
                broken = "no Qt here";
        } else if (std::regex_search(line, m, kProjectInclude)) {
            const std::string target = m[1];
            // Includes beside the file ("dump.h") are its own folder's.
            if (target.find('/') != std::string::npos &&
                (!StartsWithAny(target, rule->Allowed) || StartsWithAny(target, rule->Denied)))
                broken = "not allowed here";
        }
        if (!broken.empty())
            hits.push_back(rel + ":" + std::to_string(n) + ": " + line + " -- " + broken + ": " + rule->Why);
    }
    return hits;
}

std::vector<std::string> ScanTree()
{
    std::vector<std::string> hits;
    for (const char* top : {"diagram", "platform", "widget", "designer", "updater", "tools", "i18n"}) {
        if (!fs::exists(kRoot / top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
            if (!entry.is_regular_file() || !IsSource(entry.path()))
                continue;
            std::ifstream in(entry.path());
            auto more = Violations(fs::relative(entry.path(), kRoot).generic_string(), in);
            hits.insert(hits.end(), more.begin(), more.end());
        }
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

TEST(LayerRules, EveryIncludeKeepsItsFoldersRule)
{
    ASSERT_TRUE(fs::exists(kRoot / "diagram" / "graphcontrol.h"));
    const auto hits = ScanTree();
    EXPECT_TRUE(hits.empty()) << Join(hits);
}

TEST(LayerRules, TheTableSeesWhatItForbids)
{
    // Guards the check itself: each line is held against the rule of the folder it pretends to be in.
    struct Case
    {
        const char* File;
        const char* Line;
        bool Broken;
    };
    const Case cases[] = {
        {"diagram/graphnode.cpp", "#include <QPainter>", true},
        {"diagram/graphnode.cpp", "#include <QtGui/QImage>", true},
        {"diagram/graphnode.cpp", "  #  include \"QRegion\"", true},
        {"diagram/graphnode.cpp", "#include \"platform/qt/qtcanvas.h\"", true},
        {"diagram/graphnode.cpp", "#include \"diagram/storage/objectrecord.h\"", true},
        {"diagram/graphnode.cpp", "#include \"widget/graphwidget.h\"", true},
        {"diagram/graphnode.cpp", "#include \"platform/canvas.h\"", false},
        {"diagram/graphnode.cpp", "#include <vector>", false},
        {"diagram/stream/stream.cpp", "#include \"diagram/graphcontrol.h\"", true},
        {"diagram/stream/stream.cpp", "#include \"diagram/stream/streamerrors.h\"", false},
        {"diagram/storage/objectrecord.cpp", "#include \"diagram/graphnode.h\"", false},
        {"platform/canvas.h", "#include \"diagram/geometry.h\"", true},
        {"platform/canvas.h", "#include <QColor>", true},
        {"platform/qt/qtcanvas.cpp", "#include <QPainter>", false},
        {"platform/qt/qtcanvas.cpp", "#include \"diagram/graphcontrol.h\"", true},
        {"designer/planelements.h", "#include <QString>", true},
        {"designer/palette.cpp", "#include \"i18n/translations.h\"", true},
        {"i18n/translations.cpp", "#include \"designer/palette.h\"", true},
        {"designer/ui/mainwindow.cpp", "#include <QMainWindow>", false},
        {"updater/updater.cpp", "#include \"diagram/graphcontrol.h\"", true},
        {"tools/fpdtool/main.cpp", "#include \"dump.h\"", false},
        {"tools/fpdtool/main.cpp", "#include \"i18n/translations.h\"", false},
        {"tools/fpdtool/main.cpp", "#include \"widget/graphwidget.h\"", true},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.Line);
        EXPECT_EQ(!Violations(c.File, in).empty(), c.Broken) << c.File << ": " << c.Line;
    }
}
