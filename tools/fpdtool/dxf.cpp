// SPDX-License-Identifier: Apache-2.0
#include "tools/fpdtool/dxf.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>

#include "designer/cad/cadplan.h"
#include "designer/cad/dxfreader.h"
#include "designer/cad/dxfwriter.h"
#include "designer/plan/openinggaps.h"
#include "designer/plan/proposal.h"
#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "platform/unicode.h"
#include "tools/fpdtool/input.h"
#include "tools/fpdtool/json.h"

namespace {

// Exit codes: `Usage` returns kExitUsage, so any command-line mistake can end with `return
// Usage(...)`. DxfIn and DxfOut return kExitDocument when a drawing or plan cannot be read, saved
// or written.
constexpr int kExitOk = 0;
constexpr int kExitDocument = 1;
constexpr int kExitUsage = 2;

// Looks the text up in the "Cad" catalog, using its UTF-8 form as the key. When there is no
// translation, Qt hands back the source text. It is given to CadMessageText and ProposePlan so
// that their messages come out in the interface language.
std::u16string Translate(const std::u16string& text)
{
    const QString t =
        QCoreApplication::translate("Cad", QString::fromStdU16String(text).toUtf8().constData());
    return t.toStdU16String();
}

// Renders the message with its arguments through Translate, then converts it to UTF-8 for the
// standard streams.
std::string Message(const TCadMessage& m)
{
    return Utf16ToUtf8(CadMessageText(m, &Translate));
}

// Uses at most six significant digits, so 1234.5678 gives "1234.57" and 0.0000001 gives "1e-07".
// Because -0.0 compares equal to 0, the test swaps it for positive zero before formatting.
std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v == 0 ? 0.0 : v); // no "-0"
    return buf;
}

std::filesystem::path PathOf(const QString& arg)
{
    return std::filesystem::path(arg.toStdString());
}

// Writes the message to stderr and returns kExitUsage.
int Usage(const std::string& message)
{
    std::cerr << "fpdtool: " << message << "\n";
    return kExitUsage;
}

// Gives millimetres per drawing unit for a name compared after trimming and lowering, so " FT "
// gives 304.8. Any other name gives 0, which DxfIn treats as a rejected --units.
double UnitsOf(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == "mm")
        return 1;
    if (n == "cm")
        return 10;
    if (n == "dm")
        return 100;
    if (n == "m")
        return 1000;
    if (n == "in")
        return 25.4;
    if (n == "ft")
        return 304.8;
    return 0;
}

