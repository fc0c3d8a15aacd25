// SPDX-License-Identifier: Apache-2.0
// fpdtool: checks, dumps, re-saves, merges and exports plan documents from the command line.
// Exit codes: 0 done, 1 the document could not be read or written, 2 the command line is wrong.
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "designer/plan/underlayrole.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
#include "diagram/graphcontrol.h"
#include "i18n/translations.h"
#include "tools/fpdtool/areas.h"
#include "tools/fpdtool/dump.h"
#include "tools/fpdtool/dxf.h"
#include "tools/fpdtool/input.h"
#include "tools/fpdtool/listing.h"
#include "tools/fpdtool/thumbnail.h"
#include "tools/fpdtool/trace.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitDocument = 1;
constexpr int kExitUsage = 2;

// What a thumbnail may cost: file managers run us on every plan in a folder, unattended.
constexpr unsigned kThumbnailSeconds = 20;
constexpr uint64_t kThumbnailAddressBytes = uint64_t{1} << 30;

constexpr const char* kUsage =
    "Usage: fpdtool COMMAND ARGUMENTS\n"
    "\n"
    "Commands:\n"
    "  check FILE                        exit 0 when the plan document loads, else print the error\n"
    "  dump FILE                         print the loaded objects as JSON\n"
    "  areas FILE                        print the rooms (name, kind, area in m², width and depth in\n"
    "                                    m, facing, outline), the totals, the layout and what does\n"
    "                                    not add up, as JSON; a plan too complex to measure within 2\n"
    "                                    seconds or 20,000 regions exits with 1\n"
    "  resave IN OUT                     load IN and save it as OUT\n"
    "  merge BASE ADD OUT [--offset X,Y] load BASE, merge ADD moved by X,Y (kept inside the plan's\n"
    "                                    bounds), save as OUT\n"
    "  export IN OUT                     load IN and write the whole plan as a picture: OUT ending in\n"
    "                                    .bmp (24-bit bitmap) or .jpg/.jpeg (JPEG, quality 90); at\n"
    "                                    most 16384 pixels a side and 256 MB of pixels\n"
    "  thumbnail IN OUT SIZE             draw IN fitted into SIZE x SIZE pixels (1 to 1024) and write\n"
    "                                    it to OUT as PNG; for file managers: gives up after 20\n"
    "                                    seconds, on more than 1 GB of memory or on an input larger\n"
    "                                    than 64 MB\n" FPDTOOL_LISTING_USAGE FPDTOOL_DXF_USAGE
        FPDTOOL_TRACE_USAGE "\n"
    "Options:\n"
    "  --max-size-mb MB                  read no document larger than MB megabytes (the\n"
    "                                    FPDTOOL_MAX_SIZE_MB environment variable, else 1024); a\n"
    "                                    file that does not begin as a plan is refused unread\n"
    "  -h, --help                        show this help\n"
    "\n"
    "Exit codes: 0 done, 1 a document could not be read or written, 2 wrong command line.\n"
    "In JSON, colours are their 32-bit numbers (0x00BBGGRR, system colours 0xFF0000nn) and\n"
    "enumerations the names of their members.\n";

// A graph that keeps every object's custom data as read, so re-saving loses none of it even though
// this tool does not understand it.
class TToolGraph : public TGraphControl
{
public:
    TToolGraph()
    {
        OnObjectRead = [this](TGraphControl*, TGraphObject* o, TStream& s) {
            std::vector<uint8_t> bytes(static_cast<size_t>(s.Size()));
            s.ReadBuffer(bytes.data(), bytes.size());
            fCustomData[o] = std::move(bytes);
        };
        OnObjectWrite = [this](TGraphControl*, TGraphObject* o, TStream& s) {
            if (auto it = fCustomData.find(o); it != fCustomData.end())
                s.Write(it->second.data(), it->second.size());
        };
        OnObjectRemove = [this](TGraphControl*, TGraphObject* o) { fCustomData.erase(o); };
    }

private:
    std::unordered_map<TGraphObject*, std::vector<uint8_t>> fCustomData;
};

std::filesystem::path PathOf(const QString& arg)
{
    return std::filesystem::path(arg.toStdString());
}

int UsageError(const std::string& message)
{
    std::cerr << "fpdtool: " << message << "\n\n" << kUsage;
    return kExitUsage;
}

bool ParseOffset(const QString& text, int& x, int& y)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 2)
        return false;
    bool okX = false, okY = false;
    x = parts[0].trimmed().toInt(&okX);
    y = parts[1].trimmed().toInt(&okY);
    return okX && okY;
}

