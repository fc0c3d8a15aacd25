// SPDX-License-Identifier: Apache-2.0
// The update engine against a real HTTP server on 127.0.0.1.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "fixture.h"
#include "platform/debug.h"
#include "updater/signing.h"
#include "updater/updater.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Bytes in one mebibyte. The configuration gives sizes in whole MiB, so MaxSetupSizeMB=1 means
// 1048576 bytes and the default 512 means 536870912.
constexpr qint64 kMiB = 1024 * 1024;

// Ends every line with a newline and concatenates them, so HasSubstr can search the whole captured
// log at once. An empty vector gives an empty string.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& line : lines)
        all += line + "\n";
    return all;
}

// Returns the whole content, or an empty array when the file cannot be opened. A missing file
// therefore never equals any non-empty expected content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One status report as the updater's status callback delivers it.
struct TStatus
{
    TUpdateStatus status;
    QString msg;
};

// An engine set up on the site, collecting what it reports.
struct TEngine
{
    // Init runs inside the constructor, so a bad configuration throws out of TEngine itself. The
    // Init tests below build a bare TUpdater instead, so they can catch that error. The timeout is
    // set before any transfer starts.
    explicit TEngine(TUpdateSite& site) : updater(site.Setup())
    {
        updater.Init(site.ConfigPath());
        updater.SetTimeout(2000);
        // Checks that each report comes from this engine's updater with a null user pointer, then
        // keeps every report in arrival order. Tests count these to require exactly one report on
        // a failure and none on a success.
        updater.SetOnStatusChanged([this](TUpdater* sender, TUpdateStatus s, const QString& msg, void* p) {
            EXPECT_EQ(sender, &updater);
            EXPECT_EQ(p, nullptr);
            reports.push_back({s, msg});
        });
    }
    TUpdater updater;
    std::vector<TStatus> reports;
};

// Each case rewrites the configuration and builds a fresh updater. Only "1" turns the prompt on,
// and " 1" does too, so leading space is ignored. "01", "yes" and "true" do not, and a null value
// drops the key, which also means no prompt. The other getters must keep the fixture's defaults
// whatever the prompt value is.
TEST(UpdaterInit, ReadsTheFirstSectionAndOnlyAnExactOneForThePrompt)
{
    TUpdateSite site;
    const struct
    {
        QString value;
        bool prompt;
    } cases[] = {{"1", true},  {"0", false},  {"yes", false},    {"true", false},
                 {" 1", true}, {"01", false}, {QString(), false}};
    for (const auto& c : cases) {
        site.WriteConfig({{"PromptBeforeDownload", c.value}});
        TUpdater updater(site.Setup());
        updater.Init(site.ConfigPath());
        EXPECT_EQ(updater.PromptBeforeDownload(), c.prompt) << c.value.toStdString();
        EXPECT_EQ(updater.AppName(), "Domiplan");
        EXPECT_EQ(updater.SaveSetupFile(), "setup.sh");
        EXPECT_EQ(updater.ProcessToCheck(), "Domiplan");
        EXPECT_NE(updater.HttpClient(), nullptr);
    }
}