// pos[0] is the command word, so exactly IN and OUT must follow it. The steps run in order: read
// the drawing, resolve wall layers, check the units, propose the plan, apply and save it, and
// print JSON only if all of that succeeded.
int DxfIn(const QStringList& pos, const QCommandLineParser& parser, const QCommandLineOption& layersOption,
          const QCommandLineOption& unitsOption, const QCommandLineOption& jsonOption)
{
    if (pos.size() != 3)
        return Usage("dxf-in takes IN.dxf and OUT.fpd");
    TCadImportOptions options;
    // The assignment stores the factor and, in the same step, rejects 0 (an unknown name). Without
    // --units, the default factor of TCadImportOptions stays.
    if (parser.isSet(unitsOption) && !(options.MillimetresPerUnit = UnitsOf(parser.value(unitsOption))))
        return Usage("--units wants mm, cm, dm, m, in or ft");
    const TDxfReadResult read = ReadDxfFile(PathOf(pos[1]));
    if (!read.Ok()) {
        std::cerr << "fpdtool: " << pos[1].toStdString() << ": " << Message(read.Error) << "\n";
        return kExitDocument;
    }
    const TCadDrawing& drawing = *read.Drawing;
    if (parser.isSet(layersOption)) {
        // Empty items are dropped, so "WALL,,墙" names two layers. Each name is trimmed before the
        // lookup. A name that is not in the drawing ends the command with the usage code. A name
        // given twice is pushed twice.
        for (const QString& name : parser.value(layersOption).split(',', Qt::SkipEmptyParts)) {
            const int index = drawing.LayerIndex(name.trimmed().toStdU16String());
            if (index < 0)
                return Usage("the drawing has no layer " + name.toStdString());
            options.WallLayers.push_back(index);
        }
    }
    // This is the layer set used for the units check and for each layer's "walls" flag in the
    // JSON. Without --layers, options.WallLayers stays empty, and ProposePlan gets it that way.
    const std::vector<int> layers =
        options.WallLayers.empty() ? DefaultWallLayers(drawing) : options.WallLayers;
    const TCadUnitsCheck units = CheckUnits(drawing, layers, options.MillimetresPerUnit);
    const TPlanProposal proposal = ProposePlan(drawing, options, &Translate);
    // Only a warning: the import still goes ahead. It is skipped when the user chose --units. A
    // suggested factor other than 1, 10, 1000, 25.4 or 100 is shown as "ft", and a factor of 0 or
    // less shows no suggestion.
    if (!units.Plausible && !parser.isSet(unitsOption)) {
        std::cerr << "fpdtool: "
                  << Message({DP_TRANSLATE_NOOP("Cad", "按图纸单位计，这套房约 %1 平方米，单位可能不对"),
                              {Utf8ToUtf16(Num(units.AreaSquareMetres))}})
                  << (units.SuggestedMillimetresPerUnit > 0
                          ? " (--units " +
                                std::string(units.SuggestedMillimetresPerUnit == 1      ? "mm"
                                            : units.SuggestedMillimetresPerUnit == 10   ? "cm"
                                            : units.SuggestedMillimetresPerUnit == 1000 ? "m"
                                            : units.SuggestedMillimetresPerUnit == 25.4 ? "in"
                                            : units.SuggestedMillimetresPerUnit == 100  ? "dm"
                                                                                        : "ft") +
                                ")"
                          : std::string())
                  << "\n";
    }
    // The element kinds are registered before the graph is built and filled from the proposal.
    RegisterPlanElements();
    TGraphControl graph;
    graph.BeginUpdate();
    ApplyProposal(graph, proposal, DrawingOpenings());
    graph.EndUpdate();
    // A failed save is reported with OUT's path and the exception text, and returns code 1 before
    // any JSON is printed.
    try {
        graph.SaveToFile(PathOf(pos[2]));
    } catch (const std::exception& e) {
        std::cerr << "fpdtool: " << pos[2].toStdString() << ": " << e.what() << "\n";
        return kExitDocument;
    }
    // The JSON is built by hand: numbers go through Num and strings through JsonString. Each
    // layer, wall, opening and note starts its own line, while room names share one line.
    if (parser.isSet(jsonOption)) {
        std::string out = "{\"version\":" + JsonString(Utf8ToUtf16(drawing.Version)) +
                          ",\"codePage\":" + JsonString(Utf8ToUtf16(drawing.CodePage)) +
                          ",\"insUnits\":" + std::to_string(drawing.InsUnits) +
                          ",\"millimetresPerUnit\":" + Num(units.MillimetresPerUnit) +
                          ",\"areaSquareMetres\":" + Num(units.AreaSquareMetres) +
                          ",\"unitsPlausible\":" + (units.Plausible ? "true" : "false") +
                          ",\"suggestedMillimetresPerUnit\":" + Num(units.SuggestedMillimetresPerUnit) +
                          ",\"entities\":" + std::to_string(drawing.EntitiesRead) + ",\n\"layers\":[";
        for (size_t i = 0; i < drawing.Layers.size(); ++i) {
            const TCadLayer& l = drawing.Layers[i];
            bool walls = false;
            // A layer is flagged as walls when its index appears anywhere in the chosen layer
            // list.
            for (int w : layers)
                walls = walls || w == static_cast<int>(i);
            out += (i ? ",\n" : "\n") + std::string("{\"name\":") + JsonString(l.Name) +
                   ",\"colour\":" + std::to_string(l.Colour) + ",\"on\":" + (l.On ? "true" : "false") +
                   ",\"walls\":" + (walls ? "true" : "false") + "}";
        }
        out += "],\n\"walls\":[";
        for (size_t i = 0; i < proposal.Walls.size(); ++i) {
            const TProposedWall& w = proposal.Walls[i];
            // Each wall is the array [ax, ay, bx, by, thickness].
            out += (i ? ",\n" : "\n") + std::string("[") + Num(w.A.X) + "," + Num(w.A.Y) + "," + Num(w.B.X) +
                   "," + Num(w.B.Y) + "," + Num(w.Thickness) + "]";
        }
        out += "],\n\"openings\":[";
        for (size_t i = 0; i < proposal.Openings.size(); ++i) {
            const TProposedOpening& o = proposal.Openings[i];
            // Any kind other than the three named here is written as "window".
            const char* kind = o.Kind == TProposedOpeningKind::pkDoor          ? "door"
                               : o.Kind == TProposedOpeningKind::pkSlidingDoor ? "slidingDoor"
                               : o.Kind == TProposedOpeningKind::pkBayWindow   ? "bayWindow"
                                                                               : "window";
            out += (i ? ",\n" : "\n") + std::string("{\"kind\":\"") + kind + "\",\"x\":" + Num(o.Centre.X) +
                   ",\"y\":" + Num(o.Centre.Y) + ",\"width\":" + Num(o.Width) + ",\"angle\":" + Num(o.Angle) +
                   "}";
        }
        out += "],\n\"rooms\":[";
        for (size_t i = 0; i < proposal.Texts.size(); ++i)
            out += (i ? "," : "") + JsonString(proposal.Texts[i].Text);
        out += "],\n\"notes\":[";
        for (size_t i = 0; i < proposal.Notes.size(); ++i)
            out += (i ? ",\n" : "\n") + JsonString(proposal.Notes[i]);
        out += "]}\n";
        std::cout << out;
    }
    return kExitOk;
}

