// SPDX-License-Identifier: Apache-2.0
// "fpdtool dxf-in" and "fpdtool dxf-out": CAD drawings into plans and plans into CAD drawings, as the
// designer's 导入 CAD and 导出 CAD do them (designer/cad/), for batch work and the tests.
#pragma once

#include <QStringList>

#define FPDTOOL_DXF_USAGE                                                                                    \
    "  dxf-in IN.dxf OUT.fpd [options]   the walls, doors, windows and room names found in the DXF\n"        \
    "                                    drawing IN, saved as the plan OUT\n"                                \
    "      --layers L1,L2                take walls from these layers (default: the layers named like\n"     \
    "                                    walls: WALL, 墙, QIANG, A-WALL, ...)\n"                            \
    "      --units mm|cm|dm|m|in|ft      the drawing's units when $INSUNITS is wrong or missing\n"           \
    "      --json                        print the drawing's layers, units, what was found and the\n"        \
    "                                    notes as JSON\n"                                                    \
    "  dxf-out IN.fpd OUT.dxf [--r12]    the plan IN as a DXF drawing in millimetres (AutoCAD 2000,\n"       \
    "                                    or R12 with --r12): walls, doors, windows, room names, areas,\n"    \
    "                                    furniture outlines and room dimensions on their own layers\n"

// Runs "dxf-in" or "dxf-out"; args is the whole command line. Answers the exit code: 0 done, 1 the
// drawing or plan could not be read or written, 2 a wrong command line.
int RunDxf(const QStringList& args);
