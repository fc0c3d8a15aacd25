// SPDX-License-Identifier: Apache-2.0
// The updater's readers of outside input: the configuration and version files (INI), the version
// texts they carry, and the version block of an installed program.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "updater/inifile.h"
#include "updater/utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const TIniFile ini(input);
    try {
        const std::string section = ini.FirstSection();
        const std::string version = ini.ReadString(section, "Version", "");
        const std::string comment = ini.ReadString(section, "Comment", "");
        (void)SplitText(comment, "|");
        (void)CompareVersions(version, "1.0.0.9");
        (void)CompareVersions("1.0.0.9", version);
    } catch (const EUpdaterError&) {
        // No section, or a version part that is not a number: documented errors.
    }

    (void)ReadVersionNote(input);
    return 0;
}
