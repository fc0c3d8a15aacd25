// SPDX-License-Identifier: Apache-2.0
// What the CAD tests share: a scratch folder, the drawings ezdxf writes for them (made once per run),
// running a program and reading its output, and small DXF texts written by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace cadkit {

inline std::filesystem::path Scratch()
{
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/domiplan-cad-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::filesystem::path(made ? made : "domiplan-cad");
    }();
    return folder;
}

// Runs the shell command; answers its exit status and fills out with what it printed.
inline int Run(const std::string& command, std::string* out = nullptr)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        text.append(buf, n);
    const int status = pclose(pipe);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool HavePython()
{
    return std::string(CAD_PYTHON).size() > 0 && Run(std::string(CAD_PYTHON) + " -c 'import ezdxf'") == 0;
}

// The folder holding the drawings of make_drawings.py (with the 20,000-entity one when big).
inline std::filesystem::path Drawings(bool big = false)
{
    const std::filesystem::path folder = Scratch() / (big ? "big" : "small");
    if (!std::filesystem::exists(folder / "flat_gbk.dxf")) {
        std::string out;
        const int status = Run(std::string(CAD_PYTHON) + " " + CAD_MAKE_DRAWINGS + " " + folder.string() +
                                   (big ? " big" : ""),
                               &out);
        EXPECT_EQ(status, 0) << out;
    }
    return folder;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A DXF text from group pairs written one per line as "code value" (the value after the first space).
inline std::string Dxf(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* line : lines) {
        const std::string l = line;
        const size_t space = l.find(' ');
        out += l.substr(0, space) + "\n" + (space == std::string::npos ? "" : l.substr(space + 1)) + "\n";
    }
    return out;
}

} // namespace cadkit
