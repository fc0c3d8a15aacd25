// SPDX-License-Identifier: Apache-2.0
// The random run: seeds one after the other until the time is up, each a few thousand steps on a
// fresh window. A seed that fails is shrunk to the shortest list of steps that still fails the same
// way, printed and written to monkey-failure-<seed>.txt (replay it with --replay, or paste it into
// fixed_test.cpp once mended). Every step is also written to monkey-steps.txt before it runs, so a
// sanitizer's abort leaves the list that led to it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "designer/ui/housedesigner.h"
#include "diagram/graphcontrol.h"
#include "tests/monkey/monkey.h"

namespace {

void Log(const std::string& line)
{
    const TMonkeyBudget& budget = MonkeyBudget();
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (!budget.LogFile.empty())
        std::ofstream(budget.LogFile, std::ios::app) << line << std::endl;
}

TEST(Monkey, RandomUseBreaksNothing)
{
    const TMonkeyBudget& budget = MonkeyBudget();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds(static_cast<int64_t>(budget.Seconds * 1000));
    uint64_t seeds = 0, steps = 0, failures = 0;
    for (uint64_t seed = budget.FirstSeed; Clock::now() < end; ++seed) {
        std::mt19937_64 rng(seed);
        std::vector<TMonkeyStep> done;
        std::string fault;
        int objects = 0;
        {
            TMonkeyRun run;
            std::ofstream trail("monkey-steps.txt", std::ios::trunc);
            trail << "# seed " << seed << "\n";
            for (int i = 0; i < budget.StepsPerSeed && Clock::now() < end; ++i) {
                done.push_back(run.Generate(rng));
                trail << FormatStep(done.back()) << std::endl;
                const bool full = (i + 1) % budget.FullEvery == 0;
                fault = run.Apply(done.back(), full);
                if (!fault.empty())
                    break;
            }
            if (fault.empty())
                fault = run.CheckFull();
            objects = run.Window().Document().Graph().Objects().Count();
        }
        ++seeds;
        steps += done.size();
        // Kinds of fault known and still open (DOMIPLAN_MONKEY_OPEN_FAULTS="[recovery]"): logged, not
        // counted, so the short run keeps watching for new ones until they are mended.
        const char* open = std::getenv("DOMIPLAN_MONKEY_OPEN_FAULTS");
        if (!fault.empty() && open && std::string(open).find(FaultKind(fault)) != std::string::npos) {
            Log("seed " + std::to_string(seed) + ": known open fault after " + std::to_string(done.size()) +
                " steps: " + fault);
            fault.clear();
            if (seed == budget.LastSeed)
                break;
            continue;
        }
        if (fault.empty()) {
            Log("seed " + std::to_string(seed) + ": " + std::to_string(done.size()) + " steps, clean, " +
                std::to_string(objects) + " objects at the end");
        } else {
            Log("seed " + std::to_string(seed) + ": fails after " + std::to_string(done.size()) +
                " steps: " + fault);
            const std::vector<TMonkeyStep> shortest =
                ShrinkMonkey(done, FaultKind(fault), Clock::now() + std::chrono::minutes(10));
            const TMonkeyOutcome again = ReplayMonkey(shortest, budget.FullEvery);
            const std::string text = FormatSteps(shortest);
            std::ofstream("monkey-failure-" + std::to_string(seed) + ".txt") << "# " << again.Fault << "\n"
                                                                             << text;
            ADD_FAILURE() << "seed " << seed << " fails: " << fault << "\nshortest list (" << shortest.size()
                          << " steps), failing with: " << again.Fault << "\n"
                          << text;
            ++failures;
        }
        if (seed == budget.LastSeed)
            break;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Log("monkey: " + std::to_string(seeds) + " seeds, " + std::to_string(steps) + " steps in " +
        std::to_string(static_cast<int>(seconds)) + " s, " + std::to_string(failures) + " failing");
}

} // namespace
