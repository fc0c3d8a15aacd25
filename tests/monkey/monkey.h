// SPDX-License-Identifier: Apache-2.0
// A monkey for the designer window: random user steps on the real THouseDesigner, and after every
// step the checks that no user action may break (the plan reads back as it was written, undoing
// everything gives the start and redoing it the end, the modified mark tells the truth, the graph's
// kept indexes agree with a fresh computation, the areas on screen agree with a measure from
// scratch, the recovery copy holds the plan). Steps are text, one a line, so a failing run shrinks
// to a short list that replays as a fixed test.
#pragma once

#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

class QWidget;
class THouseDesigner;
class TGraphControl;

// One user event: an operation, its numbers and, for typed text, the text.
struct TMonkeyEvent
{
    std::string Op;
    std::vector<int> Args;
    QString Text;
    int Arg(size_t i) const { return i < Args.size() ? Args[i] : 0; }
};

// What a user does in one go (a drag from press to release, a command with its dialog's answers).
using TMonkeyStep = std::vector<TMonkeyEvent>;

// "op a b c" events separated by " ; "; text is written percent-encoded after a '%' word.
std::string FormatStep(const TMonkeyStep& step);
// Raises std::invalid_argument for a line that is no step.
TMonkeyStep ParseStep(std::string_view line);
std::string FormatSteps(const std::vector<TMonkeyStep>& steps);
// Blank lines and lines starting with '#' are skipped.
std::vector<TMonkeyStep> ParseSteps(std::string_view text);

// A window under the monkey, with the files it saves and opens in a folder of its own.
class TMonkeyRun
{
public:
    TMonkeyRun();
    ~TMonkeyRun();
    TMonkeyRun(const TMonkeyRun&) = delete;
    TMonkeyRun& operator=(const TMonkeyRun&) = delete;

    // A step for the window as it stands (objects to drag, the caption editor open, ...).
    TMonkeyStep Generate(std::mt19937_64& rng);
    // Runs the step and checks the window afterwards, the slow checks too when full; answers the
    // first fault found, "" for none. A fault starts with its kind in brackets ("[undo-all] ...").
    std::string Apply(const TMonkeyStep& step, bool full);
    // The slow checks alone (the end of a run).
    std::string CheckFull();
    THouseDesigner& Window() { return *fWindow; }

private:
    TGraphControl& Graph();
    QWidget* Canvas();
    void Run(const TMonkeyEvent& e);
    std::string CheckQuick();
    std::string CheckUndoAll();
    std::string CheckAreas();
    std::string CheckRecovery();
    std::vector<uint8_t> Bytes();
    // The file of a save/open slot in the run's folder.
    std::string SlotPath(int slot, bool opening = false) const;
    void Settle();
    void StartAgain();
    void CloseStrayWindows();

    QTemporaryDir fFolder;
    std::unique_ptr<THouseDesigner> fWindow;
    std::unique_ptr<TGraphControl> fScratch; // reads the saved bytes back
    struct TAnswersHolder;
    std::unique_ptr<TAnswersHolder> fAnswers;
    std::vector<uint8_t> fEmptyBytes; // an untitled plan as the window starts
    std::vector<uint8_t> fSavedBytes; // what the document's file holds (the empty plan when untitled)
    std::vector<uint8_t> fBaseBytes;  // the plan the history starts from
    std::string fBoxFault;            // an error box shown during the step
    bool fErrorExpected = false;      // the step opens a file that is refused with an error box
    // The widget that took the last press: the window system gives it the moves and the release
    // of that button, wherever the pointer is then.
    QPointer<class QWidget> fGrab;
    class QTimer* fWatchdog = nullptr;
};

struct TMonkeyOutcome
{
    std::string Fault; // "" when the steps ran clean
    size_t FailedStep = 0;
};

// Replays steps in a fresh window, the slow checks every fullEvery steps and at the end. A list
// replays as it ran only at the cadence it ran with: the slow checks undo and redo everything, which
// leaves the window's caches otherwise than the user's steps alone do.
TMonkeyOutcome ReplayMonkey(const std::vector<TMonkeyStep>& steps, int fullEvery,
                            const std::function<void(size_t)>& beforeStep = {});

// The kind of a fault: its bracketed start.
std::string FaultKind(const std::string& fault);

// The shortest list found (delta debugging) that still fails with a fault of the same kind; gives up
// shrinking further at the deadline.
std::vector<TMonkeyStep> ShrinkMonkey(std::vector<TMonkeyStep> steps, const std::string& kind,
                                      std::chrono::steady_clock::time_point deadline);

// The monkey's choices: a number in lo..hi, a chance in percent, a text a user may type into a room
// name (ordinary, long, empty, right to left, emoji, control characters, a lone surrogate).
int MonkeyPick(std::mt19937_64& rng, int lo, int hi);
bool MonkeyChance(std::mt19937_64& rng, int percent);
QString MonkeyText(std::mt19937_64& rng);

// The budget of the random run, from the command line or the environment.
struct TMonkeyBudget
{
    double Seconds = 60;
    uint64_t FirstSeed = 1;
    uint64_t LastSeed = UINT64_MAX; // seeds run in order until the time is up or the last is done
    int StepsPerSeed = 2000;
    int FullEvery = 25;
    std::string LogFile; // every seed and its outcome, appended
};
TMonkeyBudget& MonkeyBudget();
