// SPDX-License-Identifier: Apache-2.0
// Step lists the random run shrank a fault to, replayed on a fresh window with every check after
// every step: each one failed before the fault it names was mended.
#include <gtest/gtest.h>

#include "tests/monkey/monkey.h"

namespace {

struct TFixedCase
{
    const char* Name;
    const char* Steps;
};

const TFixedCase kCases[] = {
    // A wall drawn, undone and redone; the plan saved, opened again and a new plan started.
    {"DrawUndoRedoSaveOpenNew",
     "palette 0 2 ; press 0 100 100 1 0 ; move 0 200 100 1 0 ; move 0 300 100 1 0 ; "
     "rclick 300 100 0 ; move 0 300 250 1 0 ; release 0 300 250 1 0\n"
     "undo 1\nredo 1\nsave 0 0\nopen 0 1 0 0\nnew 0 1\n"},
    // The undo of a key step read the room name's old place back without the kept bounds of the
    // selection following it.
    {"UndoingAKeyStepOfASelectedRoomName", "palette 1 5 ; click 0 524 56 1 0\n"
                                           "key 16777235 0 ; key 16777248 7\n"
                                           "action 6\n"},
    // An arrow key after a double click: the copy stayed behind the plan while the double click
    // left the button down (the harness now lets go of it, as a mouse does).
    {"ArrowKeyAfterADoubleClick", "palette 0 2 ; press 0 618 264 1 0 ; release 0 422 102 1 0\n"
                                  "dbl 0 298 38 1 0\n"
                                  "key 16777237 0\n"},
    // The exit button with the changes let go: the run went on in the closed window, which took no
    // copies and showed no areas. The harness now starts the designer again, as the user would.
    {"ExitLettingTheChangesGoThenDrawingOn",
     "new 0 1\nareas\n"
     "palette 0 2 ; press 0 386 198 1 0 ; move 0 540 277 1 7 ; rclick 540 277 0 ; move 0 374 111 1 0 ; "
     "release 0 374 111 1 0\n"
     "action 5\n"
     "palette 0 1 ; press 0 380 214 1 6 ; move 0 380 247 1 6 ; move 0 380 280 1 6 ; release 0 380 280 1 6\n"},
    // A plan opened that was not there (the error box expected), then the tool bar's open button: the
    // dialog was answered with that file again, and its error box came in a step that expected none.
    {"OpeningAgainFromTheToolBarAfterAMissingFile", "open 0 1 3 0\n"
                                                    "click 2 38 33 1 0\n"},
    // A wall drawn from the canvas and let go over the palette: the release went to the palette, so
    // the wall was still being drawn when the history was undone, and stayed. A mouse's release goes
    // to the widget that took the press; the harness now does the same.
    {"WallLetGoOverThePalette", "palette 0 4 ; press 0 749 35 1 0 ; release 0 346 24 1 0\n"
                                "palette 0 2 ; press 0 -260262 265780 1 0 ; release 0 -228296 -34408 1 0\n"
                                "press 2 500 389 1 0 ; release 2 131 424 1 0\n"},
    // A wall, then a palette element chosen and not yet placed: 撤销 was unavailable while it waited,
    // and the harness undid behind the window's back, leaving the element in the plan. Undoing now
    // drops the waiting element first, as the window always meant it to.
    {"UndoingWhileAPaletteElementWaits", "palette 0 2 ; press 0 9 39 1 0 ; release 0 312 22 1 0\n"
                                         "click 2 90 346 1 0\n"},
};

class Fixed : public ::testing::TestWithParam<TFixedCase>
{
};

TEST_P(Fixed, Replays)
{
    const std::vector<TMonkeyStep> steps = ParseSteps(GetParam().Steps);
    const TMonkeyOutcome outcome = ReplayMonkey(steps, MonkeyBudget().FullEvery);
    EXPECT_EQ(outcome.Fault, "") << "at step " << outcome.FailedStep + 1;
}

INSTANTIATE_TEST_SUITE_P(Monkey, Fixed, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The window closed while a room name is being dragged (the session ends, the button still down):
// the end of the drag reached a window half torn down.
TEST(MonkeyFixed, ClosingTheWindowDuringADrag)
{
    TMonkeyRun run;
    EXPECT_EQ(run.Apply(ParseStep("palette 1 0 ; click 0 200 150 1 0"), false), "");
    EXPECT_EQ(run.Apply(ParseStep("caption 1 %"), false), "");
    EXPECT_EQ(run.Apply(ParseStep("press 0 220 160 1 0 ; move 0 260 200 1 0 ; move 0 300 240 1 0"), false),
              "");
}

// A wall made 400 m long in its dialog, then the plan exported as one picture: the refusal came in
// the engine's English.
TEST(MonkeyFixed, ExportingAPlanTooLargeForOnePicture)
{
    TMonkeyRun run;
    EXPECT_EQ(
        run.Apply(ParseStep("palette 0 2 ; press 0 100 100 1 0 ; move 0 200 100 1 0 ; move 0 300 100 1 0 ; "
                            "release 0 300 100 1 0"),
                  true),
        "");
    EXPECT_EQ(run.Apply(ParseStep("wall 3 40000 ; dbl 0 200 100 1 0"), true), "");
    EXPECT_EQ(run.Apply(ParseStep("export 0 1"), true), "");
}

TEST(MonkeySteps, ReadBackAsWritten)
{
    const std::string text = "press 0 -5 700 1 7 ; move 1 3 4 1 0 ; key 16777216 2\n"
                             "caption 0 %%E4%B8%BB%F0%9F%8F%A0%0A%20\n"
                             "caption 1 %\n"
                             "zoom 3\n";
    const std::vector<TMonkeyStep> steps = ParseSteps(text);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].size(), 3u);
    EXPECT_EQ(steps[0][0].Args, (std::vector<int>{0, -5, 700, 1, 7}));
    EXPECT_EQ(steps[1][0].Text, QString::fromUtf8("主\xF0\x9F\x8F\xA0\n "));
    EXPECT_TRUE(steps[2][0].Text.isEmpty());
    EXPECT_FALSE(steps[2][0].Text.isNull()) << "an empty caption is typed, not left out";
    EXPECT_TRUE(steps[3][0].Text.isNull());
    EXPECT_EQ(ParseSteps(FormatSteps(steps)).size(), steps.size());
    EXPECT_EQ(FormatSteps(ParseSteps(FormatSteps(steps))), FormatSteps(steps));
    EXPECT_THROW(ParseSteps("press 1 x"), std::invalid_argument);
}

} // namespace
