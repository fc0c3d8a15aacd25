// SPDX-License-Identifier: Apache-2.0
#include "support.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

namespace e2e {

// Goes through the path's narrow string and reads it as UTF-8, so the Chinese parts of test
// folders survive only where paths are encoded in UTF-8.
QString Q(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// Reads the whole file as raw bytes; a missing or unreadable file yields an empty string rather
// than an error, so polls on files not yet written simply see nothing.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's content entirely. An empty text leaves an empty file, which is how a hold
// file is made. A stream that failed to open or write reports it at flush, and the throw stops the
// test instead of leaving it to run on a missing file.
void WriteFile(const fs::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

// The condition is tried before the deadline is looked at. So a zero timeout still tests it once,
// and a change during the last 50 ms sleep is still caught by one final check.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
}

// Matches whole lines only, never substrings. Example: text "x\ny" and line "y": the first piece
// "x" fails, start moves to 2, find gives npos so end is 3, and "y" matches. Because start may
// equal the size, the empty piece after a trailing newline is compared too, and a last line not
// yet ended by a newline still counts.
bool HasLine(std::string_view text, std::string_view line)
{
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (text.substr(start, end - start) == line)
            return true;
        start = end + 1;
    }
    return false;
}

// Starts from the runner's own environment but points home and every XDG folder under home, so the
// program's settings, data and cache stay inside the test's folder.
QProcessEnvironment ProgramEnvironment(const fs::path& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const fs::path runtime = home / "runtime";
    fs::create_directories(runtime);
    // Qt wants the runtime folder private to its user.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    env.insert("HOME", Q(home));
    env.insert("XDG_CONFIG_HOME", Q(home / ".config"));
    env.insert("XDG_DATA_HOME", Q(home / ".local/share"));
    env.insert("XDG_CACHE_HOME", Q(home / ".cache"));
    env.insert("XDG_RUNTIME_DIR", Q(runtime));
    // The users the sessions play read Chinese: the window shows its texts as written.
    env.insert("LANGUAGE", "zh_CN");
    return env;
}

void MakeProgramFolder(const fs::path& folder, std::string_view updateIni)
{
    const fs::path built(DESIGNER_FOLDER);
    fs::create_directories(folder);
    const auto copyOptions = fs::copy_options::overwrite_existing | fs::copy_options::recursive;
    fs::copy_file(DOMIPLAN_PATH, folder / "Domiplan", copyOptions);
    fs::copy(built / "meta", folder / "meta", copyOptions);
    fs::copy(built / "icons", folder / "icons", copyOptions);
    fs::copy_file(FAKE_NOVELTA_PATH, folder / "Novelta", copyOptions);
    // Mode 0755: replace drops whatever mode the copies brought with them.
    const auto exec = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder / "Domiplan", exec, fs::perm_options::replace);
    fs::permissions(folder / "Novelta", exec, fs::perm_options::replace);
    WriteFile(folder / "Update.ini", updateIni);
}

// The start wait is always kStepTimeout, whatever timeout says. On failure to start, only Err is
// set.
TRun Run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
         std::chrono::milliseconds timeout)
{
    TRun run;
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(static_cast<int>(kStepTimeout.count()))) {
        run.Err = program.toStdString() + " did not start: " + p.errorString().toStdString();
        return run;
    }
    run.Finished = p.waitForFinished(static_cast<int>(timeout.count()));
    if (!run.Finished) {
        // A process that outlives its timeout is killed and reaped, so no stray child outlasts the
        // call.
        p.kill();
        p.waitForFinished(10000);
    }
    // -1 stands both for running past the timeout and for a crash or kill, so callers that test
    // for 0 treat either as failure.
    run.ExitCode = run.Finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.Out = p.readAllStandardOutput().toStdString();
    run.Err = p.readAllStandardError().toStdString();
    return run;
}

// --- TChild ----------------------------------------------------------------------------------------

TChild::TChild(std::string name, const QString& program, const QStringList& args,
               const QProcessEnvironment& env, const fs::path& outputFolder)
    : fName(std::move(name)), fErrFile(outputFolder / (fName + ".err"))
{
    // Output goes to files named after the child in outputFolder. Err reads the error file again
    // each time, so a later call sees everything written so far.
    fProcess.setProcessEnvironment(env);
    fProcess.setStandardOutputFile(Q(outputFolder / (fName + ".out")));
    fProcess.setStandardErrorFile(Q(fErrFile));
    fProcess.start(program, args);
    fStarted = fProcess.waitForStarted(static_cast<int>(kStepTimeout.count()));
}

// Kills first, so the error file is complete before it is printed, and prints it only when the
// test has failed.
TChild::~TChild()
{
    Kill();
    if (::testing::Test::HasFailure() && fStarted)
        std::cerr << "---- error output of " << fName << " ----\n"
                  << Err() << "---- end of " << fName << " ----\n";
}

bool TChild::Running() const
{
    if (fProcess.state() == QProcess::NotRunning)
        return false;
    // Without an event loop the end of the child is noticed only while waiting for it.
    fProcess.waitForFinished(1);
    return fProcess.state() != QProcess::NotRunning;
}

// The whole error file is re-read on each 50 ms poll, so the cost grows with the output; the line
// must match exactly.
bool TChild::WaitForErrLine(std::string_view line, std::chrono::milliseconds timeout)
{
    return WaitUntil([&] { return HasLine(Err(), line); }, timeout);
}

