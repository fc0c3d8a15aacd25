// SPDX-License-Identifier: Apache-2.0
#include "updater/updater.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <optional>

#include "platform/debug.h"
#include "updater/inifile.h"
#include "updater/sealedcopy.h"
#include "updater/signing.h"

namespace {

// The version file is a few lines; anything much larger is not one.
constexpr qint64 kMaxVersionFileSize = 1024 * 1024;
// Nor does it take long: the version check runs before any window, where nobody sees it hang.
constexpr int kVersionFileTimeLimit = 60 * 1000;
// The largest values the configuration may give the limits: a sealed copy of the installer is held in
// memory while it runs, and a day is longer than any download anyone waits for.
constexpr int kMaxSetupSizeMBCeiling = 4096;
constexpr int kDownloadTimeLimitCeiling = 24 * 60 * 60;

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string S(const QString& s)
{
    return s.toStdString();
}

void Debug(const QString& line)
{
    DebugOutput(S(line));
}

// Writes data to path in one step: a reader never sees half a file. Permissions owner-only.
bool SaveFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size())
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.commit();
}

QString CheckedName(const std::string& value, const char* key)
{
    if (!IsSafeLocalName(value))
        throw EUpdaterError("The configuration's " + std::string(key) + " \"" + value +
                            "\" is not a file name inside the updater's folder");
    return Q(value);
}

// A whole number from min to max, or fallback when the key is absent or empty.
int CheckedNumber(const std::string& value, const char* key, int fallback, int min, int max)
{
    if (value.empty())
        return fallback;
    std::optional<int32_t> number;
    try {
        number = StrToInt(value);
    } catch (const EConvertError&) {
    }
    if (!number || *number < min || *number > max)
        throw EUpdaterError("The configuration's " + std::string(key) + " \"" + value +
                            "\" is not a whole number from " + std::to_string(min) + " to " +
                            std::to_string(max));
    return *number;
}

// Whether two paths name the same file: the same once made absolute and clean, or the same file on
// disk (a link, a second name).
bool SameFile(const QString& a, const QString& b)
{
    if (QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath()))
        return true;
    struct stat sa = {};
    struct stat sb = {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

QString Shown(const QString& url)
{
    return Q(WithoutUserInfo(S(url)));
}

} // namespace

QString UpgradeMessage(const QString& currentVersion, const QString& latestVersion, const QString& comments)
{
    const QString br = "\r\n";
    QString text = QCoreApplication::translate("UpgradeMessage", "当前版本是: ") + currentVersion + br +
                   QCoreApplication::translate("UpgradeMessage", "最新版本是: ") + latestVersion + br + br;
    if (comments.contains('|')) {
        const auto pieces = SplitText(S(comments), "|");
        if (!pieces.empty()) {
            text += QCoreApplication::translate("UpgradeMessage", "功能更新:") + br;
            for (const auto& piece : pieces)
                if (!piece.empty())
                    text += Q(piece) + br;
        }
    }
    text += br + QCoreApplication::translate("UpgradeMessage", "是否升级到最新版本？");
    return text;
}

bool RunProgram(const QString& program, const QStringList& args, bool /*hidden*/, bool wait)
{
    if (!wait)
        return QProcess::startDetached(program, args);
    return RunAndWait(program, args).started;
}

TRunOutcome RunAndWait(const QString& program, const QStringList& args, int keepOpen)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    if (keepOpen >= 0) {
        // Runs in the child between fork and exec: the flag goes there only, so no other program
        // started by this process inherits the descriptor.
        process.setChildProcessModifier([keepOpen] { ::fcntl(keepOpen, F_SETFD, 0); });
    }
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    TRunOutcome outcome;
    process.start();
    if (!process.waitForStarted()) {
        outcome.error = process.errorString();
        return outcome;
    }
    outcome.started = true;
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // A quitting application ends this loop early; the installer must still run to its end, since
    // destroying the QProcess would kill it.
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(-1);
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = process.exitCode();
    return outcome;
}

TUpdater::TUpdater(QString programFolder) : fFolder(std::move(programFolder))
{
    if (fFolder.isEmpty())
        fFolder = Q(ProgramFolder());
    if (!fFolder.endsWith('/'))
        fFolder += '/';
}

TUpdater::~TUpdater() = default;

