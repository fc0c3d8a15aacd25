// SPDX-License-Identifier: Apache-2.0
// What fpdtool makes of inputs that are not plans, or not files: each is refused with its own message
// and exit code 1, at a cost in memory that does not grow with the input; a plan through a pipe reads
// as from a file. The tool runs as a child whose own peak memory the kernel reports when it is
// reaped (wait4), so the figures are the child's alone. No case is timed: a generous safety timeout
// only keeps a hanging read from hanging the suite.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr auto kSafetyTimeout = std::chrono::seconds(120);

struct TMeasuredRun
{
    int ExitCode = -1;
    std::string Out;
    std::string Err;
    long PeakKB = 0;
    double Seconds = 0;
};

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs fpdtool with the arguments and the environment plus extra (NAME=value) and reaps it with
// wait4 for its own peak resident size. Descriptors not marked close-on-exec are inherited (a pipe
// the child reads through /dev/fd/N).
TMeasuredRun Fpdtool(const std::vector<std::string>& args, const std::vector<std::string>& extra = {})
{
    QTemporaryDir tmp;
    const fs::path outFile = fs::path(tmp.path().toStdString()) / "out";
    const fs::path errFile = fs::path(tmp.path().toStdString()) / "err";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string& x : extra)
            replaced |= entry.substr(0, entry.find('=') + 1) == x.substr(0, x.find('=') + 1);
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> argv{const_cast<char*>(FPDTOOL_PATH)}, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, FPDTOOL_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    TMeasuredRun run;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start fpdtool: " << std::strerror(spawned);
        return run;
    }
    for (;;) {
        siginfo_t info = {};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid != 0)
            break;
        if (std::chrono::steady_clock::now() - start > kSafetyTimeout) {
            ADD_FAILURE() << "fpdtool did not end; killed";
            ::kill(pid, SIGKILL);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int status = 0;
    rusage usage = {};
    ::wait4(pid, &status, 0, &usage);
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.PeakKB = usage.ru_maxrss;
    run.Out = Slurp(outFile);
    run.Err = Slurp(errFile);
    return run;
}

fs::path Data(const std::string& c, const std::string& file = "input.fpd")
{
    return fs::path(DOMIPLAN_DATA_DIR) / c / file;
}

// A sparse file: size bytes that cost no disk, beginning with start.
void SparseFile(const fs::path& path, const std::string& start, uint64_t size)
{
    std::ofstream(path, std::ios::binary) << start;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << std::strerror(errno);
}

// A pipe whose read end the child inherits, fed by a thread until the writer is done or the reader
// has gone.
class TFeed
{
public:
    explicit TFeed(std::function<void(int fd)> write)
    {
        EXPECT_EQ(::pipe(fFds), 0);
        ::fcntl(fFds[1], F_SETFD, FD_CLOEXEC);
        fWriter = std::thread([this, write] {
            write(fFds[1]);
            ::close(fFds[1]);
        });
    }
    ~TFeed()
    {
        CloseReadEnd();
        fWriter.join();
    }
    std::string Path() const { return "/dev/fd/" + std::to_string(fFds[0]); }
    // Once the child has it: the writer sees the reader go when the child does.
    void CloseReadEnd()
    {
        if (fFds[0] >= 0)
            ::close(fFds[0]);
        fFds[0] = -1;
    }

private:
    int fFds[2] = {-1, -1};
    std::thread fWriter;
};

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

const std::vector<std::string> kEnglish = {"LANGUAGE=en", "LC_ALL=en_US.UTF-8"};

std::vector<std::string> With(std::vector<std::string> env, const std::string& more)
{
    env.push_back(more);
    return env;
}

class FpdtoolInput : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The endless writers learn of the reader's end from EPIPE, not from a signal.
        ::signal(SIGPIPE, SIG_IGN);
        const TMeasuredRun plain = Fpdtool({"check", Data("worked_example").string()}, kEnglish);
        ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
        BaselineKB = plain.PeakKB;
    }
    QTemporaryDir tmp;
    fs::path Dir() const { return tmp.path().toStdString(); }
    static inline long BaselineKB = 0;
};

} // namespace

