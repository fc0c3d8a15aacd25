// SPDX-License-Identifier: Apache-2.0
// A throw-away installation for the updater tests: a designer folder holding a stand-in designer
// (version 1.0.0.9) and the setup folder with the updater's configuration, plus a loopback server
// publishing a version file and a signed installer script.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>

#include "testserver.h"

class TUpdateSite
{
public:
    TUpdateSite();

    // setup/Update.ini with the usual keys; an override replaces a value, a null QString drops the key.
    void WriteConfig(const std::map<QString, QString>& overrides = {});
    // Serves /version.ini advertising version, with the installer's SHA256 and Signature unless
    // extra overrides them (a null QString drops a key).
    void PublishVersion(const QString& version, const QString& comment = {},
                        const std::map<QString, QString>& extra = {});

    // Publishes bytes as the installer (served in pieces) under version 1.0.0.10, signed.
    void SetInstaller(const QByteArray& bytes);

    QString ConfigPath() const { return fSetup + "Update.ini"; }
    // The updater's folder, ending with '/'.
    const QString& Setup() const { return fSetup; }
    QString DesignerFolder() const { return fRoot.path() + "/"; }
    // Lines the installer script wrote, one per run: the arguments it was given.
    QStringList InstallerRuns() const;
    // Where installer scripts record their runs.
    QString RunsPath() const;

    TTestHttpServer server;
    // The stand-in designer's file name, unique so that no other program on the machine matches it.
    QString designerName;
    std::string secretKey;
    QString publicKey;
    QByteArray installer;

private:
    QTemporaryDir fRoot;
    QString fSetup;
};

// Processes events until cond holds or ms pass; answers cond.
bool WaitFor(const std::function<bool()>& cond, int ms = 10000);
