// SPDX-License-Identifier: Apache-2.0
// Saving a file through a temporary file beside it: what a stopped save left is cleared by the next
// save of that document (and only that), and a failed write says why in the system's words.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

class TempDir
{
public:
    TempDir()
    {
        std::string templ = (fs::temp_directory_path() / "domiplan_files_XXXXXX").string();
        fPath = ::mkdtemp(templ.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(fPath, ec);
    }
    fs::path operator/(const std::string& name) const { return fPath / name; }
    const fs::path& Path() const { return fPath; }

private:
    fs::path fPath;
};

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

void Save(const fs::path& path, const std::string& text)
{
    WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::set<std::string> Names(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// Runs body in a child process (so that limits and mounts stay there) and answers its exit code and
// what it reported.
struct TChild
{
    int Code = -1;
    std::string Report;
};

TChild InChild(const std::function<int(std::string&)>& body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string report;
        int code = 99;
        try {
            code = body(report);
        } catch (const std::exception& e) {
            report = std::string("unexpected: ") + e.what();
        }
        const ssize_t written = ::write(pipeFds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? code : 98);
    }
    ::close(pipeFds[1]);
    TChild child;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        child.Report.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    child.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return child;
}

// A failed save reports its message, then whether the old file is intact and what the folder holds.
int SaveExpectingFailure(const fs::path& dir, size_t bytes, std::string& report)
{
    try {
        Save(dir / "plan.fpd", std::string(bytes, 'x'));
        report = "saved";
        return 1;
    } catch (const EPlatformError& e) {
        report = e.what();
    }
    report += Slurp(dir / "plan.fpd") == "old plan" ? "|intact|" : "|damaged|";
    for (const auto& name : Names(dir))
        report += name + " ";
    return 0;
}

TEST(AtomicSave, TheNextSaveRemovesWhatAStoppedSaveOfThatDocumentLeft)
{
    TempDir dir;
    Put(dir / "plan.fpd", "old plan");
    const std::string stale = ".plan.fpd.saving-Ab3xY9";
    Put(dir / stale, "half a plan");
    // Not this document's temporary files, or not stale: these stay.
    const std::string kept[] = {
        ".other.fpd.saving-Ab3xY9", // another document's
        ".plan.fpd.saving-Ab3xY",   // not the pattern: five characters
        ".plan.fpd.saving-Ab3xY9z", // seven
        ".plan.fpd.saving-Ab_xY9",  // a character mkstemp does not use
        "plan.fpd.Ab3xY9",          // a user's own file
        ".plan.fpd.Ab3xY9",
    };
    for (const auto& name : kept)
        Put(dir / name, name);
    // A save of the same document running in another process holds its file locked.
    const std::string busy = ".plan.fpd.saving-Busy00";
    Put(dir / busy, "being written");
    const int busyFd = ::open((dir / busy).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(busyFd, LOCK_EX), 0);
    // A link is not followed, nor a folder entered.
    Put(dir / "elsewhere", "someone's file");
    fs::create_symlink(dir / "elsewhere", dir / ".plan.fpd.saving-Link00");
    fs::create_directory(dir / ".plan.fpd.saving-Dir000");
    // Another user's file is left to that user (only root can make one here).
    const bool root = ::geteuid() == 0;
    const std::string foreign = ".plan.fpd.saving-Other0";
    if (root) {
        Put(dir / foreign, "not ours");
        ASSERT_EQ(::chown((dir / foreign).c_str(), 65534, 65534), 0);
    }

    const std::set<std::string> before = Names(dir.Path());
    Save(dir / "plan.fpd", "new plan");
    ::close(busyFd);

    EXPECT_EQ(Slurp(dir / "plan.fpd"), "new plan");
    std::set<std::string> expected = before;
    expected.erase(stale);
    EXPECT_EQ(Names(dir.Path()), expected) << "only the stale file went, and the save left nothing behind";
    EXPECT_EQ(Slurp(dir / "elsewhere"), "someone's file");

    // Saving through a link writes the file it names and leaves the link.
    fs::create_symlink("plan.fpd", dir / "link.fpd");
    Save(dir / "link.fpd", "through the link");
    EXPECT_TRUE(fs::is_symlink(dir / "link.fpd"));
    EXPECT_EQ(Slurp(dir / "plan.fpd"), "through the link");
}

TEST(AtomicSave, KeepsTheDocumentsPermissions)
{
    TempDir dir;
    Put(dir / "plan.fpd", "old plan");
    fs::permissions(dir / "plan.fpd", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Save(dir / "plan.fpd", "new plan");
    EXPECT_EQ(fs::status(dir / "plan.fpd").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A file size limit makes the write fail part way: the message gives the system's reason, the old
// file stays and the temporary file goes.
TEST(AtomicSave, AFailedWriteSaysWhy)
{
    TempDir dir;
    Put(dir / "plan.fpd", "old plan");
    const TChild child = InChild([&](std::string& report) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return SaveExpectingFailure(dir.Path(), 1 << 20, report);
    });
    ASSERT_EQ(child.Code, 0) << child.Report;
    EXPECT_EQ(child.Report, "Cannot write file \"" + (dir / "plan.fpd").string() + "\". " +
                                std::strerror(EFBIG) + "|intact|plan.fpd ");
}

// The same on a full disk: a 64 KiB memory file system mounted for the child alone, where the machine
// allows that (as root, or in a user namespace).
TEST(AtomicSave, AFullDiskSaysSo)
{
    TempDir dir;
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const TChild child = InChild([&](std::string& report) {
        if (::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return 77;
            auto write = [](const char* file, const std::string& text) { std::ofstream(file) << text; };
            write("/proc/self/setgroups", "deny");
            write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
            write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=64k") != 0)
            return 77;
        Save(dir / "plan.fpd", "old plan");
        return SaveExpectingFailure(dir.Path(), 1 << 20, report);
    });
    if (child.Code == 77)
        GTEST_SKIP() << "no private mounts here";
    ASSERT_EQ(child.Code, 0) << child.Report;
    EXPECT_EQ(child.Report, "Cannot write file \"" + (dir / "plan.fpd").string() + "\". " +
                                std::strerror(ENOSPC) + "|intact|plan.fpd ");
}

TEST(AtomicSave, RefusesFoldersAndNamesTheFile)
{
    TempDir dir;
    fs::create_directory(dir / "plan.fpd");
    try {
        Save(dir / "plan.fpd", "new plan");
        ADD_FAILURE() << "saved over a folder";
    } catch (const EPlatformError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + (dir / "plan.fpd").string() + "\". " + std::strerror(EISDIR));
    }
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"plan.fpd"});
}

} // namespace
