// SPDX-License-Identifier: Apache-2.0
// Running the real fpdtool from the tests: its exit code and what it printed.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <string>

struct TRun
{
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

inline TRun Fpdtool(const QStringList& args)
{
    QProcess p;
    // The messages are compared in English, whatever the locale of the machine running the tests.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LANGUAGE", "en");
    env.insert("LC_ALL", "en_US.UTF-8");
    p.setProcessEnvironment(env);
    p.start(FPDTOOL_PATH, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}
