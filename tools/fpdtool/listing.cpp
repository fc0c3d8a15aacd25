// SPDX-License-Identifier: Apache-2.0
#include "tools/fpdtool/listing.h"

#include <QCommandLineParser>
#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <tuple>

#include "designer/listing/listing.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
#include "diagram/graphcontrol.h"
#include "tools/fpdtool/areas.h"
#include "tools/fpdtool/input.h"

namespace {

// Prints the message followed by the command's usage lines, then returns exit code 2.
int Usage(const QString& message)
{
    std::cerr << "fpdtool: " << message.toStdString() << "\n\nUsage: fpdtool listing IN OUT [options]\n"
              << FPDTOOL_LISTING_USAGE;
    return 2;
}

// "2048" selects the longest-side preset. Otherwise the text must be WxH with 1 to 9 digits on
// each side, so toInt cannot overflow (999999999 < 2147483647). 1024x768 and 1420x800 map to their
// presets, and anything else, such as 1600x1200, becomes lpCustom with that size.
bool ParseSize(const QString& text, TListingOptions& o)
{
    if (text == QLatin1String("2048")) {
        o.Preset = TListingPreset::lpLongest2048;
        return true;
    }
    static const QRegularExpression kSize(QStringLiteral("^(\\d{1,9})[xX](\\d{1,9})$"));
    const auto m = kSize.match(text);
    if (!m.hasMatch())
        return false;
    const QSize size(m.captured(1).toInt(), m.captured(2).toInt());
    if (size == QSize(1024, 768))
        o.Preset = TListingPreset::lp1024x768;
    else if (size == QSize(1420, 800))
        o.Preset = TListingPreset::lp1420x800;
    else {
        o.Preset = TListingPreset::lpCustom;
        o.CustomSize = size;
    }
    return true;
}

} // namespace

