// SPDX-License-Identifier: Apache-2.0
// What the end-to-end tests share: a program folder laid out as installed, programs started with
// their output in files and stopped when the test ends however it ends, an Xvfb server of the test's
// own, xdotool and fpdtool runs, and polling with generous deadlines (the sanitizer build is slow).
#pragma once

#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Deadlines: long enough for a loaded machine running the sanitizer build, short of ctest's own.
constexpr std::chrono::milliseconds kStartTimeout = 90s;
constexpr std::chrono::milliseconds kStepTimeout = 30s;

QString Q(const fs::path& p);
std::string Slurp(const fs::path& path);
void WriteFile(const fs::path& path, std::string_view text);

// Polls until the condition holds; false when the time ran out first.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// True when text holds the line exactly (the lines split at '\n').
bool HasLine(std::string_view text, std::string_view line);

// The environment of a started program: this process's (the test environment carries the sanitizer
// options and the leak suppressions) with home, configuration, data and runtime folders of its own
// under home, so that no run touches the user's or another run's settings.
QProcessEnvironment ProgramEnvironment(const fs::path& home);

// A folder laid out as the installed program: Domiplan with meta/ and icons/ copied from the build,
// the stand-in updater as Novelta and an Update.ini with the text given.
void MakeProgramFolder(const fs::path& folder, std::string_view updateIni);

struct TRun
{
    bool Finished = false; // false: it ran out of time and was killed
    int ExitCode = -1;     // -1 when it crashed or was killed
    std::string Out;
    std::string Err;
};

// Runs a program to its end.
TRun Run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
         std::chrono::milliseconds timeout = kStepTimeout);

// A program running for the length of a test, its standard output and error going to files. When it
// goes out of scope it is killed if still running, and its error output is shown when the test has
// failed: a sanitizer's report or the program's complaint explains most failures.
class TChild
{
public:
    TChild(std::string name, const QString& program, const QStringList& args, const QProcessEnvironment& env,
           const fs::path& outputFolder);
    ~TChild();
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    bool Started() const { return fStarted; }
    std::string StartError() const { return fProcess.errorString().toStdString(); }
    qint64 Pid() const { return fProcess.processId(); }
    bool Running() const;
    // The error output so far.
    std::string Err() const { return Slurp(fErrFile); }
    // Waits for a whole line of error output.
    bool WaitForErrLine(std::string_view line, std::chrono::milliseconds timeout);
    // Waits for the program to end by itself.
    bool WaitForExit(std::chrono::milliseconds timeout);
    // The exit code once ended normally; -1 when it crashed or was killed.
    int ExitCode() const;
    void Kill();
    void Terminate(std::chrono::milliseconds grace);

private:
    std::string fName;
    fs::path fErrFile;
    mutable QProcess fProcess;
    bool fStarted = false;
};

// An X server of the test's own: Xvfb on the first free display from :90 up, 1280 x 800 x 24, no
// window manager. Stopped when it goes out of scope.
class TXvfb
{
public:
    explicit TXvfb(const fs::path& logFolder);
    ~TXvfb();
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;

    // Starts the server and waits until it takes connections; the reason when it did not.
    std::optional<std::string> Start();
    // ":N"
    const QString& Display() const { return fDisplay; }

private:
    fs::path fLogFolder;
    QString fDisplay;
    std::unique_ptr<TChild> fServer;
};

// Runs xdotool against a display.
TRun Xdotool(const QString& display, const QStringList& args,
             std::chrono::milliseconds timeout = kStepTimeout);

struct TWindowGeometry
{
    int X = 0, Y = 0, Width = 0, Height = 0;
};
std::optional<TWindowGeometry> WindowGeometry(const QString& display, const QString& window);
std::string WindowName(const QString& display, const QString& window);

// The objects fpdtool dumps from a plan document; empty with the reason in error when it fails.
QJsonArray DumpObjects(const fs::path& plan, std::string& error);

} // namespace e2e
