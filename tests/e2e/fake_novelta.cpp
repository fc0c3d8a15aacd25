// SPDX-License-Identifier: Apache-2.0
// A stand-in for the updater. It writes a record of how it was started -- the executable that ran,
// its process id and its arguments, one a line -- to the file named by DOMIPLAN_E2E_NOVELTA_RECORD,
// or to "<itself>.record" when that is not set. While the file named by DOMIPLAN_E2E_NOVELTA_HOLD
// exists it keeps running (two minutes at most), so a test can see whether its starter waited for it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

int main(int argc, char* argv[])
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const char* named = std::getenv("DOMIPLAN_E2E_NOVELTA_RECORD");
    const fs::path record = named && *named ? fs::path(named) : fs::path(self.string() + ".record");

    std::string text = "exe=" + self.string() + "\n";
    text += "pid=" + std::to_string(::getpid()) + "\n";
    text += "argc=" + std::to_string(argc - 1) + "\n";
    for (int i = 1; i < argc; ++i)
        text += "arg=" + std::string(argv[i]) + "\n";
    // Written aside and renamed, so that a reader never sees half a record.
    const fs::path part = record.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return 1;
    }
    fs::rename(part, record, ec);
    if (ec)
        return 1;

    const char* hold = std::getenv("DOMIPLAN_E2E_NOVELTA_HOLD");
    if (hold && *hold)
        for (int i = 0; i < 1200 && fs::exists(hold); ++i)
            ::usleep(100000);
    return 0;
}