// Options are all validated and gathered into TListingOptions first. Then the output format is
// checked, the size limit is resolved, and only after that is the plan loaded, measured and saved.
// Every command-line mistake therefore returns 2 before any file is touched.
int RunListing(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption size("size", "", "WxH");
    const QCommandLineOption dpi("dpi", "", "N");
    const QCommandLineOption title("title", "", "TEXT");
    const QCommandLineOption legend("legend"), noLegend("no-legend");
    const QCommandLineOption scaleBar("scale-bar"), noScaleBar("no-scale-bar");
    const QCommandLineOption northArrow("north-arrow"), noNorthArrow("no-north-arrow");
    const QCommandLineOption logo("logo", "", "FILE");
    const QCommandLineOption style("style", "", "mono|colour|drafting");
    const QCommandLineOption floors("floors", "", "plain|mono|floor");
    const QCommandLineOption walls("walls", "", "solid|hatched");
    const QCommandLineOption noRoomAreas("no-room-areas");
    const QCommandLineOption titleBlock("title-block");
    const QCommandLineOption view("view", "", "plan|3d");
    const QCommandLineOption angle("angle", "", "DEGREES");
    const QCommandLineOption tilt("tilt", "", "DEGREES");
    const QCommandLineOption noFurniture("no-furniture");
    const QCommandLineOption quality("quality", "", "N");
    const QCommandLineOption disclaimer("disclaimer", "", "TEXT");
    const QCommandLineOption date("date", "", "YYYY-MM-DD");
    const QCommandLineOption buildingArea("building-area", "", "TEXT");
    const QCommandLineOption maxSize("max-size-mb", "", "MB");
    parser.addOptions({size,       dpi,         title,        legend,       noLegend, scaleBar,
                       noScaleBar, northArrow,  noNorthArrow, logo,         style,    noFurniture,
                       quality,    disclaimer,  date,         buildingArea, maxSize,  floors,
                       walls,      noRoomAreas, titleBlock,   view,         angle,    tilt});
    if (!parser.parse(args))
        return Usage(parser.errorText());
    const QStringList pos = parser.positionalArguments();
    if (pos.size() != 3)
        return Usage(QStringLiteral("listing takes IN and OUT"));

    TListingOptions o;
    // The conflict is checked first, so that neither value is parsed when both options are given.
    if (parser.isSet(size) && parser.isSet(dpi))
        return Usage(QStringLiteral("--size and --dpi exclude each other"));
    if (parser.isSet(size) && !ParseSize(parser.value(size), o))
        return Usage(QStringLiteral("--size wants WxH (for example 1600x1200) or 2048"));
    if (parser.isSet(dpi)) {
        bool ok = false;
        // --dpi replaces the size preset with lpCustom. Zero, negative numbers and non-numbers are
        // rejected.
        o.Preset = TListingPreset::lpCustom;
        o.Dpi = parser.value(dpi).toInt(&ok);
        if (!ok || o.Dpi <= 0)
            return Usage(QStringLiteral("--dpi wants a positive whole number"));
    }
    if (parser.isSet(legend) && parser.isSet(noLegend))
        return Usage(QStringLiteral("--legend or --no-legend, not both"));
    if (parser.isSet(scaleBar) && parser.isSet(noScaleBar))
        return Usage(QStringLiteral("--scale-bar or --no-scale-bar, not both"));
    if (parser.isSet(northArrow) && parser.isSet(noNorthArrow))
        return Usage(QStringLiteral("--north-arrow or --no-north-arrow, not both"));
    // All three are on unless the "no-" form is given. The positive forms only serve to catch a
    // contradiction.
    o.Legend = !parser.isSet(noLegend);
    o.ScaleBar = !parser.isSet(noScaleBar);
    o.NorthArrow = !parser.isSet(noNorthArrow);
    o.Title = parser.value(title);
    if (parser.isSet(logo))
        o.Logo = std::filesystem::path(parser.value(logo).toStdString());
    if (parser.isSet(style)) {
        const QString s = parser.value(style);
        if (s == QLatin1String("mono"))
            o.Style = TListingStyle::lsMono;
        else if (s == QLatin1String("colour") || s == QLatin1String("color"))
            o.Style = TListingStyle::lsColour;
        else if (s == QLatin1String("drafting"))
            o.Style = TListingStyle::lsDrafting;
        else
            return Usage(QStringLiteral("--style is mono, colour or drafting"));
    }
    if (parser.isSet(floors)) {
        const QString s = parser.value(floors);
        if (s == QLatin1String("plain"))
            o.RoomFill = TRoomFill::rfPlain;
        else if (s == QLatin1String("mono"))
            o.RoomFill = TRoomFill::rfMono;
        else if (s == QLatin1String("floor"))
            o.RoomFill = TRoomFill::rfFloor;
        else
            return Usage(QStringLiteral("--floors is plain, mono or floor"));
    }
    if (parser.isSet(walls)) {
        const QString s = parser.value(walls);
        if (s == QLatin1String("solid"))
            o.WallFill = TWallFill::wfSolid;
        else if (s == QLatin1String("hatched"))
            o.WallFill = TWallFill::wfHatched;
        else
            return Usage(QStringLiteral("--walls is solid or hatched"));
    }
    o.RoomAreas = !parser.isSet(noRoomAreas);
    o.TitleBlock = parser.isSet(titleBlock);
    if (parser.isSet(view)) {
        const QString s = parser.value(view);
        if (s == QLatin1String("plan"))
            o.View = TListingView::lvPlan;
        else if (s == QLatin1String("3d") || s == QLatin1String("3D"))
            o.View = TListingView::lv3D;
        else
            return Usage(QStringLiteral("--view is plan or 3d"));
    }
    for (const auto& [option, value, lo, hi] :
         {std::tuple{&angle, &o.ViewAngle, -360.0, 360.0}, std::tuple{&tilt, &o.ViewTilt, 0.0, 80.0}}) {
        if (!parser.isSet(*option))
            continue;
        bool ok = false;
        *value = parser.value(*option).toDouble(&ok);
        if (!ok || !std::isfinite(*value) || *value < lo || *value > hi)
            return Usage(QStringLiteral("--%1 wants degrees from %2 to %3")
                             .arg(option->names().constFirst())
                             .arg(lo)
                             .arg(hi));
    }
    // This runs after the range checks, so a bad value is reported first. Angle and tilt need an
    // explicit --view 3d.
    if ((parser.isSet(angle) || parser.isSet(tilt)) && o.View != TListingView::lv3D)
        return Usage(QStringLiteral("--angle and --tilt are for --view 3d"));
    o.Furniture = !parser.isSet(noFurniture);
    if (parser.isSet(quality)) {
        bool ok = false;
        o.JpegQuality = parser.value(quality).toInt(&ok);
        if (!ok || o.JpegQuality < 1 || o.JpegQuality > 100)
            return Usage(QStringLiteral("--quality wants 1 to 100"));
    }
    if (parser.isSet(disclaimer))
        o.Disclaimer = parser.value(disclaimer);
    if (parser.isSet(date)) {
        // Only ISO dates are accepted. A day that does not exist in its month yields an invalid
        // date and is rejected.
        o.Date = QDate::fromString(parser.value(date), Qt::ISODate);
        if (!o.Date.isValid())
            return Usage(QStringLiteral("--date wants YYYY-MM-DD"));
    }
    // When the option is not given, value() is empty.
    o.BuildingArea = parser.value(buildingArea);
    const std::filesystem::path out(pos[2].toStdString());
    // The format comes from OUT's extension and is checked before the plan is loaded.
    if (!ListingFormatOf(out, o.Format))
        return Usage(QStringLiteral("listing writes .png, .jpg, .pdf or .svg files"));

    RegisterPlanElements();
    TGraphControl graph;
    // The environment variable is validated even when --max-size-mb is given, so a bad
    // FPDTOOL_MAX_SIZE_MB fails the command either way. A valid option then replaces it.
    std::optional<uint64_t> sizeLimit = SizeLimitFromEnvironment();
    if (!sizeLimit)
        return Usage(QStringLiteral("FPDTOOL_MAX_SIZE_MB wants a whole number of MB from 1"));
    if (parser.isSet(maxSize) && !(sizeLimit = ParseSizeLimitMB(parser.value(maxSize))))
        return Usage(QStringLiteral("--max-size-mb wants a whole number of MB from 1"));
    // The limit has to be set on the graph before LoadFromFile reads the document.
    graph.DocumentSizeLimit = *sizeLimit;
    try {
        graph.LoadFromFile(std::filesystem::path(pos[1].toStdString()));
        // If TooComplexText returns non-empty text, the rooms could not be measured within the
        // budget. In that case no picture is written and the command returns code 1.
        const TPlanAreas areas = MeasurePlan(graph);
        // A listing without its areas would mislead a buyer: no picture, a message and code 1.
        if (const std::string tooComplex = TooComplexText(areas); !tooComplex.empty()) {
            std::cerr << "fpdtool: " << pos[1].toStdString() << ": " << tooComplex;
            return 1;
        }
        SaveListing(graph, areas, o, out);
    } catch (const std::exception& e) {
        // This covers failures in loading, measuring and saving. A file that is not a plan, or
        // cannot be read, gets the translated line; any other error prints only the exception
        // text, without IN's path.
        const std::string line = InputFailureLine(e, std::filesystem::path(pos[1].toStdString()));
        std::cerr << (line.empty() ? "fpdtool: " + std::string(e.what()) + "\n" : line);
        return 1;
    }
    return 0;
}
