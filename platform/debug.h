// SPDX-License-Identifier: Apache-2.0
// The debug-output channel: one text line per call, written to stderr behind the program's name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Names the program in front of every line ("Novelta: ..."); empty until set.
void SetDebugProgramName(std::string name);

// Writes one line (UTF-8) to the channel.
void DebugOutput(std::string_view line);
void DebugOutput(std::u16string_view line);

// While alive, collects every line written to the channel (and still writes it to stderr unless
// told to be quiet). Captures nest; the innermost one receives the lines.
class TDebugCapture
{
public:
    explicit TDebugCapture(bool quiet = true);
    ~TDebugCapture();
    TDebugCapture(const TDebugCapture&) = delete;
    TDebugCapture& operator=(const TDebugCapture&) = delete;

    const std::vector<std::string>& Lines() const { return fLines; }
    void Clear() { fLines.clear(); }

private:
    friend void DebugOutput(std::string_view line);
    std::vector<std::string> fLines;
    bool fQuiet;
    TDebugCapture* fOuter;
};
