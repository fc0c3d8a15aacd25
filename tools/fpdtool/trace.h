// SPDX-License-Identifier: Apache-2.0
// "fpdtool trace IN OUT.fpd ...": the walls, doors and windows of a picture or PDF page of a plan
// found as the designer's 识别墙体 finds them, accepted into a new plan and saved, for batch work
// and the tests.
#pragma once

#include <QStringList>

// Usage lines of the command, for the tool's help (a literal, joined into the tool's usage text).
#define FPDTOOL_TRACE_USAGE                                                                                  \
    "  trace IN OUT.fpd (--scale PX_PER_METRE | --calibrate X1,Y1,X2,Y2,METRES) [options]\n"                 \
    "                                    find the walls, doors and windows in the picture or PDF\n"          \
    "                                    page IN and save them as a new plan; no walls found exits\n"        \
    "                                    with 1 and writes nothing\n"                                        \
    "      --scale PX_PER_METRE          pixels of the picture a metre of the flat (78.74 for 1:100\n"       \
    "                                    at 200 dpi)\n"                                                      \
    "      --calibrate X1,Y1,X2,Y2,METRES  or: the picture's pixels at the ends of a known length\n"         \
    "      --page N                      the page of a PDF (1)\n"                                            \
    "      --corners X,Y,X,Y,X,Y,X,Y     a photo's page corners (pixels): the page is made flat\n"           \
    "                                    first, and --calibrate's points are on the flat page\n"             \
    "      --underlay                    keep the picture under the plan\n"                                  \
    "      --json                        print what was found, with its confidence, as JSON\n"

// Runs the command; args is the whole command line (program, "trace", ...). Answers the exit code:
// 0 done, 1 the picture could not be read, held no walls or the plan could not be written, 2 a wrong
// command line (corners that make no convex quadrilateral, a calibration line of no length, a
// length of 0 or beyond 1 km among them).
int RunTrace(const QStringList& args);
