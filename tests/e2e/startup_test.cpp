// SPDX-License-Identifier: Apache-2.0
// Start-up of the real Domiplan under the offscreen platform, from a program folder laid out as
// installed (with a space and Chinese in its path, as users' folders have): the updater beside it is
// copied into setup/ and started from there with its configuration as one argument, never waited
// for; the plan named on the command line is the one the window loads.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <unistd.h>

#include <map>
#include <system_error>

#include "support.h"

using namespace e2e;

namespace {

constexpr std::string_view kUpdateIni = "[Update]\n"
                                        "AppName=Domiplan\n"
                                        "VersionFileUrl=http://127.0.0.1:9/domiplan/version.ini\n"
                                        "SetupFileUrl=http://127.0.0.1:9/domiplan/Domiplan-setup.run\n"
                                        "PromptBeforeDownload=1\n"
                                        "; shipped with this build of the program\n";

// What the stand-in updater wrote about its start: each key with its values in order.
using TRecord = std::map<std::string, std::vector<std::string>>;

TRecord ReadRecord(const fs::path& path)
{
    TRecord record;
    const std::string text = Slurp(path);
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            record[line.substr(0, eq)].push_back(line.substr(eq + 1));
        start = end + 1;
    }
    return record;
}

// Running and not merely waiting to be reaped.
bool Alive(long pid)
{
    const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        // The program finds its folder through the resolved path of its executable.
        fRoot = fs::canonical(fTemp.path().toStdString());
        fProgram = fRoot / "Domiplan 程序";
        fHome = fRoot / "home";
        fRecord = fRoot / "novelta.record";
        fHold = fRoot / "novelta.hold";
        MakeProgramFolder(fProgram, kUpdateIni);
        fEnv = ProgramEnvironment(fHome);
        fEnv.insert("QT_QPA_PLATFORM", "offscreen");
        fEnv.insert("DOMIPLAN_E2E_NOVELTA_RECORD", Q(fRecord));
        fEnv.insert("DOMIPLAN_E2E_NOVELTA_HOLD", Q(fHold));
    }

    void TearDown() override
    {
        // Lets a held updater go, and the temporary folder be removed.
        std::error_code ignored;
        fs::remove(fHold, ignored);
        fs::permissions(fProgram, fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    std::unique_ptr<TChild> StartDomiplan(const QStringList& args = {})
    {
        return std::make_unique<TChild>("Domiplan", Q(fProgram / "Domiplan"), args, fEnv, fRoot);
    }

    // The updater's record once it has started; empty when it did not start in time.
    TRecord WaitForUpdater()
    {
        if (!WaitUntil([&] { return fs::exists(fRecord); }, kStepTimeout))
            return {};
        return ReadRecord(fRecord);
    }

    QTemporaryDir fTemp;
    fs::path fRoot, fProgram, fHome, fRecord, fHold;
    QProcessEnvironment fEnv;
};

TEST_F(Startup, RefreshesTheUpdaterInSetupAndStartsItWithItsConfigurationAsOneArgumentWithoutWaiting)
{
    // Left over from an older version of the program: both copies must be replaced.
    const fs::path setup = fProgram / "setup";
    fs::create_directories(setup);
    WriteFile(setup / "Update.ini", "[Update]\nAppName=Domiplan\nVersionFileUrl=http://old.example/v.ini\n");
    WriteFile(setup / "Novelta", "#!/bin/sh\necho stale > \"$DOMIPLAN_E2E_NOVELTA_RECORD\"\n");
    fs::permissions(setup / "Novelta", fs::perms::owner_all, fs::perm_options::add);
    WriteFile(fHold, "");

    auto domiplan = StartDomiplan();
    ASSERT_TRUE(domiplan->Started()) << domiplan->StartError();
    // The updater holds on, so the window shows only if it was not waited for.
    ASSERT_TRUE(domiplan->WaitForErrLine("Domiplan: FormShow: FileToLoad=", kStartTimeout))
        << "the window did not show while the updater was running";
    const TRecord record = WaitForUpdater();
    ASSERT_FALSE(record.empty()) << "setup/Novelta was not started";

    const std::string novelta = (setup / "Novelta").string();
    const std::string config = (setup / "Update.ini").string();
    ASSERT_EQ(record.count("exe"), 1u) << "a stale setup/Novelta ran:\n" << Slurp(fRecord);
    EXPECT_EQ(record.at("exe").front(), novelta);
    EXPECT_EQ(record.at("argc"), std::vector<std::string>{"1"});
    EXPECT_EQ(record.count("arg") ? record.at("arg") : std::vector<std::string>{},
              std::vector<std::string>{config});
    EXPECT_EQ(Slurp(config), kUpdateIni) << "setup/Update.ini is not the program's";
    ASSERT_EQ(record.count("pid"), 1u);
    EXPECT_TRUE(Alive(std::stol(record.at("pid").front())))
        << "the updater ended before its hold was released";

    const std::string err = domiplan->Err();
    EXPECT_TRUE(HasLine(err, "Domiplan: LoadFile: ")) << err;
    EXPECT_TRUE(HasLine(err, "Domiplan: ShellExecute: cmd=" + novelta + " params=" + config)) << err;
    EXPECT_TRUE(domiplan->Running()) << "the window has no scripted end; it must still be open";
}

TEST_F(Startup, LoadsThePlanNamedOnTheCommandLine)
{
    const fs::path plan = fRoot / "我的 户型" / "two rooms.fpd";
    fs::create_directories(plan.parent_path());
    fs::copy_file(fs::path(DOMIPLAN_DATA_DIR) / "worked_example" / "input.fpd", plan);

    auto domiplan = StartDomiplan({Q(plan)});
    ASSERT_TRUE(domiplan->Started()) << domiplan->StartError();
    EXPECT_TRUE(domiplan->WaitForErrLine("Domiplan: FormShow: FileToLoad=" + plan.string(), kStartTimeout))
        << domiplan->Err();
    EXPECT_TRUE(HasLine(domiplan->Err(), "Domiplan: LoadFile: " + plan.string())) << domiplan->Err();
    // The updater starts as it does without a plan.
    const TRecord record = WaitForUpdater();
    ASSERT_EQ(record.count("arg"), 1u);
    EXPECT_EQ(record.at("arg").front(), (fProgram / "setup" / "Update.ini").string());
}

TEST_F(Startup, WithoutAWritableProgramFolderTheUpdaterRunsFromTheUserDataFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder, so an installed program's folder cannot be imitated";
    fs::permissions(fProgram, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    auto domiplan = StartDomiplan();
    ASSERT_TRUE(domiplan->Started()) << domiplan->StartError();
    ASSERT_TRUE(domiplan->WaitForErrLine("Domiplan: FormShow: FileToLoad=", kStartTimeout))
        << domiplan->Err();
    const TRecord record = WaitForUpdater();

    ASSERT_EQ(record.count("exe"), 1u) << "the updater was not started";
    const fs::path novelta = record.at("exe").front();
    const fs::path config = novelta.parent_path() / "Update.ini";
    const std::string dataHome = (fHome / ".local/share").string() + "/";
    EXPECT_EQ(novelta.string().rfind(dataHome, 0), 0u) << novelta << " is not in the user's data folder";
    EXPECT_EQ(novelta.parent_path().filename(), "setup");
    EXPECT_EQ(record.at("argc"), std::vector<std::string>{"1"});
    EXPECT_EQ(record.count("arg") ? record.at("arg") : std::vector<std::string>{},
              std::vector<std::string>{config.string()});
    EXPECT_EQ(Slurp(config), kUpdateIni);
    EXPECT_FALSE(fs::exists(fProgram / "setup"));
    // The updater finds the installed program's version in the parent of its folder.
    EXPECT_EQ(fs::read_symlink(novelta.parent_path().parent_path() / "Domiplan"), fProgram / "Domiplan");
    EXPECT_TRUE(HasLine(domiplan->Err(),
                        "Domiplan: ShellExecute: cmd=" + novelta.string() + " params=" + config.string()))
        << domiplan->Err();
}

} // namespace