// waitForFinished also answers false when the child had already ended, so the state is checked
// once more.
bool TChild::WaitForExit(std::chrono::milliseconds timeout)
{
    if (fProcess.state() == QProcess::NotRunning)
        return true;
    return fProcess.waitForFinished(static_cast<int>(timeout.count())) ||
           fProcess.state() == QProcess::NotRunning;
}

// -1 while the child still runs and after a crash or kill; only a normal exit gives its own code.
int TChild::ExitCode() const
{
    if (fProcess.state() != QProcess::NotRunning || fProcess.exitStatus() != QProcess::NormalExit)
        return -1;
    return fProcess.exitCode();
}

// The wait reaps the child, so the state is NotRunning afterwards and a second call returns at
// once.
void TChild::Kill()
{
    if (fProcess.state() == QProcess::NotRunning)
        return;
    fProcess.kill();
    fProcess.waitForFinished(10000);
}

// Asks politely first and only kills once grace has passed without an end.
void TChild::Terminate(std::chrono::milliseconds grace)
{
    if (fProcess.state() == QProcess::NotRunning)
        return;
    fProcess.terminate();
    if (!fProcess.waitForFinished(static_cast<int>(grace.count())))
        Kill();
}

// --- Xvfb and xdotool ----------------------------------------------------------------------------------

TXvfb::TXvfb(const fs::path& logFolder) : fLogFolder(logFolder) {}

TXvfb::~TXvfb()
{
    // A terminated server removes its lock file and socket; a killed one would leave them behind.
    if (fServer)
        fServer->Terminate(10s);
}

// Tries display numbers 90 to 189, skipping any that has a lock file or socket. Returns nullopt
// once a server of its own takes connections, and otherwise a message for the test to report.
std::optional<std::string> TXvfb::Start()
{
    std::string lastLog;
    for (int n = 90; n < 190; ++n) {
        const std::string number = std::to_string(n);
        const fs::path lock = "/tmp/.X" + number + "-lock";
        if (fs::exists(lock) || fs::exists("/tmp/.X11-unix/X" + number))
            continue;
        const QString display = QString::fromStdString(":" + number);
        auto server = std::make_unique<TChild>(
            "Xvfb" + number, QStringLiteral("Xvfb"),
            QStringList{display, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"},
            QProcessEnvironment::systemEnvironment(), fLogFolder);
        if (!server->Started())
            return "Xvfb did not start (is the xvfb package installed?): " + server->StartError();
        // Ready when the lock holds our server's id (not a server that took the number meanwhile) and
        // a client gets through.
        const auto ours = [&] { return std::strtoll(Slurp(lock).c_str(), nullptr, 10) == server->Pid(); };
        const bool ready = WaitUntil(
            [&] {
                // A server that has died ends the wait early, so a lost race for the number costs
                // no full timeout.
                return !server->Running() ||
                       (ours() && Xdotool(display, {"getdisplaygeometry"}, 10s).ExitCode == 0);
            },
            kStartTimeout);
        if (ready && server->Running()) {
            fServer = std::move(server);
            fDisplay = display;
            return std::nullopt;
        }
        // Kept so that, if every number fails, the final message still shows the last server's
        // log.
        lastLog = server->Err();
        if (server->Running())
            return "Xvfb " + display.toStdString() + " did not take connections in time:\n" + lastLog;
        // Another server took this number between our look and our start: try the next.
    }
    return "no free display from :90 to :189; the last Xvfb said:\n" + lastLog;
}

TRun Xdotool(const QString& display, const QStringList& args, std::chrono::milliseconds timeout)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    return Run(QStringLiteral("xdotool"), args, env, timeout);
}

// Reads the KEY=value lines of --shell output. Other keys such as WINDOW are ignored, and nullopt
// is returned unless four of X, Y, WIDTH and HEIGHT were read.
std::optional<TWindowGeometry> WindowGeometry(const QString& display, const QString& window)
{
    const TRun run = Xdotool(display, {"getwindowgeometry", "--shell", window});
    if (run.ExitCode != 0)
        return std::nullopt;
    TWindowGeometry g;
    int found = 0;
    for (const QString& line : QString::fromStdString(run.Out).split('\n', Qt::SkipEmptyParts)) {
        const QString key = line.section('=', 0, 0);
        const int value = line.section('=', 1).toInt();
        int* field = key == "X"        ? &g.X
                     : key == "Y"      ? &g.Y
                     : key == "WIDTH"  ? &g.Width
                     : key == "HEIGHT" ? &g.Height
                                       : nullptr;
        if (field) {
            *field = value;
            ++found;
        }
    }
    if (found != 4)
        return std::nullopt;
    return g;
}

// Gives an empty name when xdotool fails or the window has no name, since both leave no output.
std::string WindowName(const QString& display, const QString& window)
{
    std::string name = Xdotool(display, {"getwindowname", window}).Out;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

// On success returns the dump's "objects" array and leaves error untouched. On any failure it
// returns an empty array, with error holding fpdtool's output for the message.
QJsonArray DumpObjects(const fs::path& plan, std::string& error)
{
    const TRun run = Run(FPDTOOL_PATH, {"dump", Q(plan)}, QProcessEnvironment::systemEnvironment());
    if (run.ExitCode != 0) {
        error =
            "fpdtool dump " + plan.string() + " failed (" + std::to_string(run.ExitCode) + "): " + run.Err;
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out), &parse);
    if (doc.isNull() || !doc.object().value("objects").isArray()) {
        error = "fpdtool dump printed no objects (" + parse.errorString().toStdString() + "):\n" + run.Out;
        return {};
    }
    return doc.object().value("objects").toArray();
}

} // namespace e2e
