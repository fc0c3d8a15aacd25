// SPDX-License-Identifier: Apache-2.0
// The update engine: reads the updater's configuration, fetches the version file, compares the
// advertised version with the installed designer's, downloads the installer, checks its signature
// and runs it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "updater/httpclient.h"

enum class TUpdateStatus { usStarted, usDownloading, usUpdating, usCompleted, usFailed };

class TUpdater;
class TSealedCopy;
using TUpdaterEvent =
    std::function<void(TUpdater* sender, TUpdateStatus result, const QString& msg, void* p)>;

// The question shown before downloading, with CR LF line breaks.
QString UpgradeMessage(const QString& currentVersion, const QString& latestVersion, const QString& comments);

// Starts program with args, never through a shell. Hidden has no meaning for a Linux process and
// is accepted for the callers' sake. With wait, returns when the program has ended, processing the
// thread's events meanwhile. False when it could not be started.
bool RunProgram(const QString& program, const QStringList& args, bool hidden, bool wait);

// How a program run to its end went.
struct TRunOutcome
{
    bool started = false;
    bool crashed = false; // ended by a signal
    int exitCode = -1;
    QString error; // why it did not start
};

// Runs program with args, never through a shell, and waits for its end while the thread's events
// keep flowing. keepOpen, when not -1, is a close-on-exec descriptor the program inherits all the
// same (a script run as /proc/self/fd/N needs it after the exec). A quitting application does not cut
// the wait short: ending early would kill the program.
TRunOutcome RunAndWait(const QString& program, const QStringList& args, int keepOpen = -1);

class TUpdater
{
public:
    static constexpr const char* kDownloadFailed = QT_TRANSLATE_NOOP("TUpdater", "无法下载安装程序!");
    static constexpr const char* kCheckFailed = QT_TRANSLATE_NOOP("TUpdater", "安装程序校验失败!");
    static constexpr const char* kRunFailed = QT_TRANSLATE_NOOP("TUpdater", "安装程序运行失败!");

    // The installer download's limits when the configuration names none (MaxSetupSizeMB,
    // DownloadTimeLimit): well above any installer of ours, yet a hostile or broken server can neither
    // fill the disk nor hold the updater for ever.
    static constexpr int kDefaultMaxSetupSizeMB = 512;
    static constexpr int kDefaultDownloadTimeLimit = 1800; // seconds

    // programFolder is where files are saved and the installed program is looked for in its parent;
    // empty means the folder of the running program.
    explicit TUpdater(QString programFolder = {});
    ~TUpdater();

    // Reads the first section of the configuration file. EUpdaterError when the file cannot be read,
    // EListError when it has no section, EUpdaterError when a saved file name would leave the
    // updater's folder or overwrite the configuration, the updater or the other saved file, and when
    // a limit is not a whole number in its range.
    void Init(const QString& configFile);
    // Fetches the version file and reads the installed version: true when an update is available.
    // False when the version file cannot be fetched or saved. Raises on a version file without a
    // section, a version part that is not a number, an installed file without a version block.
    bool CheckUpdate();
    QString GetUpgradeMessage() const;
    // Downloads, saves and checks the installer, streaming it to disk under MaxSetupSize and
    // DownloadTimeLimit. Reports failures through OnStatusChanged only.
    void StartDownload();
    // Checks a sealed private copy of the saved installer and runs that very copy with "/S", waiting
    // for it with the thread's events flowing. True when it ran and exited with status 0; otherwise
    // false, reported through OnStatusChanged (kCheckFailed when it has not passed its checks or no
    // longer does, and is not run; kRunFailed when it did not start or ended in failure).
    bool StartUpgrade();

    const QString& AppName() const { return fAppName; }
    const QString& VersionFileUrl() const { return fVersionFileUrl; }
    const QString& SetupFileUrl() const { return fSetupFileUrl; }
    const QString& SaveVersionFile() const { return fSaveVersionFile; }
    const QString& SaveSetupFile() const { return fSaveSetupFile; }
    const QString& FileVersionToCheck() const { return fFileVersionToCheck; }
    const QString& ProcessToCheck() const { return fProcessToCheck; }
    const QString& PublicKey() const { return fPublicKey; }
    const QString& LatestVersion() const { return fLatestVersion; }
    const QString& CurrentVersion() const { return fCurrentVersion; }
    const QString& Comments() const { return fComments; }
    // The folder the updater works in, ending with '/'.
    const QString& Folder() const { return fFolder; }
    // Whether the downloaded installer has passed its size, hash and signature checks.
    bool SetupVerified() const { return fSetupVerified; }
    // Largest installer accepted, in bytes.
    qint64 MaxSetupSize() const { return fMaxSetupSize; }
    // Milliseconds a whole transfer may take (the version file's at most a minute).
    int DownloadTimeLimit() const { return fDownloadTimeLimit; }

    bool PromptBeforeDownload() const { return fPromptBeforeDownload; }
    void SetPromptBeforeDownload(bool value) { fPromptBeforeDownload = value; }
    const TUpdaterEvent& OnStatusChanged() const { return fOnStatusChanged; }
    void SetOnStatusChanged(TUpdaterEvent handler) { fOnStatusChanged = std::move(handler); }
    // Called by StartUpgrade between the last check of the installer and its start: the moment a
    // swap of the saved file would matter. For tests.
    void SetOnSetupChecked(std::function<void()> handler) { fOnSetupChecked = std::move(handler); }

    // The client of the installer download, created by Init; its notifications are the window's.
    THttpClient* HttpClient() const { return fHttpClient.get(); }
    // Milliseconds without data after which a transfer gives up (both downloads).
    void SetTimeout(int ms);

private:
    void CheckSavedNames(const QString& configFile) const;
    bool DownloadVersionFile();
    // Makes copy a sealed copy of the saved installer; empty when that copy has expectedSize bytes and
    // passes the hash and signature checks, else the reason.
    QString SealSavedSetup(qint64 expectedSize, TSealedCopy& copy) const;
    void Fail(const QString& msg, const QString& debugLine);
    QString SetupPath() const { return fFolder + fSaveSetupFile; }

    QString fFolder;
    QString fAppName, fVersionFileUrl, fSetupFileUrl, fSaveVersionFile, fSaveSetupFile, fFileVersionToCheck,
        fProcessToCheck, fPublicKey;
    QString fLatestVersion, fCurrentVersion, fComments, fSetupSha256, fSetupSignature;
    bool fPromptBeforeDownload = false;
    bool fSetupVerified = false;
    qint64 fSetupSize = 0;
    int fTimeout = 30000;
    qint64 fMaxSetupSize = qint64(kDefaultMaxSetupSizeMB) * 1024 * 1024;
    int fDownloadTimeLimit = kDefaultDownloadTimeLimit * 1000;
    TUpdaterEvent fOnStatusChanged;
    std::function<void()> fOnSetupChecked;
    std::unique_ptr<THttpClient> fHttpClient;
};
