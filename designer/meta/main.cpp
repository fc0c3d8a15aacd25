// SPDX-License-Identifier: Apache-2.0
// domiplan-meta: draws the designer's picture library and icons. The build runs it so that meta/ (the
// palette's pictures) and icons/ sit beside the designer; --contact-sheet makes the review sheet kept
// as docs/picture-library.png.
// Exit codes: 0 done, 1 a file or folder could not be written, 2 wrong command line.
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <cstdio>

#include "contactsheet.h"
#include "icons.h"
#include "library.h"

namespace {

// Exit codes for main.
constexpr int kExitOk = 0;
constexpr int kExitWrite = 1;
constexpr int kExitUsage = 2;

void Complain(const QString& message)
{
    std::fprintf(stderr, "domiplan-meta: %s\n", qPrintable(message));
}

// Succeeds when mkpath reports success and the folder then exists; on failure it prints the
// folder's name to stderr and returns false.
bool MakeFolder(const QString& folder)
{
    if (QDir().mkpath(folder) && QDir(folder).exists())
        return true;
    Complain(QStringLiteral("cannot make the folder %1").arg(folder));
    return false;
}

// The format is passed explicitly, so the file gets BMP or PNG contents whatever extension the
// path carries; a failed write is reported by path.
bool Save(const QImage& image, const QString& path, const char* format)
{
    if (image.save(path, format))
        return true;
    Complain(QStringLiteral("cannot write %1").arg(path));
    return false;
}

// Each library picture is rendered and saved as its FileName() in the folder, in palette order;
// the first failed save stops the loop, and files already written stay.
bool WritePictures(const QString& folder)
{
    if (!MakeFolder(folder))
        return false;
    for (const TLibraryPicture& picture : Library())
        if (!Save(RenderPicture(picture), QDir(folder).filePath(picture.FileName()), "BMP"))
            return false;
    return true;
}

// Does the same for the icons, saved as PNG under each icon's own file name.
bool WriteIcons(const QString& folder)
{
    if (!MakeFolder(folder))
        return false;
    for (const TIcon& icon : Icons())
        if (!Save(icon.Image, QDir(folder).filePath(icon.FileName), "PNG"))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing is shown: the pictures are drawn off screen wherever this runs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The environment variable is set before the application object exists, so its platform plugin
    // is chosen from it; a value the caller set is left alone.
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws the designer's picture library and icons."));
    parser.addHelpOption();
    const QCommandLineOption meta(
        QStringLiteral("meta"),
        QStringLiteral("Write the palette's pictures, <category>_<item>.bmp, into <folder>."),
        QStringLiteral("folder"));
    const QCommandLineOption icons(
        QStringLiteral("icons"),
        QStringLiteral("Write the palette's and tool bar's icons (PNG) into <folder>."),
        QStringLiteral("folder"));
    const QCommandLineOption sheet(QStringLiteral("contact-sheet"),
                                   QStringLiteral("Write every picture and icon on one PNG sheet, <file>."),
                                   QStringLiteral("file"));
    parser.addOptions({meta, icons, sheet});
    // parse() rather than process(), so that a bad option returns kExitUsage through this
    // program's own message.
    if (!parser.parse(QCoreApplication::arguments())) {
        Complain(parser.errorText());
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return kExitOk;
    }
    // Stray positional arguments are refused, and at least one of the three options must be given.
    if (!parser.positionalArguments().isEmpty() ||
        (!parser.isSet(meta) && !parser.isSet(icons) && !parser.isSet(sheet))) {
        Complain(QStringLiteral("give --meta, --icons or --contact-sheet (see --help)"));
        return kExitUsage;
    }

    // The options may be combined; they run in this order, and the first failure returns
    // kExitWrite and skips the rest.
    if (parser.isSet(meta) && !WritePictures(parser.value(meta)))
        return kExitWrite;
    if (parser.isSet(icons) && !WriteIcons(parser.value(icons)))
        return kExitWrite;
    if (parser.isSet(sheet) && !Save(ContactSheet(), parser.value(sheet), "PNG"))
        return kExitWrite;
    return kExitOk;
}
