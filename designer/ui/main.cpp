// SPDX-License-Identifier: Apache-2.0
// Domiplan: the floor-plan designer. Starts the window, loads the plan named on the command line and
// starts the updater beside the program, never waiting for it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "designer/plandocument.h"
#include "designer/planelements.h"
#include "designer/ui/housedesigner.h"
#include "i18n/translations.h"
#include "platform/debug.h"

namespace {

// The folder the updater runs from: setup/ beside the program, or in the user's data folder where
// the program's own folder is not writable (an installed package).
QString SetupFolder(const QString& programFolder)
{
    const QString beside = QDir(programFolder).filePath(QStringLiteral("setup"));
    if (QDir().mkpath(beside) && QFileInfo(beside).isWritable())
        return beside;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString inData = QDir(data).filePath(QStringLiteral("setup"));
    QDir().mkpath(inData);
    return inData;
}

void CopyOver(const QString& from, const QString& to)
{
    // A failed copy only leaves the copy out: the updater is a convenience, not a condition.
    if (!QFileInfo::exists(from))
        return;
    QFile::remove(to);
    if (QFile::copy(from, to))
        QFile::setPermissions(to, QFile::permissions(from));
}

void StartUpdater(const QString& programFolder)
{
    const QString setup = SetupFolder(programFolder);
    const QString novelta = QDir(setup).filePath(QStringLiteral("Novelta"));
    const QString config = QDir(setup).filePath(QStringLiteral("Update.ini"));
    CopyOver(QDir(programFolder).filePath(QStringLiteral("Novelta")), novelta);
    CopyOver(QDir(programFolder).filePath(QStringLiteral("Update.ini")), config);
    // The updater reads the installed version from the program in the parent of its own folder.
    // Where setup/ had to go into the data folder (an installed package), a link there names it.
    const QString parent = QFileInfo(setup).absolutePath();
    if (QDir(parent) != QDir(programFolder)) {
        const QString link = QDir(parent).filePath(QStringLiteral("Domiplan"));
        const QString program = QDir(programFolder).filePath(QStringLiteral("Domiplan"));
        if (QFileInfo(link).symLinkTarget() != program) {
            QFile::remove(link);
            QFile::link(program, link);
        }
    }
    DebugOutput(("ShellExecute: cmd=" + novelta + " params=" + config).toStdString());
    // The configuration's path is one argument; the updater is never waited for.
    QProcess::startDetached(novelta, {config});
}

} // namespace

int main(int argc, char* argv[])
{
    // Answered before any window or display is needed: package scripts and users ask it.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Domiplan %s\n", DOMIPLAN_VERSION_TEXT);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Domiplan"));
    QApplication::setOrganizationName(QStringLiteral("Domiplan"));
    // The About box shows it.
    QApplication::setApplicationVersion(QStringLiteral(DOMIPLAN_VERSION_TEXT));
    SetDebugProgramName("Domiplan");
    // English where the user's locale is not Chinese; Qt's own texts follow.
    const TTranslations translations(QStringLiteral("domiplan"));
    const QString programFolder = QCoreApplication::applicationDirPath();
    RegisterPlanElements();

    const QStringList args = QApplication::arguments();
    const QString fileToLoad = args.size() > 1 ? args.at(1) : QString();
    DebugOutput(("LoadFile: " + fileToLoad).toStdString());

    THouseDesigner window(std::filesystem::path(programFolder.toStdString()));
    window.SetFileToLoad(std::filesystem::path(fileToLoad.toStdString()));
    StartUpdater(programFolder);
    window.show();
    return QApplication::exec();
}