void TUpdater::Init(const QString& configFile)
{
    if (!QFile::exists(configFile))
        throw EUpdaterError("The configuration file " + S(configFile) + " does not exist");
    const TIniFile ini = TIniFile::FromFile(S(configFile));
    const std::string section = ini.FirstSection();
    auto read = [&](const char* key) { return ini.ReadString(section, key, ""); };
    fAppName = Q(read("AppName"));
    fVersionFileUrl = Q(read("VersionFileUrl"));
    fSetupFileUrl = Q(read("SetupFileUrl"));
    fFileVersionToCheck = Q(read("FileVersionToCheck"));
    fProcessToCheck = Q(read("ProcessToCheck"));
    fSaveVersionFile = CheckedName(read("SaveVersionFile"), "SaveVersionFile");
    fSaveSetupFile = CheckedName(read("SaveSetupFile"), "SaveSetupFile");
    CheckSavedNames(configFile);
    fPublicKey = Q(read("PublicKey"));
    fPromptBeforeDownload = read("PromptBeforeDownload") == "1";
    fMaxSetupSize = qint64(CheckedNumber(read("MaxSetupSizeMB"), "MaxSetupSizeMB", kDefaultMaxSetupSizeMB, 1,
                                         kMaxSetupSizeMBCeiling)) *
                    1024 * 1024;
    fDownloadTimeLimit = CheckedNumber(read("DownloadTimeLimit"), "DownloadTimeLimit",
                                       kDefaultDownloadTimeLimit, 1, kDownloadTimeLimitCeiling) *
                         1000;
    fHttpClient = std::make_unique<THttpClient>();
    fHttpClient->SetTimeout(fTimeout);
    fHttpClient->SetDeadline(fDownloadTimeLimit);
    fHttpClient->SetMaxSize(fMaxSetupSize);
}

void TUpdater::CheckSavedNames(const QString& configFile) const
{
    // A saved download must not land on a file the updater lives by: the configuration (read again
    // at the next start), the updater's own program, or the other download.
    const QString self = QFileInfo("/proc/self/exe").symLinkTarget();
    const struct
    {
        const char* key;
        const QString& name;
    } saved[] = {{"SaveVersionFile", fSaveVersionFile}, {"SaveSetupFile", fSaveSetupFile}};
    for (const auto& s : saved) {
        const QString path = fFolder + s.name;
        const std::string head = "The configuration's " + std::string(s.key) + " \"" + S(s.name) + "\" ";
        if (SameFile(path, configFile))
            throw EUpdaterError(head + "would overwrite the configuration file");
        if (!self.isEmpty() && (s.name == QFileInfo(self).fileName() || SameFile(path, self)))
            throw EUpdaterError(head + "would overwrite the updater itself");
    }
    if (SameFile(fFolder + fSaveSetupFile, fFolder + fSaveVersionFile))
        throw EUpdaterError("The configuration's SaveSetupFile \"" + S(fSaveSetupFile) +
                            "\" would overwrite the SaveVersionFile");
}

void TUpdater::SetTimeout(int ms)
{
    fTimeout = ms;
    if (fHttpClient)
        fHttpClient->SetTimeout(ms);
}

bool TUpdater::DownloadVersionFile()
{
    // A client of its own: the window's progress belongs to the installer download.
    THttpClient client;
    client.SetTimeout(fTimeout);
    client.SetDeadline(std::min(fDownloadTimeLimit, kVersionFileTimeLimit));
    client.SetMaxSize(kMaxVersionFileSize);
    try {
        const QByteArray body = client.Get(fVersionFileUrl);
        if (!SaveFile(fFolder + fSaveVersionFile, body)) {
            Debug("Error: cannot write " + fFolder + fSaveVersionFile);
            return false;
        }
        return true;
    } catch (const EUpdaterError& e) {
        Debug(QString("Error: ") + e.what());
        return false;
    }
}

bool TUpdater::CheckUpdate()
{
    if (!DownloadVersionFile()) {
        DebugOutput("Error: Downlad version file failed!");
        return false;
    }
    const TIniFile ini = TIniFile::FromFile(S(fFolder + fSaveVersionFile));
    const std::string section = ini.FirstSection();
    fLatestVersion = Q(ini.ReadString(section, "Version", ""));
    fComments = Q(ini.ReadString(section, "Comment", ""));
    fSetupSha256 = Q(ini.ReadString(section, "SHA256", ""));
    fSetupSignature = Q(ini.ReadString(section, "Signature", ""));
    // The installed program lives in the parent of the updater's folder.
    fCurrentVersion = Q(GetFileVersionText(S(fFolder.chopped(1) + "/../" + fFileVersionToCheck)));
    return CompareVersions(S(fLatestVersion), S(fCurrentVersion)) > 0;
}