// Loads IN into a fresh graph, then writes it with SavePlanDxf. Load failures and write failures
// both return code 1.
int DxfOut(const QStringList& pos, const QCommandLineParser& parser, const QCommandLineOption& r12Option)
{
    if (pos.size() != 3)
        return Usage("dxf-out takes IN.fpd and OUT.dxf");
    RegisterPlanElements();
    TGraphControl graph;
    try {
        graph.LoadFromFile(PathOf(pos[1]));
    } catch (const std::exception& e) {
        // InputFailureLine gives the translated line for a file that is not a plan or cannot be
        // read. For any other error it is empty, and the fallback prints the path and the
        // exception text.
        const std::string line = InputFailureLine(e, PathOf(pos[1]));
        std::cerr << (line.empty() ? "fpdtool: " + pos[1].toStdString() + ": " + e.what() + "\n" : line);
        return kExitDocument;
    }
    TDxfWriteOptions options;
    options.R12 = parser.isSet(r12Option);
    // SavePlanDxf reports failure as a message; an empty message means the file was written.
    const TCadMessage error = SavePlanDxf(graph, DrawingOpenings(), PathOf(pos[2]), options);
    if (!error.Empty()) {
        std::cerr << "fpdtool: " << Message(error) << "\n";
        return kExitDocument;
    }
    return kExitOk;
}

} // namespace

// Qt's parse treats args[0] as the program, so pos[0] is the command word. With
// ParseAsLongOptions, "-json" is read as "--json". Any word other than "dxf-in" goes to DxfOut,
// and options are checked against the command before either runs.
int RunDxf(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption layers("layers", "Wall layers.", "L1,L2");
    const QCommandLineOption units("units", "Drawing units.", "UNITS");
    const QCommandLineOption json("json", "Print JSON.");
    const QCommandLineOption r12("r12", "Write R12.");
    parser.addOption(layers);
    parser.addOption(units);
    parser.addOption(json);
    parser.addOption(r12);
    if (!parser.parse(args))
        return Usage(parser.errorText().toStdString());
    const QStringList pos = parser.positionalArguments();
    if (pos.isEmpty())
        return Usage("no command given");
    if (pos[0] == "dxf-in") {
        if (parser.isSet(r12))
            return Usage("--r12 belongs to dxf-out");
        return DxfIn(pos, parser, layers, units, json);
    }
    if (parser.isSet(layers) || parser.isSet(units) || parser.isSet(json))
        return Usage("--layers, --units and --json belong to dxf-in");
    return DxfOut(pos, parser, r12);
}
