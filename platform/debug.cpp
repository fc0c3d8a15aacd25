// SPDX-License-Identifier: Apache-2.0
#include "platform/debug.h"

#include <cstdio>

#include "platform/unicode.h"

namespace {
// gCapture points to the innermost live TDebugCapture, or is null when no capture exists.
std::string gProgramName;
TDebugCapture* gCapture = nullptr;
} // namespace

void SetDebugProgramName(std::string name)
{
    gProgramName = std::move(name);
}

void DebugOutput(std::string_view line)
{
    bool quiet = false;
    // The line is stored in the capture before the quiet test. A quiet capture therefore still
    // collects every line; only the copy to stderr is skipped.
    if (gCapture) {
        gCapture->fLines.emplace_back(line);
        quiet = gCapture->fQuiet;
    }
    if (quiet)
        return;
    std::string out;
    // The extra 3 bytes cover ": " and the newline.
    out.reserve(gProgramName.size() + line.size() + 3);
    if (!gProgramName.empty()) {
        out += gProgramName;
        out += ": ";
    }
    out += line;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
}

void DebugOutput(std::u16string_view line)
{
    DebugOutput(Utf16ToUtf8(line));
}

// Each capture pushes itself on top of the previous one, which the destructor puts back. Captures
// must therefore end in reverse order of creation, as scoped objects do.
TDebugCapture::TDebugCapture(bool quiet) : fQuiet(quiet), fOuter(gCapture)
{
    gCapture = this;
}

TDebugCapture::~TDebugCapture()
{
    gCapture = fOuter;
}
