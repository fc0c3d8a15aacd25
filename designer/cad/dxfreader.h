// SPDX-License-Identifier: Apache-2.0
// Reading DXF drawings: ASCII DXF from R12 to 2018 into a flat list of what the drawing shows, in the
// drawing's own units and axes (y pointing up), block references already expanded. The reader is our
// own: the distribution's permissively licensed DXF library has not been kept up for years and knows
// neither the newer entities nor code pages, and the maintained one is GPL. Texts come out as UTF-16,
// decoded from the file's code page ($DWGCODEPAGE: GBK, Big5, ... through glibc's iconv; UTF-8 from
// 2007 on) with the \U+XXXX and \M+nXXXX escapes resolved.
//
// One function, one answer: the drawing, or a message; never an exception. Everything it reads is held
// to a budget (file size, entities, block nesting, the entities blocks expand to, time), and a progress
// callback may cancel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/cad/cadmessage.h"

struct TCadPoint
{
    double X = 0, Y = 0;
    friend bool operator==(const TCadPoint&, const TCadPoint&) = default;
};

struct TCadLayer
{
    std::u16string Name;
    int Colour = 7; // AutoCAD colour index (1 red ... 7 black/white), always positive here
    bool On = true; // off or frozen layers are not shown
};

// A drawn line: a LINE, a polyline (bulges flattened into arcs), an arc, circle, ellipse or spline
// flattened, a hatch's boundary. Arcs keep their geometry besides the points, for finding doors.
struct TCadPath
{
    enum class TKind { pkLine, pkPolyline, pkArc, pkCircle, pkEllipse, pkSpline, pkHatch, pkSolid };
    TKind Kind = TKind::pkLine;
    int Layer = 0;   // index into TCadDrawing::Layers
    int Insert = -1; // the model-space block reference it came from (index into Inserts), -1
    bool Closed = false;
    std::vector<TCadPoint> Points;
    // Arcs (pkArc, and polyline pieces with a bulge, listed once more as pkArc): centre, radius and
    // the angles, degrees, counter-clockwise from StartAngle to EndAngle, in world axes.
    TCadPoint Centre;
    double Radius = 0, StartAngle = 0, EndAngle = 0;
};

struct TCadText
{
    std::u16string Text; // formatting codes removed; lines of an MTEXT joined by '\n'
    int Layer = 0;
    int Insert = -1;
    TCadPoint At;           // an estimate of the text's middle
    double Height = 0;      // of a capital letter
    double Angle = 0;       // degrees
    bool Dimension = false; // a dimension's measured or written text
};

// A block reference in model space, with what it refers to: doors and windows are often blocks.
struct TCadInsert
{
    std::u16string Block;
    int Layer = 0;
    TCadPoint At;
    double Angle = 0, ScaleX = 1, ScaleY = 1;
};

struct TCadDrawing
{
    std::string Version;           // $ACADVER: "AC1009" (R12) ... "AC1032" (2018)
    std::string CodePage;          // $DWGCODEPAGE as written ("ANSI_936"), may be empty
    int InsUnits = 0;              // $INSUNITS; 0 when the file does not say
    double MillimetresPerUnit = 1; // from InsUnits; millimetres when unset
    std::vector<TCadLayer> Layers; // "0" first, then as the tables list them (and layers
                                   // used by entities but never declared)
    std::vector<TCadPath> Paths;
    std::vector<TCadText> Texts;
    std::vector<TCadInsert> Inserts;
    TCadPoint Min{0, 0}, Max{0, 0}; // the extents of what was read (0, 0 when nothing)
    size_t EntitiesRead = 0;        // in the file, before blocks were expanded
    std::vector<TCadMessage> Notes; // what was left out or doubtful
    int LayerIndex(std::u16string_view name) const;
};

struct TDxfBudget
{
    uint64_t MaxBytes = 256ull * 1024 * 1024;
    size_t MaxEntities = 2'000'000; // entities in the file
    size_t MaxExpanded = 4'000'000; // paths and texts after blocks were expanded
    int MaxNesting = 16;            // blocks inside blocks
    double Seconds = 30;
    // Coordinates beyond this size (and NaN, infinities) are refused: the entity is left out.
    double MaxCoordinate = 1e10;
};

// The share done (0..1) now and then while reading; answering false cancels the read.
using TDxfProgress = std::function<bool(double done)>;

struct TDxfReadResult
{
    std::optional<TCadDrawing> Drawing; // set when it could be read
    TCadMessage Error;                  // why not (empty template when read)
    bool Cancelled = false;
    bool Ok() const { return Drawing.has_value(); }
};

// Reads the drawing from the bytes of a DXF file.
TDxfReadResult ReadDxf(std::string_view bytes, const TDxfBudget& budget = {},
                       const TDxfProgress& progress = {});
// Reads the file, refusing it unread when it is larger than the budget allows.
TDxfReadResult ReadDxfFile(const std::filesystem::path& path, const TDxfBudget& budget = {},
                           const TDxfProgress& progress = {});

// Millimetres in one drawing unit of the $INSUNITS code (0, unitless, counts as millimetres); 0 for a
// code that is no length.
double MillimetresPerInsUnit(int insUnits);