TEST(UpdaterInit, BadConfigurationsEndWithAClearError)
{
    TUpdateSite site;
    // Returns the text of the EUpdaterError thrown by Init, or an empty string when Init succeeds.
    // A wrongly accepted configuration then fails the HasSubstr check instead of escaping the
    // test.
    auto initError = [&site] {
        TUpdater updater(site.Setup());
        try {
            updater.Init(site.ConfigPath());
        } catch (const EUpdaterError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // Each WriteConfig starts again from the defaults. The second call therefore restores
    // SaveSetupFile to setup.sh and tests SaveVersionFile alone. A parent reference, an absolute
    // path, a subfolder, ".." and an empty name must all be refused.
    for (const QString bad : {"../Domiplan", "/tmp/setup.sh", "sub/setup.sh", "..", ""}) {
        site.WriteConfig({{"SaveSetupFile", bad}});
        EXPECT_THAT(initError(), HasSubstr("is not a file name inside the updater's folder"))
            << bad.toStdString();
        site.WriteConfig({{"SaveVersionFile", bad}});
        EXPECT_THAT(initError(), HasSubstr("SaveVersionFile")) << bad.toStdString();
    }

    // A key with no section header above it. Init is expected to fail with "List index out of
    // bounds (0)" because it asks for the first section of an empty section list.
    QFile f(site.ConfigPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("AppName=Domiplan\n");
    f.close();
    EXPECT_EQ(initError(), "List index out of bounds (0)");

    // With no configuration file left, Init must report that it does not exist.
    QFile::remove(site.ConfigPath());
    EXPECT_THAT(initError(), HasSubstr("does not exist"));
}

TEST(UpdaterInit, SavedFilesMayNotOverwriteWhatTheUpdaterLivesBy)
{
    // The running test binary's own file name. The updater takes the application's file path as
    // itself, so a saved file of this name in the setup folder counts as overwriting the updater.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const struct
    {
        const char* name;
        std::map<QString, QString> keys;
        std::function<void(TUpdateSite&)> arrange;
        bool configElsewhere;
        const char* error; // nullptr: accepted
    } cases[] = {
        {"setup over the configuration",
         {{"SaveSetupFile", "Update.ini"}},
         {},
         false,
         "SaveSetupFile \"Update.ini\" would overwrite the configuration file"},
        {"version over the configuration",
         {{"SaveVersionFile", "Update.ini"}},
         {},
         false,
         "SaveVersionFile \"Update.ini\" would overwrite the configuration file"},
        {"setup over the updater",
         {{"SaveSetupFile", self}},
         {},
         false,
         "would overwrite the updater itself"},
        {"version over the updater",
         {{"SaveVersionFile", self}},
         {},
         false,
         "would overwrite the updater itself"},
        {"setup over the version file",
         {{"SaveSetupFile", "version.ini"}},
         {},
         false,
         "SaveSetupFile \"version.ini\" would overwrite the SaveVersionFile"},
        {"setup over a link to the configuration",
         {{"SaveSetupFile", "config-link"}},
         [](TUpdateSite& s) { QFile::link(s.ConfigPath(), s.Setup() + "config-link"); },
         false,
         "would overwrite the configuration file"},
        {"setup over a link to the updater",
         {{"SaveSetupFile", "updater-link"}},
         [](TUpdateSite& s) {
             // A link to the test binary, so the clash can only be found by resolving the link.
             QFile::link(QCoreApplication::applicationFilePath(), s.Setup() + "updater-link");
         },
         false,
         "would overwrite the updater itself"},
        {"setup over a link to the version file",
         {{"SaveSetupFile", "version-link"}},
         [](TUpdateSite& s) {
             // Creates version.ini first so that the link has a target to resolve to.
             QFile(s.Setup() + "version.ini").open(QIODevice::WriteOnly);
             QFile::link(s.Setup() + "version.ini", s.Setup() + "version-link");
         },
         false,
         "would overwrite the SaveVersionFile"},
        // Only the configuration actually read counts: one of the same name elsewhere is no clash.
        {"configuration read from elsewhere", {{"SaveSetupFile", "Update.ini"}}, {}, true, nullptr},
        {"names differing in case", {{"SaveSetupFile", "Version.ini"}}, {}, false, nullptr},
    };
    // A fresh site per case keeps one case's links and moved configuration out of the next case.
    for (const auto& c : cases) {
        TUpdateSite site;
        site.WriteConfig(c.keys);
        if (c.arrange)
            c.arrange(site);
        // Only used when configElsewhere is set. Moving Update.ini out leaves the setup folder
        // without it, so SaveSetupFile=Update.ini no longer names the file Init actually read.
        QTemporaryDir elsewhere;
        QString config = site.ConfigPath();
        if (c.configElsewhere) {
            config = elsewhere.filePath("Update.ini");
            ASSERT_TRUE(QFile::rename(site.ConfigPath(), config));
        }
        TUpdater updater(site.Setup());
        try {
            // A case with a null error must be accepted. Any other case must throw with text
            // containing its error.
            updater.Init(config);
            EXPECT_EQ(c.error, nullptr) << c.name << ": accepted";
        } catch (const EUpdaterError& e) {
            ASSERT_NE(c.error, nullptr) << c.name << ": " << e.what();
            EXPECT_THAT(e.what(), HasSubstr(c.error)) << c.name;
        }
    }
}

// Absent or empty values fall back to 512 MiB and 1800 s. Accepted values run from 1 to 4096 MiB
// and from 1 to 86400 s, inclusive. The time is kept in milliseconds, so "86400" becomes 86400000.
// Both limits must also reach the HTTP client. An 11-digit value must be refused rather than
// overflow into the range.
TEST(UpdaterInit, DownloadLimitsAreWholeNumbersInTheirRange)
{
    TUpdateSite site;
    const struct
    {
        QString size, time;
        qint64 bytes;
        int ms;
        const char* error;
    } cases[] = {
        {QString(), QString(), 512 * kMiB, 1800 * 1000, nullptr},
        {"", "", 512 * kMiB, 1800 * 1000, nullptr},
        {"1", "1", kMiB, 1000, nullptr},
        {"4096", "86400", 4096 * kMiB, 86400 * 1000, nullptr},
        {"0", QString(), 0, 0, "MaxSetupSizeMB \"0\" is not a whole number from 1 to 4096"},
        {"4097", QString(), 0, 0, "MaxSetupSizeMB"},
        {"-5", QString(), 0, 0, "MaxSetupSizeMB"},
        {"1.5", QString(), 0, 0, "MaxSetupSizeMB"},
        {"lots", QString(), 0, 0, "MaxSetupSizeMB"},
        {QString(), "0", 0, 0, "DownloadTimeLimit \"0\" is not a whole number from 1 to 86400"},
        {QString(), "86401", 0, 0, "DownloadTimeLimit"},
        {QString(), "99999999999", 0, 0, "DownloadTimeLimit"},
    };
    for (const auto& c : cases) {
        // A null QString drops the key and "" writes it with an empty value. Both must give the
        // defaults.
        site.WriteConfig({{"MaxSetupSizeMB", c.size}, {"DownloadTimeLimit", c.time}});
        TUpdater updater(site.Setup());
        const std::string row = c.size.toStdString() + "/" + c.time.toStdString();
        try {
            updater.Init(site.ConfigPath());
            // ASSERT rather than EXPECT, because the getters mean nothing for a row that should
            // have been refused.
            ASSERT_EQ(c.error, nullptr) << row << ": accepted";
            EXPECT_EQ(updater.MaxSetupSize(), c.bytes) << row;
            EXPECT_EQ(updater.DownloadTimeLimit(), c.ms) << row;
            EXPECT_EQ(updater.HttpClient()->MaxSize(), c.bytes) << row;
            EXPECT_EQ(updater.HttpClient()->Deadline(), c.ms) << row;
        } catch (const EUpdaterError& e) {
            ASSERT_NE(c.error, nullptr) << row << ": " << e.what();
            EXPECT_THAT(e.what(), HasSubstr(c.error)) << row;
        }
    }
}

TEST(CheckUpdate, ComparesTheAdvertisedVersionWithTheInstalledDesigner)
{
    TUpdateSite site;
    const struct
    {
        const char* advertised;
        bool update;
    } cases[] = {{"1.0.0.10", true}, {"1.0.1.0", true}, {"1.0.0.9", false},
                 {"1.0.0.8", false}, {"2.0.1", false},  {"", false}};
    for (const auto& c : cases) {
        // Each TEngine runs Init again and CheckUpdate fetches the newly published file from the
        // same server.
        site.PublishVersion(c.advertised, "Faster|");
        TEngine engine(site);
        EXPECT_EQ(engine.updater.CheckUpdate(), c.update) << c.advertised;
        EXPECT_EQ(engine.updater.CurrentVersion(), "1.0.0.9");
        EXPECT_EQ(engine.updater.LatestVersion(), c.advertised);
        EXPECT_EQ(engine.updater.Comments(), "Faster|");
    }
    // The version file is kept in the updater's folder.
    EXPECT_TRUE(QFileInfo::exists(site.Setup() + "version.ini"));
}

// Only the first section is read. [Release 7] has a Comment but no Version, so the latest version
// is empty and there is no update. The Version in the later [Update] section is never seen.
TEST(CheckUpdate, TakesTheFirstSectionOfTheVersionFile)
{
    TUpdateSite site;
    site.server.Set("/version.ini", {200, "[Release 7]\nComment=x\n[Update]\nVersion=9.0.0.0\n"});
    TEngine engine(site);
    EXPECT_FALSE(engine.updater.CheckUpdate());
    EXPECT_EQ(engine.updater.LatestVersion(), "");
    EXPECT_EQ(engine.updater.Comments(), "x");
}

// Any failure to fetch or save the version file must make CheckUpdate return false rather than
// throw. It must finish within 5 s and log the download-failure line. In "unwritable", a folder
// occupies version.ini's path. In the drip case, the one-second DownloadTimeLimit is what ends the
// slow transfer.
TEST(CheckUpdate, AnUnreachableVersionFileMeansNoUpdate)
{
    const struct
    {
        const char* name;
        std::function<void(TUpdateSite&)> arrange;
    } cases[] = {
        {"404",
         [](TUpdateSite& s) {
             s.server.Set("/version.ini", {404, "gone"});
         }},
        {"500",
         [](TUpdateSite& s) {
             s.server.Set("/version.ini", {500, "broken"});
         }},
        {"truncated",
         [](TUpdateSite& s) {
             s.server.Set("/version.ini", {200, "[U]\nVersion=1.0.0.10\n", TRoute::TMode::Truncated});
         }},
        {"silent",
         [](TUpdateSite& s) {
             s.server.Set("/version.ini", {200, "", TRoute::TMode::Silent});
         }},
        {"refused",
         [](TUpdateSite& s) {
             s.WriteConfig({{"VersionFileUrl",
                             QString("http://127.0.0.1:%1/version.ini").arg(TTestHttpServer::ClosedPort())}});
         }},
        {"not http",
         [](TUpdateSite& s) {
             // A non-HTTP scheme must be treated as a failed download, not read.
             s.WriteConfig({{"VersionFileUrl", "file:///etc/passwd"}});
         }},
        {"unwritable", [](TUpdateSite& s) { QDir().mkpath(s.Setup() + "version.ini/blocked"); }},
        {"a byte now and then",
         [](TUpdateSite& s) {
             s.server.Set("/version.ini", {200, "[U]\nVersion=1.0.0.10\n", TRoute::TMode::Drip});
             s.WriteConfig({{"DownloadTimeLimit", "1"}});
         }},
    };
    for (const auto& c : cases) {
        TUpdateSite site;
        c.arrange(site);
        TEngine engine(site);
        // Created after TEngine, so the capture holds only what CheckUpdate logs, not what Init
        // logs.
        TDebugCapture capture;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(engine.updater.CheckUpdate()) << c.name;
        EXPECT_LT(clock.elapsed(), 5000) << c.name;
        EXPECT_THAT(capture.Lines(), Contains("Error: Downlad version file failed!")) << c.name;
    }
}

// Unlike fetch failures, problems with the content fetched throw EUpdaterError. "setup/Update.ini"
// is found relative to the designer folder, as the default designerName is. It is a real file with
// no version block, while "Missing" does not exist at all.
TEST(CheckUpdate, ReadingErrorsEndTheUpdater)
{
    const struct
    {
        const char* name;
        QByteArray versionFile;
        QString fileToCheck;
        std::string error;
    } cases[] = {
        {"no section", "Version=1.0.0.10\n", {}, "List index out of bounds (0)"},
        {"not a number", "[U]\nVersion=1.0.x.10\n", {}, "''x'' is not a valid integer value"},
        {"no version block", "[U]\nVersion=1.0.0.10\n", "setup/Update.ini", "carries no version block"},
        {"no installed file", "[U]\nVersion=1.0.0.10\n", "Missing", "cannot be opened"},
    };
    for (const auto& c : cases) {
        TUpdateSite site;
        site.server.Set("/version.ini", {200, c.versionFile});
        if (!c.fileToCheck.isEmpty())
            site.WriteConfig({{"FileVersionToCheck", c.fileToCheck}});
        TEngine engine(site);
        try {
            engine.updater.CheckUpdate();
            // Reached only when CheckUpdate returned without throwing.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EUpdaterError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.error)) << c.name;
        }
    }
}

// The hooks are installed after CheckUpdate, so only the installer transfer is recorded. Repeated
// progress calls collapse into one "work" entry, and growing stays true only if progress never
// goes backwards. The test then expects no status reports, a single "Download from" log line,
// identical bytes on disk and the owner-execute bit set.
TEST(StartDownload, ReportsStartProgressAndEndOfTheInstallerTransfer)
{
    TUpdateSite site;
    TEngine engine(site);
    ASSERT_TRUE(engine.updater.CheckUpdate());
    std::vector<std::string> events;
    qint64 last = -1;
    bool growing = true;
    THttpClient* client = engine.updater.HttpClient();
    client->OnWorkBegin = [&](qint64 max) { events.push_back("begin " + std::to_string(max)); };
    client->OnWork = [&](qint64 n) {
        growing = growing && n >= last;
        last = n;
        // Relies on OnWorkBegin having pushed an entry first, so that back() has an element.
        if (events.back() != "work")
            events.push_back("work");
    };
    client->OnWorkEnd = [&] { events.push_back("end"); };
    TDebugCapture capture;
    engine.updater.StartDownload();
    EXPECT_THAT(events, ElementsAre("begin " + std::to_string(site.installer.size()), "work", "end"));
    EXPECT_TRUE(growing);
    EXPECT_EQ(last, site.installer.size());
    EXPECT_TRUE(engine.reports.empty());
    EXPECT_TRUE(engine.updater.SetupVerified());
    EXPECT_THAT(capture.Lines(), ElementsAre("Download from " + site.server.Url("/setup.sh").toStdString()));
    QFile saved(site.Setup() + "setup.sh");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), site.installer);
    EXPECT_TRUE(saved.permissions() & QFileDevice::ExeOwner);
}

// Every kind of failure must give exactly one usFailed report with the same message and exactly
// two log lines. The installer must not be marked verified, and a later StartUpgrade must run
// nothing.
TEST(StartDownload, AFailedTransferReportsThatTheInstallerCouldNotBeDownloaded)
{
    const struct
    {
        const char* name;
        std::function<void(TUpdateSite&)> arrange;
    } cases[] = {
        {"404",
         [](TUpdateSite& s) {
             s.server.Set("/setup.sh", {404, "gone"});
         }},
        {"500",
         [](TUpdateSite& s) {
             s.server.Set("/setup.sh", {500, "broken"});
         }},
        {"truncated",
         [](TUpdateSite& s) {
             s.server.Set("/setup.sh", {200, s.installer, TRoute::TMode::Truncated});
         }},
        {"silent",
         [](TUpdateSite& s) {
             s.server.Set("/setup.sh", {200, {}, TRoute::TMode::Silent});
         }},
        {"refused",
         [](TUpdateSite& s) {
             s.WriteConfig({{"SetupFileUrl",
                             QString("http://127.0.0.1:%1/setup.sh").arg(TTestHttpServer::ClosedPort())}});
         }},
        {"unwritable", [](TUpdateSite& s) { QDir().mkpath(s.Setup() + "setup.sh/blocked"); }},
        // Steady enough never to trip the idle timeout: only the time limit ends it.
        {"a byte now and then",
         [](TUpdateSite& s) {
             // Dripping keeps bytes flowing, so only DownloadTimeLimit=1 ends the transfer within
             // the 5 s bound.
             s.server.Set("/setup.sh", {200, "#!/bin/sh\nexit 0\n# padding\n", TRoute::TMode::Drip});
             s.WriteConfig({{"DownloadTimeLimit", "1"}});
         }},
    };
    for (const auto& c : cases) {
        TUpdateSite site;
        c.arrange(site);
        TEngine engine(site);
        TDebugCapture capture;
        QElapsedTimer clock;
        clock.start();
        engine.updater.StartDownload();
        EXPECT_LT(clock.elapsed(), 5000) << c.name;
        ASSERT_EQ(engine.reports.size(), 1u) << c.name;
        EXPECT_EQ(engine.reports[0].status, TUpdateStatus::usFailed);
        EXPECT_EQ(engine.reports[0].msg, "无法下载安装程序!");
        EXPECT_FALSE(engine.updater.SetupVerified());
        EXPECT_EQ(capture.Lines().size(), 2u) << c.name << ": the download line and the reason";
        engine.updater.StartUpgrade();
        EXPECT_TRUE(site.InstallerRuns().isEmpty()) << c.name;
    }
}

TEST(StartDownload, TheSizeLimitRefusesALargerInstallerAsItArrives)
{
    // MaxSetupSizeMB=1: exactly a mebibyte passes, one byte more does not; a huge body is refused
    // long before the server has sent it, announced or not.
    // An announced length is refused before any of the body is read.
    const char* announced = "announces 1048577 bytes, more than the limit of 1048576";
    // The refusal expected when no length is announced and the count of bytes received passes the
    // limit.
    const char* streamed = "is larger than 1048576 bytes";
    const struct
    {
        const char* name;
        TRoute route;
        const char* reason; // nullptr: accepted
    } cases[] = {
        {"exactly the limit", {200, {}, TRoute::TMode::Whole}, nullptr},
        {"one byte over, announced", {200, {}, TRoute::TMode::Generated, kMiB + 1}, announced},
        {"one byte over, unannounced", {200, {}, TRoute::TMode::Generated, kMiB + 1, false}, streamed},
        {"a thousand megabytes, announced",
         {200, {}, TRoute::TMode::Generated, 1000 * kMiB},
         "announces 1048576000 bytes"},
        {"a thousand megabytes, unannounced",
         {200, {}, TRoute::TMode::Generated, 1000 * kMiB, false},
         streamed},
    };
    for (const auto& c : cases) {
        TUpdateSite site;
        site.WriteConfig({{"MaxSetupSizeMB", "1"}});
        // Built to exactly 1048576 bytes: the 18-byte header ("#!/bin/sh\n" is 10, "exit 0\n" is
        // 7, "#" is 1) plus 1048558 'x'. SetInstaller signs these bytes, so the Whole route passes
        // its check.
        QByteArray exact = "#!/bin/sh\nexit 0\n#";
        exact += QByteArray(kMiB - exact.size(), 'x');
        site.SetInstaller(exact);
        TRoute route = c.route;
        // Only the Whole route serves the signed bytes. Generated routes make their own body of
        // the given length, which the size check refuses before any signature check.
        if (route.mode == TRoute::TMode::Whole)
            route.body = exact;
        site.server.Set("/setup.sh", route);
        TEngine engine(site);
        ASSERT_TRUE(engine.updater.CheckUpdate());
        TDebugCapture capture;
        engine.updater.StartDownload();
        EXPECT_EQ(engine.updater.SetupVerified(), c.reason == nullptr) << c.name;
        if (!c.reason) {
            EXPECT_TRUE(engine.reports.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(engine.reports.size(), 1u) << c.name;
        EXPECT_EQ(engine.reports[0].msg, "无法下载安装程序!") << c.name;
        EXPECT_THAT(Joined(capture.Lines()), HasSubstr(c.reason)) << c.name;
        // Neither the file nor a half-written one stays behind.
        EXPECT_EQ(QDir(site.Setup()).entryList(QDir::Files).join(' '), "Update.ini version.ini") << c.name;
        // Sent counts the bytes the server delivered. Under 32 MiB out of a 1000 MiB body shows
        // the transfer was cut off, not drained.
        EXPECT_LT(site.server.Sent("/setup.sh"), 32 * kMiB) << c.name << ": read to the end";
    }
}

// Each case breaks one link in the check: a wrong hash, a signature from another key, an empty
// signature or hash, or an empty or foreign public key. The version comparison does not depend on
// these, so CheckUpdate still finds the update. The download must then report the check failure
// and delete the file.
TEST(StartDownload, AnInstallerThatFailsItsCheckIsDeletedAndNeverRun)
{
    // A key unrelated to the site's secret key, used both to sign and to derive a mismatched
    // public key.
    const QString otherKey = QString::fromStdString(signing::GenerateSecretKey());
    const struct
    {
        const char* name;
        std::map<QString, QString> versionKeys;
        std::map<QString, QString> configKeys;
    } cases[] = {
        {"hash mismatch", {{"SHA256", QString(64, 'a')}}, {}},
        {"signature by another key",
         {{"Signature", QString::fromStdString(signing::Sign("#!/bin/sh\n", otherKey.toStdString()))}},
         {}},
        {"no signature", {{"Signature", QString()}}, {}},
        {"no hash", {{"SHA256", QString()}}, {}},
        {"no public key", {}, {{"PublicKey", QString()}}},
        {"another public key",
         {},
         {{"PublicKey", QString::fromStdString(signing::PublicKeyOf(otherKey.toStdString()))}}},
    };
    for (const auto& c : cases) {
        TUpdateSite site;
        site.PublishVersion("1.0.0.10", "Faster|", c.versionKeys);
        // An empty map just rewrites the default configuration.
        site.WriteConfig(c.configKeys);
        TEngine engine(site);
        ASSERT_TRUE(engine.updater.CheckUpdate()) << c.name << ": the version still tells";
        engine.updater.StartDownload();
        ASSERT_EQ(engine.reports.size(), 1u) << c.name;
        EXPECT_EQ(engine.reports[0].msg, "安装程序校验失败!");
        EXPECT_FALSE(engine.updater.SetupVerified());
        EXPECT_FALSE(QFileInfo::exists(site.Setup() + "setup.sh")) << c.name;
        engine.updater.StartUpgrade();
        EXPECT_TRUE(site.InstallerRuns().isEmpty()) << c.name;
    }
}

// A verified installer runs once with the single argument /S. The log holds the full command line
// and then "EndUpgrade.".
TEST(StartUpgrade, RunsTheCheckedInstallerOnceWithSlashS)
{
    TUpdateSite site;
    TEngine engine(site);
    ASSERT_TRUE(engine.updater.CheckUpdate());
    engine.updater.StartDownload();
    ASSERT_TRUE(engine.updater.SetupVerified());
    TDebugCapture capture;
    engine.updater.StartUpgrade();
    // The script appends "$@" to RunsPath, so one run with /S leaves exactly the line "/S".
    EXPECT_EQ(site.InstallerRuns(), QStringList{"/S"});
    EXPECT_THAT(capture.Lines(),
                ElementsAre("StartUpgrade: " + site.Setup().toStdString() + "setup.sh /S", "EndUpgrade."));
}

TEST(StartUpgrade, AnInstallerReplacedAfterItsCheckIsNotRun)
{
    TUpdateSite site;
    TEngine engine(site);
    ASSERT_TRUE(engine.updater.CheckUpdate());
    engine.updater.StartDownload();
    ASSERT_TRUE(engine.updater.SetupVerified());
    QFile f(site.Setup() + "setup.sh");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Swapping "echo" for "true" keeps the length unchanged, so only a check of the content can
    // catch the replacement.
    QByteArray swapped = site.installer;
    swapped.replace("echo", "true");
    f.write(swapped);
    f.close();
    // StartUpgrade checks the file again before running it. On a mismatch it returns false, clears
    // SetupVerified and reports the check failure once.
    EXPECT_FALSE(engine.updater.StartUpgrade());
    EXPECT_TRUE(site.InstallerRuns().isEmpty());
    EXPECT_FALSE(engine.updater.SetupVerified());
    ASSERT_EQ(engine.reports.size(), 1u);
    EXPECT_EQ(engine.reports[0].msg, "安装程序校验失败!");
}

// SetOnSetupChecked fires inside StartUpgrade, after the check and before the run. Swapping the
// file there must not change what runs: the run recorded must be the original script's "/S", not
// "REPLACED".
TEST(StartUpgrade, TheInstallerThatRunsIsTheOneThatWasChecked)
{
    // Swapped for an unsigned script between the last check and the start.
    const struct
    {
        const char* name;
        std::function<void(const QString& path, const QByteArray& bytes)> swap;
    } cases[] = {
        {"another file renamed over it",
         [](const QString& path, const QByteArray& bytes) {
             // Writes a separate file and renames it over the installer, which replaces the folder
             // entry. The other case rewrites the existing file's bytes in place. Both must be
             // defeated.
             QFile f(path + ".new");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(bytes);
             f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
             f.close();
             // ::rename is used because QFile::rename refuses to overwrite an existing file.
             ASSERT_EQ(
                 ::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()),
                 0);
         }},
        {"rewritten in place",
         [](const QString& path, const QByteArray& bytes) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(bytes);
         }},
    };
    for (const auto& c : cases) {
        TUpdateSite site;
        TEngine engine(site);
        ASSERT_TRUE(engine.updater.CheckUpdate());
        engine.updater.StartDownload();
        ASSERT_TRUE(engine.updater.SetupVerified());
        const QByteArray swapped = "#!/bin/sh\necho REPLACED >> '" + site.RunsPath().toUtf8() + "'\n";
        bool swappedIn = false;
        engine.updater.SetOnSetupChecked([&] {
            c.swap(site.Setup() + "setup.sh", swapped);
            // Confirms that the callback ran and that the swap took effect, so the check below
            // cannot pass vacuously.
            swappedIn = ReadAll(site.Setup() + "setup.sh") == swapped;
        });
        EXPECT_TRUE(engine.updater.StartUpgrade()) << c.name;
        EXPECT_TRUE(swappedIn) << c.name;
        EXPECT_EQ(site.InstallerRuns(), QStringList{"/S"}) << c.name;
    }
}

// Real binaries and scripts cover each outcome. Exit status 0 is a success with no reports. A
// non-zero status, death by a signal and failure to start (a missing interpreter or content that
// is not a program) each give one failure report. Each also logs its own reason.
TEST(StartUpgrade, AnInstallerThatDoesNotStartOrEndsInFailureIsReportedAsOne)
{
    auto fileBytes = [](const char* path) { return ReadAll(path); };
    const struct
    {
        const char* name;
        QByteArray installer;
        const char* reason; // nullptr: success
    } cases[] = {
        {"a script ending well", "#!/bin/sh\nexit 0\n", nullptr},
        {"a program ending well", fileBytes("/bin/true"), nullptr},
        {"a script ending with status 2", "#!/bin/sh\nexit 2\n", "the installer ended with status 2"},
        {"a program ending with status 1", fileBytes("/bin/false"), "the installer ended with status 1"},
        {"a script killed", "#!/bin/sh\nkill -KILL $$\n", "the installer was ended by a signal"},
        {"a missing interpreter", "#!/no/such/interpreter\n", "the installer could not be started"},
        {"not a program at all", "plain words\n", "the installer could not be started"},
    };
    for (const auto& c : cases) {
        // Guards the ReadAll cases: an unreadable /bin/true or /bin/false would give an empty
        // installer rather than an error.
        ASSERT_FALSE(c.installer.isEmpty()) << c.name;
        TUpdateSite site;
        site.SetInstaller(c.installer);
        TEngine engine(site);
        ASSERT_TRUE(engine.updater.CheckUpdate());
        engine.updater.StartDownload();
        ASSERT_TRUE(engine.updater.SetupVerified()) << c.name;
        TDebugCapture capture;
        EXPECT_EQ(engine.updater.StartUpgrade(), c.reason == nullptr) << c.name;
        if (!c.reason) {
            EXPECT_TRUE(engine.reports.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(engine.reports.size(), 1u) << c.name;
        EXPECT_EQ(engine.reports[0].status, TUpdateStatus::usFailed) << c.name;
        EXPECT_EQ(engine.reports[0].msg, "安装程序运行失败!") << c.name;
        EXPECT_THAT(Joined(capture.Lines()), HasSubstr(c.reason)) << c.name;
    }
}

// Credentials are put right after "//" in each address. The log must contain neither part of them
// nor any '@'. The password holds %40, the percent-encoding of '@', so a decoded copy would also
// be caught.
TEST(Credentials, AUserAndPasswordInAnAddressNeverReachTheLog)
{
    const struct
    {
        const char* name;
        std::function<void(TUpdateSite&, const QString& auth)> arrange;
    } cases[] = {
        {"installer downloaded",
         [](TUpdateSite& s, const QString& auth) {
             s.WriteConfig({{"SetupFileUrl", s.server.Url("/setup.sh").replace("//", "//" + auth)}});
         }},
        {"installer missing",
         [](TUpdateSite& s, const QString& auth) {
             s.server.Set("/setup.sh", {404, "gone"});
             s.WriteConfig({{"SetupFileUrl", s.server.Url("/setup.sh").replace("//", "//" + auth)}});
         }},
        {"installer address not http",
         [](TUpdateSite& s, const QString& auth) {
             s.WriteConfig({{"SetupFileUrl", "ftp://" + auth + "127.0.0.1/setup.sh"}});
         }},
        {"version file missing",
         [](TUpdateSite& s, const QString& auth) {
             s.server.Set("/version.ini", {404, "gone"});
             s.WriteConfig({{"VersionFileUrl", s.server.Url("/version.ini").replace("//", "//" + auth)}});
         }},
    };
    for (const auto& c : cases) {
        TUpdateSite site;
        // The same credentials are used in every case, ending with '@' so that they form user
        // information in the address.
        c.arrange(site, "alice:s3cr%40t@");
        TEngine engine(site);
        TDebugCapture capture;
        // StartDownload runs only when a check finds an update. In "version file missing" only the
        // version fetch can log anything.
        if (engine.updater.CheckUpdate())
            engine.updater.StartDownload();
        const std::string log = Joined(capture.Lines());
        EXPECT_THAT(log, Not(HasSubstr("alice"))) << c.name;
        EXPECT_THAT(log, Not(HasSubstr("s3cr"))) << c.name;
        EXPECT_THAT(log, Not(HasSubstr("@"))) << c.name;
        // On success, the logged address must be the server's plain address with the credentials
        // removed.
        if (c.name == std::string("installer downloaded")) {
            EXPECT_TRUE(engine.updater.SetupVerified());
            EXPECT_THAT(capture.Lines(),
                        Contains("Download from " + site.server.Url("/setup.sh").toStdString()));
        }
    }
}

// Under /bin/sh -c, the script's $0 is the output path and "$@" holds the remaining arguments.
// printf writes each argument on its own line. Passed through a shell, the ';' would run touch and
// create "pwned", and $(id) or the backticks would be expanded. A program that does not exist must
// make RunProgram return false.
TEST(RunProgram, PassesEachArgumentAsItIsWithoutAShell)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("args");
    const QString odd = "a b; touch " + dir.filePath("pwned") + " $(id) `x` \"q\"";
    EXPECT_TRUE(RunProgram("/bin/sh", {"-c", "printf '%s\\n' \"$@\" > \"$0\"", out, odd, "/S"}, true, true));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), odd + "\n/S\n");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("pwned")));
    EXPECT_FALSE(RunProgram(dir.filePath("no such program"), {}, true, true));
}

} // namespace
