// SPDX-License-Identifier: Apache-2.0
#include "tools/fpdtool/trace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "designer/openings.h"
#include "designer/plan/proposal.h"
#include "designer/planelements.h"
#include "designer/trace/pagerectify.h"
#include "designer/trace/picturefile.h"
#include "designer/trace/underlay.h"
#include "designer/trace/walldetector.h"
#include "diagram/graphcontrol.h"
#include "tools/fpdtool/json.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitDocument = 1;
constexpr int kExitUsage = 2;

// Unlike the tool's main usage error, this prints only a hint instead of the whole usage text, and
// it answers 2.
int Usage(const QString& message)
{
    std::cerr << "fpdtool: " << message.toStdString() << "\n(fpdtool --help shows the usage)\n";
    return kExitUsage;
}

int Failure(const QString& message)
{
    std::cerr << "fpdtool: " << message.toStdString() << "\n";
    return kExitDocument;
}

// Comma-separated numbers, exactly count of them, all finite.
bool ParseNumbers(const QString& text, int count, std::vector<double>& out)
{
    const QStringList parts = text.split(',');
    if (parts.size() != count)
        return false;
    out.clear();
    for (const QString& part : parts) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        out.push_back(v);
    }
    return true;
}

// The palette's door and window pictures: beside the tool as installed, else beside the designer
// of the build the tool comes from.
TOpeningLibrary OpeningLibrary()
{
    // The library beside the executable is kept when it has the probed door picture. Otherwise the
    // directory compiled in as FPDTOOL_DESIGNER_DIR is used, when that macro is defined.
    TOpeningLibrary here(std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()));
    if (here.Picture(u"门"))
        return here;
#ifdef FPDTOOL_DESIGNER_DIR
    return TOpeningLibrary(std::filesystem::path(FPDTOOL_DESIGNER_DIR));
#else
    return here;
#endif
}

// These are the names the JSON gives to the four opening kinds; "?" covers a value outside the
// enumeration.
const char* KindName(TProposedOpeningKind kind)
{
    switch (kind) {
    case TProposedOpeningKind::pkDoor:
        return "door";
    case TProposedOpeningKind::pkSlidingDoor:
        return "sliding door";
    case TProposedOpeningKind::pkWindow:
        return "window";
    case TProposedOpeningKind::pkBayWindow:
        return "bay window";
    }
    return "?";
}

std::string ProposalJson(const TPlanProposal& p, double pixelsPerMetre, size_t added)
{
    // Ten significant digits keep coordinates and confidences from being rounded to the stream's
    // default of six.
    std::ostringstream out;
    out.precision(10);
    const auto point = [&](const TPlanPointF& q) { out << "[" << q.X << ", " << q.Y << "]"; };
    out << "{\n  \"pixels_per_metre\": " << pixelsPerMetre << ",\n  \"objects_added\": " << added
        << ",\n  \"walls\": [";
    for (size_t i = 0; i < p.Walls.size(); ++i) {
        const TProposedWall& w = p.Walls[i];
        out << (i ? ",\n" : "\n") << "    {\"a\": ";
        point(w.A);
        out << ", \"b\": ";
        point(w.B);
        out << ", \"thickness\": " << w.Thickness << ", \"confidence\": " << w.Confidence << "}";
    }
    // An empty array prints as "[]"; otherwise the closing bracket goes on its own line, indented
    // to match the key.
    out << (p.Walls.empty() ? "" : "\n  ") << "],\n  \"openings\": [";
    for (size_t i = 0; i < p.Openings.size(); ++i) {
        const TProposedOpening& o = p.Openings[i];
        out << (i ? ",\n" : "\n") << "    {\"kind\": \"" << KindName(o.Kind) << "\", \"centre\": ";
        point(o.Centre);
        out << ", \"width\": " << o.Width << ", \"angle\": " << o.Angle << ", \"side\": " << o.Side
            << ", \"hinge\": " << o.Hinge << ", \"confidence\": " << o.Confidence << "}";
    }
    out << (p.Openings.empty() ? "" : "\n  ") << "],\n  \"notes\": [";
    for (size_t i = 0; i < p.Notes.size(); ++i)
        out << (i ? ", " : "") << JsonString(p.Notes[i]);
    out << "]\n}\n";
    return out.str();
}

} // namespace