int Run(const QStringList& args)
{
    // The listing picture has options of its own.
    if (args.size() > 1 && args[1] == QLatin1String("listing"))
        return RunListing(args);
    // So have the CAD drawings.
    if (args.size() > 1 && (args[1] == QLatin1String("dxf-in") || args[1] == QLatin1String("dxf-out")))
        return RunDxf(args);
    // And the tracing of a picture.
    if (args.size() > 1 && args[1] == QLatin1String("trace"))
        return RunTrace(args);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    const QCommandLineOption offset("offset", "Offset of the merged objects.", "X,Y");
    const QCommandLineOption maxSize("max-size-mb", "Largest document read, in MB.", "MB");
    parser.addOption(help);
    parser.addOption(offset);
    parser.addOption(maxSize);
    parser.addPositionalArgument("command", "check, dump, areas, resave, merge, export or thumbnail");
    if (!parser.parse(args))
        return UsageError(parser.errorText().toStdString());
    if (parser.isSet(help)) {
        std::cout << kUsage;
        return kExitOk;
    }
    const QStringList pos = parser.positionalArguments();
    if (pos.isEmpty())
        return UsageError("no command given");
    const QString command = pos[0];
    const auto expect = [&](qsizetype count) { return pos.size() == count + 1; };
    if (parser.isSet(offset) && command != "merge")
        return UsageError("--offset belongs to merge");
    std::optional<uint64_t> sizeLimit = SizeLimitFromEnvironment();
    if (!sizeLimit)
        return UsageError("FPDTOOL_MAX_SIZE_MB wants a whole number of MB from 1");
    if (parser.isSet(maxSize) && !(sizeLimit = ParseSizeLimitMB(parser.value(maxSize))))
        return UsageError("--max-size-mb wants a whole number of MB from 1");

    int thumbnailSize = 0;
    if (command == "thumbnail") {
        if (!expect(3))
            return UsageError("thumbnail takes IN, OUT and SIZE");
        bool ok = false;
        thumbnailSize = pos[3].toInt(&ok);
        if (!ok || thumbnailSize < kMinThumbnailSize || thumbnailSize > kMaxThumbnailSize)
            return UsageError("thumbnail wants a SIZE from 1 to 1024");
        ThumbnailLimits(kThumbnailSeconds, kThumbnailAddressBytes);
        // Only a plain file: a pipe or a device would block the read or never end.
        std::error_code error;
        const auto status = std::filesystem::status(PathOf(pos[1]), error);
        if (error || !std::filesystem::is_regular_file(status)) {
            std::cerr << "fpdtool: " << pos[1].toStdString() << " is not a plan document file\n";
            return kExitDocument;
        }
        const auto bytes = std::filesystem::file_size(PathOf(pos[1]), error);
        if (error || bytes > kMaxThumbnailInputBytes) {
            std::cerr << "fpdtool: " << pos[1].toStdString() << " is too large for a thumbnail\n";
            return kExitDocument;
        }
    }

    RegisterPlanElements();
    TToolGraph graph;
    graph.DocumentSizeLimit = *sizeLimit;
    if (command == "thumbnail")
        graph.DocumentSizeLimit = std::min<uint64_t>(graph.DocumentSizeLimit, kMaxThumbnailInputBytes);
    // The document being read, named when it turns out not to be a plan.
    std::filesystem::path reading = pos.size() > 1 ? PathOf(pos[1]) : std::filesystem::path();
    try {
        if (command == "check") {
            if (!expect(1))
                return UsageError("check takes one FILE");
            graph.LoadFromFile(PathOf(pos[1]));
        } else if (command == "dump") {
            if (!expect(1))
                return UsageError("dump takes one FILE");
            graph.LoadFromFile(PathOf(pos[1]));
            std::cout << DumpGraphJson(graph);
        } else if (command == "areas") {
            if (!expect(1))
                return UsageError("areas takes one FILE");
            graph.LoadFromFile(PathOf(pos[1]));
            const TPlanAreas areas = MeasurePlan(graph);
            // A plan beyond the measure's budget gets no half answer: a message and code 1.
            if (const std::string tooComplex = TooComplexText(areas); !tooComplex.empty()) {
                std::cerr << "fpdtool: " << pos[1].toStdString() << ": " << tooComplex;
                return kExitDocument;
            }
            std::cout << AreasJson(areas);
        } else if (command == "resave") {
            if (!expect(2))
                return UsageError("resave takes IN and OUT");
            graph.LoadFromFile(PathOf(pos[1]));
            graph.SaveToFile(PathOf(pos[2]));
        } else if (command == "merge") {
            if (!expect(3))
                return UsageError("merge takes BASE, ADD and OUT");
            int x = 0, y = 0;
            if (parser.isSet(offset) && !ParseOffset(parser.value(offset), x, y))
                return UsageError("--offset wants two integers X,Y");
            graph.LoadFromFile(PathOf(pos[1]));
            reading = PathOf(pos[2]);
            graph.MergeFromFile(PathOf(pos[2]), x, y);
            graph.SaveToFile(PathOf(pos[3]));
        } else if (command == "export") {
            if (!expect(2))
                return UsageError("export takes IN and OUT");
            const QString ext = pos[2].section('.', -1).toLower();
            if (ext != "bmp" && ext != "jpg" && ext != "jpeg")
                return UsageError("export writes .bmp or .jpg files");
            graph.LoadFromFile(PathOf(pos[1]));
            // The picture a plan was traced from is not exported with it.
            const TUnderlayAside aside(graph);
            if (ext == "bmp")
                graph.SaveAsBitmap(PathOf(pos[2]));
            else
                graph.SaveAsJpeg(PathOf(pos[2]));
        } else if (command == "thumbnail") {
            graph.LoadFromFile(PathOf(pos[1]));
            SaveThumbnail(graph, PathOf(pos[2]), thumbnailSize);
        } else {
            return UsageError("unknown command " + command.toStdString());
        }
    } catch (const std::exception& e) {
        const std::string line = InputFailureLine(e, reading);
        std::cerr << (line.empty() ? e.what() + std::string("\n") : line);
        return kExitDocument;
    }
    return kExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    // Captions are measured while a document loads; that needs no screen. Qt's own notes (about
    // runtime folders and the like) are not the tool's output: stderr carries only our errors.
    // A thumbnail is drawn for a file manager, which may run us where no display is reachable (a
    // sandbox) whatever platform its environment names.
    const bool thumbnail = argc > 1 && std::strcmp(argv[1], "thumbnail") == 0;
    if (thumbnail || !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The arguments are taken before the application strips the ones it knows, so that a file named
    // like a Qt option is still a file.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QGuiApplication app(argc, argv);
    // Messages about the documents read speak the user's language, as the designer does.
    const TTranslations translations(QStringLiteral("domiplan"));
    return Run(args);
}