TEST_F(FpdtoolInput, WhatIsNotAPlanIsRefusedForWhatItIsAtTheCostOfAPlainRun)
{
    constexpr uint64_t k2GB = uint64_t{2} << 30;
    SparseFile(Dir() / "zeros.fpd", "", k2GB);
    SparseFile(Dir() / "signed.fpd", std::string("0.GS") + "\x7f\x13garbage", k2GB);
    std::ofstream(Dir() / "one.fpd", std::ios::binary) << '0';
    fs::create_directory(Dir() / "folder.fpd");
    ASSERT_EQ(::mkfifo((Dir() / "unwritten.fpd").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (Dir() / "socket.fpd").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct
    {
        std::string Input;
        std::string Message;
    } cases[] = {
        {(Dir() / "zeros.fpd").string(), "is not a plan document"},
        {(Dir() / "signed.fpd").string(), "is larger than a plan document may be (1024 MB)"},
        {(Dir() / "one.fpd").string(), "is not a plan document"},
        {"/dev/zero", "is a device, not a plan document"},
        {"/dev/urandom", "is a device, not a plan document"},
        {(Dir() / "folder.fpd").string(), "is a folder, not a plan document"},
        // A FIFO nobody writes to reads as empty instead of blocking for ever.
        {(Dir() / "unwritten.fpd").string(), "is not a plan document"},
        {socketPath, "is a socket, not a plan document"},
        {(Dir() / "missing.fpd").string(), "was not found"},
    };
    for (const auto& c : cases) {
        for (const char* command : {"check", "dump", "listing", "thumbnail"}) {
            SCOPED_TRACE(c.Input + " " + command);
            std::vector<std::string> args = {command, c.Input};
            if (std::string(command) == "listing")
                args.insert(args.end(), {(Dir() / "out.png").string(), "--max-size-mb", "1024"});
            if (std::string(command) == "thumbnail")
                args.insert(args.end(), {(Dir() / "out.png").string(), "128"});
            const TMeasuredRun r = Fpdtool(args, kEnglish);
            EXPECT_EQ(r.ExitCode, 1);
            // Thumbnails refuse what is not a plain file of plan size before the reader sees it.
            if (std::string(command) != "thumbnail") {
                EXPECT_EQ(r.Err.rfind("fpdtool: “" + c.Input + "” " + c.Message, 0), 0u) << r.Err;
                EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << r.Err;
            } else {
                EXPECT_NE(r.Err.find(c.Input), std::string::npos) << r.Err;
            }
            // Nothing of the input held: no more than a run over a small plan, give or take.
            EXPECT_LT(r.PeakKB, BaselineKB + 64 * 1024) << r.PeakKB << " KB against " << BaselineKB;
            if (std::string(command) == "check")
                std::cout << "[ figures  ] check " << c.Input << ": " << r.Seconds << " s, peak "
                          << r.PeakKB / 1024 << " MB (a small plan: " << BaselineKB / 1024 << " MB)\n";
            EXPECT_FALSE(fs::exists(Dir() / "out.png"));
        }
    }
    ::close(sock);
}

TEST_F(FpdtoolInput, AnUnreadableFileSaysSo)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file: run as another user to see the refusal";
    std::ofstream(Dir() / "secret.fpd", std::ios::binary) << Slurp(Data("worked_example"));
    fs::permissions(Dir() / "secret.fpd", fs::perms::none);
    const TMeasuredRun r = Fpdtool({"check", (Dir() / "secret.fpd").string()}, kEnglish);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "fpdtool: You are not allowed to read “" + (Dir() / "secret.fpd").string() + "”.\n");
}

TEST_F(FpdtoolInput, APlanThroughAPipeReadsAsFromAFile)
{
    const std::string plan = Slurp(Data("worked_example"));
    TFeed feed([&](int fd) { WriteAll(fd, plan.data(), plan.size()); });
    const TMeasuredRun r = Fpdtool({"dump", feed.Path()}, kEnglish);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out, Slurp(Data("worked_example", "expected.json")));
}