QString TUpdater::GetUpgradeMessage() const
{
    return UpgradeMessage(fCurrentVersion, fLatestVersion, fComments);
}

void TUpdater::Fail(const QString& msg, const QString& debugLine)
{
    if (!debugLine.isEmpty())
        Debug(debugLine);
    if (fOnStatusChanged)
        fOnStatusChanged(this, TUpdateStatus::usFailed, msg, nullptr);
}

void TUpdater::StartDownload()
{
    Debug("Download from " + Shown(fSetupFileUrl));
    fSetupVerified = false;
    if (!fHttpClient) {
        fHttpClient = std::make_unique<THttpClient>();
        fHttpClient->SetTimeout(fTimeout);
        fHttpClient->SetDeadline(fDownloadTimeLimit);
        fHttpClient->SetMaxSize(fMaxSetupSize);
    }
    // Straight to disk: an installer of hundreds of megabytes is never whole in memory. QSaveFile
    // leaves nothing behind when the transfer fails.
    QSaveFile file(SetupPath());
    if (!file.open(QIODevice::WriteOnly)) {
        Fail(kDownloadFailed, "Error: cannot write " + SetupPath());
        return;
    }
    signing::TSha256 hash;
    qint64 size = 0;
    bool writeFailed = false;
    try {
        fHttpClient->Download(fSetupFileUrl, [&](const char* data, qint64 count) {
            if (file.write(data, count) != count) {
                writeFailed = true;
                return false;
            }
            hash.Update(std::string_view(data, static_cast<size_t>(count)));
            size += count;
            return true;
        });
    } catch (const EUpdaterError& e) {
        file.cancelWriting();
        Fail(kDownloadFailed,
             writeFailed ? "Error: cannot write " + SetupPath() : QString("Error: ") + e.what());
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!file.commit()) {
        Fail(kDownloadFailed, "Error: cannot write " + SetupPath());
        return;
    }
    // The hash taken on the way settles a wrong file at once; the signature needs the whole file.
    TSealedCopy copy;
    const QString reason =
        !fSetupSha256.trimmed().isEmpty() && !signing::SameSha256(hash.HexDigest(), S(fSetupSha256))
            ? QString("the SHA-256 of the installer does not match")
            : SealSavedSetup(size, copy);
    if (!reason.isEmpty()) {
        QFile::remove(SetupPath());
        Fail(kCheckFailed, "Error: the installer failed its check: " + reason);
        return;
    }
    QFile::setPermissions(SetupPath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    fSetupSize = size;
    fSetupVerified = true;
}

QString TUpdater::SealSavedSetup(qint64 expectedSize, TSealedCopy& copy) const
{
    try {
        copy = TSealedCopy::FromFile(S(SetupPath()), static_cast<uint64_t>(expectedSize));
    } catch (const EUpdaterError& e) {
        return Q(e.what());
    }
    const auto size = static_cast<qint64>(copy.Bytes().size());
    if (size != expectedSize)
        return QString("the saved file has %1 bytes instead of %2").arg(size).arg(expectedSize);
    return Q(signing::CheckInstaller(copy.Bytes(), S(fSetupSha256), S(fSetupSignature), S(fPublicKey)));
}

bool TUpdater::StartUpgrade()
{
    Debug("StartUpgrade: " + SetupPath() + " /S");
    // The saved file may have been replaced since the download, and may be again at any moment: what
    // is checked and run is a sealed copy that nobody can change, never the file by its name.
    TSealedCopy setup;
    const QString reason =
        fSetupVerified ? SealSavedSetup(fSetupSize, setup) : QString("it was not downloaded and checked");
    if (!reason.isEmpty()) {
        fSetupVerified = false;
        Fail(kCheckFailed, "Error: the installer is not run: " + reason);
        return false;
    }
    if (fOnSetupChecked)
        fOnSetupChecked();
    const TRunOutcome run =
        RunAndWait(Q(setup.ExecPath()), {"/S"}, setup.IsElfProgram() ? -1 : setup.Descriptor());
    DebugOutput("EndUpgrade.");
    if (!run.started) {
        Fail(kRunFailed, "Error: the installer could not be started: " + run.error);
        return false;
    }
    if (run.crashed) {
        Fail(kRunFailed, "Error: the installer was ended by a signal");
        return false;
    }
    if (run.exitCode != 0) {
        Fail(kRunFailed, QString("Error: the installer ended with status %1").arg(run.exitCode));
        return false;
    }
    return true;
}
