// SPDX-License-Identifier: Apache-2.0
// The monkey's program: the window's tests need a QApplication before anything shows. Besides
// GoogleTest's own options it takes the budget of the random run:
//   --seconds S | --minutes M   how long the random run goes on (default 60 s, or DOMIPLAN_MONKEY_SECONDS)
//   --seeds A-B | --seeds A     the seeds, in order (default from 1 until the time is up)
//   --steps N                   steps per seed (default 2000)
//   --full-every N              the slow checks every N steps (default 25)
//   --log FILE                  every seed and its outcome appended to FILE
//   --replay FILE               runs the steps in FILE (a failure's list), says what fails, exits
//   --shrink FILE               the same, then shrinks a failing list and prints the shortest
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "designer/planelements.h"
#include "tests/monkey/monkey.h"

namespace {

bool TakeOption(int& argc, char** argv, const char* name, std::string& value)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) {
            value = argv[i + 1];
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            return true;
        }
    return false;
}

int Replay(const std::string& file, bool shrink)
{
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 2;
    }
    const std::vector<TMonkeyStep> steps = ParseSteps(f.readAll().toStdString());
    const TMonkeyOutcome outcome = ReplayMonkey(steps, MonkeyBudget().FullEvery, [&](size_t i) {
        std::fprintf(stderr, "step %zu: %s\n", i + 1, FormatStep(steps[i]).c_str());
    });
    if (outcome.Fault.empty()) {
        std::printf("%zu steps ran clean\n", steps.size());
        return 0;
    }
    std::printf("step %zu fails: %s\n", outcome.FailedStep + 1, outcome.Fault.c_str());
    if (shrink) {
        const std::vector<TMonkeyStep> failing(
            steps.begin(), steps.begin() + static_cast<ptrdiff_t>(outcome.FailedStep + 1));
        const std::vector<TMonkeyStep> shortest = ShrinkMonkey(
            failing, FaultKind(outcome.Fault), std::chrono::steady_clock::now() + std::chrono::minutes(10));
        std::printf("# %s\n%s", ReplayMonkey(shortest, MonkeyBudget().FullEvery).Fault.c_str(),
                    FormatSteps(shortest).c_str());
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and recovery copies stay out of the user's folders.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());

    TMonkeyBudget& budget = MonkeyBudget();
    if (const char* s = std::getenv("DOMIPLAN_MONKEY_SECONDS"))
        budget.Seconds = std::atof(s);
    std::string value;
    if (TakeOption(argc, argv, "--seconds", value))
        budget.Seconds = std::stod(value);
    if (TakeOption(argc, argv, "--minutes", value))
        budget.Seconds = std::stod(value) * 60;
    if (TakeOption(argc, argv, "--seeds", value)) {
        const size_t dash = value.find('-');
        budget.FirstSeed = std::stoull(value.substr(0, dash));
        budget.LastSeed = dash == std::string::npos ? budget.FirstSeed : std::stoull(value.substr(dash + 1));
    }
    if (TakeOption(argc, argv, "--steps", value))
        budget.StepsPerSeed = std::stoi(value);
    if (TakeOption(argc, argv, "--full-every", value))
        budget.FullEvery = std::max(1, std::stoi(value));
    TakeOption(argc, argv, "--log", budget.LogFile);
    std::string replay, shrink;
    TakeOption(argc, argv, "--replay", replay);
    TakeOption(argc, argv, "--shrink", shrink);

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("DomiplanMonkey"));
    RegisterPlanElements();
    if (!replay.empty() || !shrink.empty())
        return Replay(replay.empty() ? shrink : replay, !shrink.empty());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