TEST_F(FpdtoolInput, AnEndlessStreamIsGivenUpAtTheLimit)
{
    // A plan's signature and then no end: read up to the limit (the environment's 8 MB, or the
    // option's 4 MB over it), then refused, holding no more than the limit.
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option ? "--max-size-mb 4" : "FPDTOOL_MAX_SIZE_MB=8");
        TFeed feed([](int fd) {
            std::vector<char> block(1 << 16, 0);
            std::memcpy(block.data(), "0.GS\x01\x00\x00\x00", 8);
            if (!WriteAll(fd, block.data(), block.size()))
                return;
            std::memset(block.data(), 0, 8);
            while (WriteAll(fd, block.data(), block.size())) {
            }
        });
        const std::string path = feed.Path();
        std::vector<std::string> args = {"check", path};
        if (option)
            args.insert(args.end(), {"--max-size-mb", "4"});
        const TMeasuredRun r = Fpdtool(args, With(kEnglish, "FPDTOOL_MAX_SIZE_MB=8"));
        feed.CloseReadEnd();
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, "fpdtool: “" + path + "” is larger than a plan document may be (" +
                             (option ? "4" : "8") + " MB); it was not opened.\n");
        EXPECT_LT(r.PeakKB, BaselineKB + 64 * 1024);
    }
    // A limit that is not a number of megabytes is a wrong command line.
    EXPECT_EQ(Fpdtool({"check", Data("worked_example").string(), "--max-size-mb", "lots"}, kEnglish).ExitCode,
              2);
    EXPECT_EQ(
        Fpdtool({"check", Data("worked_example").string()}, With(kEnglish, "FPDTOOL_MAX_SIZE_MB=0")).ExitCode,
        2);
}

TEST_F(FpdtoolInput, APlanIsHeldOnceWhileItIsRead)
{
    // A small plan followed by 256 MB that the reader passes over (what follows the object list is
    // not read): loading it costs the file's size once, not a copy per layer of the reader.
    constexpr uint64_t kPadding = uint64_t{256} << 20;
    SparseFile(Dir() / "padded.fpd", Slurp(Data("worked_example")), kPadding);
    const TMeasuredRun r = Fpdtool({"check", (Dir() / "padded.fpd").string()}, kEnglish);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const long extraKB = r.PeakKB - BaselineKB;
    std::cout << "[ figures  ] check of a 256 MB plan: " << r.Seconds << " s, " << extraKB / 1024
              << " MB above a small plan\n";
    EXPECT_GT(extraKB, static_cast<long>(kPadding / 1024 / 2)); // it was read
    EXPECT_LT(extraKB, static_cast<long>(kPadding / 1024 * 3 / 2));
    // Above the limit the same file is refused before it is read.
    const TMeasuredRun refused =
        Fpdtool({"check", (Dir() / "padded.fpd").string(), "--max-size-mb", "255"}, kEnglish);
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Err.find("(255 MB)"), std::string::npos) << refused.Err;
    EXPECT_LT(refused.PeakKB, BaselineKB + 64 * 1024);
}

TEST_F(FpdtoolInput, TheMessagesSpeakTheUsersLanguage)
{
    std::ofstream(Dir() / "notes.txt") << "shopping list";
    const std::string path = (Dir() / "notes.txt").string();
    const TMeasuredRun zh = Fpdtool({"check", path}, {"LANGUAGE=zh_CN", "LC_ALL=zh_CN.UTF-8"});
    EXPECT_EQ(zh.ExitCode, 1);
    EXPECT_EQ(zh.Err, "fpdtool: “" + path + "”不是户型图文件：它的开头没有户型图文件的标记。\n");
    const TMeasuredRun en = Fpdtool({"check", path}, kEnglish);
    EXPECT_EQ(en.Err,
              "fpdtool: “" + path + "” is not a plan document: it does not begin as a plan document does.\n");
    // A merge names the document that is not a plan, not the one before it.
    const TMeasuredRun merge =
        Fpdtool({"merge", Data("worked_example").string(), path, (Dir() / "out.fpd").string()}, kEnglish);
    EXPECT_EQ(merge.ExitCode, 1);
    EXPECT_EQ(merge.Err, en.Err);
    EXPECT_FALSE(fs::exists(Dir() / "out.fpd"));
}
