// SPDX-License-Identifier: Apache-2.0
// "fpdtool listing IN OUT [options]": the listing picture of a plan, as the designer's 导出房源图片
// makes it (the same drawing, designer/listing/listing.h), for batch work and the tests.
#pragma once

#include <QStringList>

// Usage lines of the command, for the tool's help (a literal, joined into the tool's usage text).
#define FPDTOOL_LISTING_USAGE                                                                                \
    "  listing IN OUT [options]          the listing picture of IN: the plan on white with a title,\n"       \
    "                                    legend, scale bar, north arrow, disclaimer and logo; OUT\n"         \
    "                                    ending in .png, .jpg, .pdf or .svg\n"                               \
    "      --size WxH|2048               1024x768 (4:3, never a logo), 1420x800, 2048 (the longer\n"         \
    "                                    side; the default) or any size from 100 to 20000 pixels\n"          \
    "      --dpi N                       instead of --size: the plan at 1:100 at N pixels per inch\n"        \
    "      --title TEXT                  the address, before the layout (3室2厅1厨1卫)\n"                \
    "      --legend, --no-legend         the rooms with sizes and areas, and the totals (on)\n"              \
    "      --scale-bar, --no-scale-bar   a scale bar in metres (on)\n"                                       \
    "      --north-arrow, --no-north-arrow  the north arrow, for a plan with a compass (on)\n"               \
    "      --logo FILE                   the agency's logo, a picture file\n"                                \
    "      --style mono|colour|drafting  rooms filled lightly by kind in colour; drafting: walls and\n"      \
    "                                    openings as drawing offices draw them, dimension chains\n"          \
    "                                    in mm on all four sides (mono)\n"                                   \
    "      --floors plain|mono|floor     drafting: the rooms' colour, none, or planks and tiles (floor)\n"   \
    "      --walls solid|hatched         drafting: walls filled or hatched (solid)\n"                        \
    "      --no-room-areas               drafting: only the names in the rooms, not their areas\n"           \
    "      --title-block                 a frame and a title block (address, layout, scale, date)\n"         \
    "      --view plan|3d                the plan, or the flat standing up (立体图) (plan)\n"             \
    "      --angle DEGREES               3d: the turn of the flat, clockwise (30)\n"                         \
    "      --tilt DEGREES                3d: 0 from straight above to 80 nearly level (35)\n"                \
    "      --no-furniture                leave furniture and fittings out\n"                                 \
    "      --quality N                   JPEG quality, 1 to 100 (90)\n"                                      \
    "      --disclaimer TEXT             (仅供参考，以房本信息为准)\n"                           \
    "      --date YYYY-MM-DD             the date after the disclaimer (today)\n"                            \
    "      --building-area TEXT          建筑面积 as given\n"

// Runs the command; args is the whole command line (program, "listing", ...). Answers the exit code:
// 0 done, 1 the plan could not be read, its rooms not measured within the budget, or the picture not
// made or written, 2 a wrong command line.
int RunListing(const QStringList& args);