// Every option is checked before the picture is read, so a wrong command line exits with 2 without
// touching a file. After that the steps are: load the page, optionally flatten it, derive the
// scale, detect walls, then build, save and report the plan.
int RunTrace(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption page("page", "", "N");
    const QCommandLineOption scale("scale", "", "PX_PER_METRE");
    const QCommandLineOption calibrate("calibrate", "", "X1,Y1,X2,Y2,METRES");
    const QCommandLineOption corners("corners", "", "X,Y,X,Y,X,Y,X,Y");
    const QCommandLineOption underlay("underlay");
    const QCommandLineOption json("json");
    parser.addOptions({page, scale, calibrate, corners, underlay, json});
    if (!parser.parse(args))
        return Usage(parser.errorText());
    const QStringList pos = parser.positionalArguments();
    // pos includes the word "trace" itself, so IN and OUT make three.
    if (pos.size() != 3)
        return Usage(QStringLiteral("trace takes IN and OUT"));
    // Both options set, or neither set, compare equal here; that is how exactly one of them is
    // required.
    if (parser.isSet(scale) == parser.isSet(calibrate))
        return Usage(QStringLiteral("trace wants --scale or --calibrate, one of them"));
    int pageNumber = 1;
    if (parser.isSet(page)) {
        bool ok = false;
        pageNumber = parser.value(page).toInt(&ok);
        if (!ok || pageNumber < 1)
            return Usage(QStringLiteral("--page wants a page number from 1"));
    }
    double pixelsPerMetre = 0;
    if (parser.isSet(scale)) {
        bool ok = false;
        pixelsPerMetre = parser.value(scale).toDouble(&ok);
        if (!ok || !std::isfinite(pixelsPerMetre) || pixelsPerMetre <= 0 || pixelsPerMetre > 1e5)
            return Usage(QStringLiteral("--scale wants pixels a metre, more than 0"));
    }
    std::vector<double> line;
    if (parser.isSet(calibrate)) {
        if (!ParseNumbers(parser.value(calibrate), 5, line))
            return Usage(QStringLiteral("--calibrate wants X1,Y1,X2,Y2,METRES"));
        // A line shorter than one pixel would give a scale near zero, so it is refused.
        if (std::hypot(line[2] - line[0], line[3] - line[1]) < 1)
            return Usage(QStringLiteral("--calibrate: the line has no length"));
        if (!(line[4] > 0) || line[4] > 1000)
            return Usage(QStringLiteral("--calibrate: the length must be more than 0 and at most 1 km"));
    }
    std::optional<TPageCorners> pageCorners;
    if (parser.isSet(corners)) {
        std::vector<double> c;
        if (!ParseNumbers(parser.value(corners), 8, c))
            return Usage(QStringLiteral("--corners wants four corners X,Y,X,Y,X,Y,X,Y"));
        pageCorners =
            TPageCorners{QPointF(c[0], c[1]), QPointF(c[2], c[3]), QPointF(c[4], c[5]), QPointF(c[6], c[7])};
        if (!IsConvexQuadrilateral(*pageCorners))
            return Usage(QStringLiteral("--corners: the four corners do not make a convex quadrilateral"));
    }

    const QString in = pos[1];
    const TLoadedPicture loaded = LoadUnderlayPicture(in, pageNumber);
    if (!loaded.Ok())
        return Failure(in + QStringLiteral(": ") + loaded.Error);
    QImage picture = loaded.Image;
    // Flattening happens before the scale is derived, so the calibration points are read on the
    // flat page, as the help says.
    if (pageCorners) {
        QString error;
        picture = Rectify(picture, *pageCorners, &error);
        if (picture.isNull())
            return Failure(in + QStringLiteral(": ") + error);
    }
    if (!line.empty())
        pixelsPerMetre = std::hypot(line[2] - line[0], line[3] - line[1]) / line[4];

    const TPlanProposal found = DetectWalls(picture, pixelsPerMetre);
    // When no walls are found, the JSON is still printed if asked, with objects_added 0. Nothing
    // is saved and the exit code is 1.
    if (found.Walls.empty()) {
        if (parser.isSet(json))
            std::cout << ProposalJson(found, pixelsPerMetre, 0);
        return Failure(in + QStringLiteral(": ") + QCoreApplication::translate("Trace", "未找到墙体"));
    }
    RegisterPlanElements();
    TGraphControl graph;
    TPlanProposal placed = found;
    try {
        if (parser.isSet(underlay)) {
            TGraphNode& node = PutUnderlay(graph, picture, pixelsPerMetre, {0, 0}, loaded.Dpi);
            // With --underlay the picture is placed at the origin, and the walls, openings and
            // JSON all use the proposal returned by PlacedProposal for that node instead of the
            // coordinates found in the picture.
            placed = PlacedProposal(node, found);
        }
        const TOpeningLibrary library = OpeningLibrary();
        // The count of what ApplyProposal returns is what the JSON reports as objects_added.
        const size_t added = ApplyProposal(graph, placed, library).size();
        graph.SaveToFile(std::filesystem::path(pos[2].toStdString()));
        // The JSON is printed only after the save succeeded; a failed save throws before it is
        // reached.
        if (parser.isSet(json))
            std::cout << ProposalJson(placed, pixelsPerMetre, added);
    } catch (const std::exception& e) {
        // Any exception in the block, not only one from saving, is reported against the OUT path
        // with exit code 1.
        return Failure(pos[2] + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    return kExitOk;
}
