// SPDX-License-Identifier: Apache-2.0
#include "fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "updater/signing.h"

namespace {

// Throws when the file cannot be opened or the write is short, so a broken fixture stops the test
// rather than leaving a partial file behind.
void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Builds CRLF INI text. Base keys come in their given order, then override keys not among them in
// map order. An override replaces a value, and a null QString drops the key while an empty one
// writes "key=". For example, keys A=1, B=2 with overrides B=null, C=3 give "[S]", "A=1", "C=3".
QByteArray IniText(const QString& section, const std::vector<std::pair<QString, QString>>& keys,
                   const std::map<QString, QString>& overrides)
{
    QByteArray text = "[" + section.toUtf8() + "]\r\n";
    auto all = keys;
    for (const auto& [k, v] : overrides)
        if (std::none_of(all.begin(), all.end(), [&](const auto& kv) { return kv.first == k; }))
            all.emplace_back(k, v);
    // Taken by value so that v can be replaced by the override.
    for (auto [k, v] : all) {
        if (const auto it = overrides.find(k); it != overrides.end())
            v = it->second;
        if (!v.isNull())
            text += k.toUtf8() + "=" + v.toUtf8() + "\r\n";
    }
    return text;
}

} // namespace

TUpdateSite::TUpdateSite()
{
    if (!fRoot.isValid())
        throw std::runtime_error("no temporary folder");
    fSetup = fRoot.path() + "/setup/";
    QDir().mkpath(fSetup);
    // Derived from the unique temporary folder name, so that no other process shares it.
    designerName = "Planner-" + QFileInfo(fRoot.path()).fileName();
    QFile::copy(FAKE_DESIGNER_PATH, fRoot.path() + "/" + designerName);
    // The keys must exist before WriteConfig, which writes publicKey into the configuration.
    secretKey = signing::GenerateSecretKey();
    publicKey = QString::fromStdString(signing::PublicKeyOf(secretKey));
    // Records its arguments in the setup folder (it runs from a private copy, not from there); padded
    // so that the download takes several pieces.
    installer = "#!/bin/sh\necho \"$@\" >> '" + RunsPath().toUtf8() + "'\n";
    installer += "#" + QByteArray(200 * 1024, 'x') + "\n";
    // Written before the installer is published, since the configuration refers only to server
    // paths.
    WriteConfig();
    SetInstaller(installer);
}

void TUpdateSite::SetInstaller(const QByteArray& bytes)
{
    installer = bytes;
    // Served slowly in pieces. The version file is republished at once so that its hash and
    // signature cover these exact bytes.
    server.Set("/setup.sh", {200, installer, TRoute::TMode::Slow});
    PublishVersion("1.0.0.10", "Faster drawing|New door symbols|");
}

void TUpdateSite::WriteConfig(const std::map<QString, QString>& overrides)
{
    WriteFile(ConfigPath(), IniText("Update",
                                    {{"AppName", "Domiplan"},
                                     {"VersionFileUrl", server.Url("/version.ini")},
                                     {"SetupFileUrl", server.Url("/setup.sh")},
                                     {"PromptBeforeDownload", "0"},
                                     {"FileVersionToCheck", designerName},
                                     {"ProcessToCheck", "Domiplan"},
                                     {"SaveVersionFile", "version.ini"},
                                     {"SaveSetupFile", "setup.sh"},
                                     {"PublicKey", publicKey}},
                                    overrides));
}

void TUpdateSite::PublishVersion(const QString& version, const QString& comment,
                                 const std::map<QString, QString>& extra)
{
    // Hashes and signs the current installer, so it must be called after any change to installer.
    // SetInstaller calls it itself.
    const std::string_view bytes(installer.constData(), static_cast<size_t>(installer.size()));
    std::map<QString, QString> keys = {{"Version", version}, {"Comment", comment}};
    // std::map::insert keeps existing keys, so extra cannot replace Version or Comment. Its other
    // keys override SHA256 and Signature in IniText.
    keys.insert(extra.begin(), extra.end());
    server.Set("/version.ini",
               {200,
                IniText("Update",
                        {{"SHA256", QString::fromStdString(signing::Sha256Hex(bytes))},
                         {"Signature", QString::fromStdString(signing::Sign(bytes, secretKey))}},
                        keys),
                TRoute::TMode::Whole});
}

QString TUpdateSite::RunsPath() const
{
    return fSetup + "installer-runs.txt";
}

// An absent file means the installer never ran, giving an empty list.
QStringList TUpdateSite::InstallerRuns() const
{
    QFile f(RunsPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Polls with event processing, so objects living on this thread, such as a server, can make
// progress. It returns true at once when cond already holds and false once ms have passed.
bool WaitFor(const std::function<bool()>& cond, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
