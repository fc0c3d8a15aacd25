// SPDX-License-Identifier: Apache-2.0
// Runs the real fpdtool over the golden folders of tests/data, one named case per folder: each folder
// holds an input document and what the tool must make of it (expected.json for dump,
// expected_error.txt for a document that must fail, "{input}" standing for its path, expected.fpd
// for a re-save or merge with add.fpd, expected_export_error.txt for a plan that loads but is too
// big to export, expected_areas.json for the rooms and areas of a plan).
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fpdtool/fpdtoolrun.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path Data(const std::string& c, const std::string& file = "input.fpd")
{
    return fs::path(DOMIPLAN_DATA_DIR) / c / file;
}

QString Q(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

bool Has(const fs::path& folder, const char* file)
{
    return fs::exists(folder / file);
}

// The folders of tests/data of one kind, found when the program starts, in name order.
std::vector<std::string> Folders(bool (*kind)(const fs::path&))
{
    std::vector<std::string> folders;
    for (const auto& e : fs::directory_iterator(DOMIPLAN_DATA_DIR))
        if (e.is_directory() && kind(e.path()))
            folders.push_back(e.path().filename().string());
    std::sort(folders.begin(), folders.end());
    return folders;
}

bool Dumped(const fs::path& f)
{
    return Has(f, "expected.json");
}

bool Failing(const fs::path& f)
{
    return Has(f, "expected_error.txt");
}

// A valid document this writer wrote saves back as it is; fuzzer findings are valid but not in
// the writer's own form, so they only promise what their other files say.
bool OwnForm(const fs::path& f)
{
    return Dumped(f) && !Has(f, "expected.fpd") && !f.filename().string().starts_with("fuzz_");
}

bool Resaved(const fs::path& f)
{
    return Has(f, "expected.fpd");
}

// A plan that loads but whose picture would be beyond the export budget.
bool ExportRefused(const fs::path& f)
{
    return Has(f, "expected_export_error.txt");
}

// A plan whose rooms and areas `fpdtool areas` must print.
bool Measured(const fs::path& f)
{
    return Has(f, "expected_areas.json");
}

// The folder's name as the case name, so that a failure names its fixture.
std::string FolderName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    for (char& ch : name)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
            ch = '_';
    return name;
}

class FpdtoolGoldenDump : public ::testing::TestWithParam<std::string>
{
};
class FpdtoolGoldenError : public ::testing::TestWithParam<std::string>
{
};
class FpdtoolGoldenOwnForm : public ::testing::TestWithParam<std::string>
{
};
class FpdtoolGoldenResave : public ::testing::TestWithParam<std::string>
{
};
class FpdtoolGoldenExportRefused : public ::testing::TestWithParam<std::string>
{
};
class FpdtoolGoldenAreas : public ::testing::TestWithParam<std::string>
{
};

} // namespace

TEST_P(FpdtoolGoldenDump, MatchesExpectedJson)
{
    const std::string& c = GetParam();
    const TRun check = Fpdtool({"check", Q(Data(c))});
    EXPECT_EQ(check.ExitCode, 0) << check.Err;
    const TRun dump = Fpdtool({"dump", Q(Data(c))});
    EXPECT_EQ(dump.ExitCode, 0) << dump.Err;
    EXPECT_EQ(dump.Out, Slurp(Data(c, "expected.json")));
}

TEST_P(FpdtoolGoldenError, FailsWithItsMessage)
{
    const std::string& c = GetParam();
    const TRun r = Fpdtool({"check", Q(Data(c))});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "");
    // "{input}" stands for the document's path in a message that names it.
    std::string expected = Slurp(Data(c, "expected_error.txt"));
    if (const size_t at = expected.find("{input}"); at != std::string::npos)
        expected.replace(at, 7, Data(c).string());
    EXPECT_EQ(r.Err, expected);
}

TEST_P(FpdtoolGoldenOwnForm, ResaveIsByteExact)
{
    const std::string& c = GetParam();
    QTemporaryDir tmp;
    const fs::path out = fs::path(tmp.path().toStdString()) / "out.fpd";
    const TRun r = Fpdtool({"resave", Q(Data(c)), Q(out)});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Slurp(out), Slurp(Data(c)));
}

TEST_P(FpdtoolGoldenResave, GivesTheExpectedFile)
{
    const std::string& c = GetParam();
    QTemporaryDir tmp;
    const fs::path out = fs::path(tmp.path().toStdString()) / "out.fpd";
    const bool merge = fs::exists(Data(c, "add.fpd"));
    const TRun r = merge
                       ? Fpdtool({"merge", Q(Data(c)), Q(Data(c, "add.fpd")), Q(out), "--offset", "-500,20"})
                       : Fpdtool({"resave", Q(Data(c)), Q(out)});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Slurp(out), Slurp(Data(c, "expected.fpd")));
}

TEST_P(FpdtoolGoldenExportRefused, ExitsWithOneAndWritesNothing)
{
    const std::string& c = GetParam();
    const TRun check = Fpdtool({"check", Q(Data(c))});
    EXPECT_EQ(check.ExitCode, 0) << check.Err;
    QTemporaryDir tmp;
    for (const char* name : {"plan.bmp", "plan.jpg"}) {
        SCOPED_TRACE(name);
        const fs::path out = fs::path(tmp.path().toStdString()) / name;
        const TRun r = Fpdtool({"export", Q(Data(c)), Q(out)});
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, Slurp(Data(c, "expected_export_error.txt")));
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_P(FpdtoolGoldenAreas, PrintsTheRoomsAndTotals)
{
    const std::string c = GetParam();
    const TRun areas = Fpdtool({"areas", Q(Data(c))});
    EXPECT_EQ(areas.ExitCode, 0) << areas.Err;
    EXPECT_EQ(areas.Out, Slurp(Data(c, "expected_areas.json")));
}

INSTANTIATE_TEST_SUITE_P(Data, FpdtoolGoldenDump, ::testing::ValuesIn(Folders(Dumped)), FolderName);
INSTANTIATE_TEST_SUITE_P(Data, FpdtoolGoldenError, ::testing::ValuesIn(Folders(Failing)), FolderName);
INSTANTIATE_TEST_SUITE_P(Data, FpdtoolGoldenOwnForm, ::testing::ValuesIn(Folders(OwnForm)), FolderName);
INSTANTIATE_TEST_SUITE_P(Data, FpdtoolGoldenResave, ::testing::ValuesIn(Folders(Resaved)), FolderName);
INSTANTIATE_TEST_SUITE_P(Data, FpdtoolGoldenExportRefused, ::testing::ValuesIn(Folders(ExportRefused)),
                         FolderName);
INSTANTIATE_TEST_SUITE_P(Data, FpdtoolGoldenAreas, ::testing::ValuesIn(Folders(Measured)), FolderName);

// A folder list that lost the documented failures would leave the error cases above quietly few.
TEST(FpdtoolGolden, TheBadDocumentsAreFound)
{
    ASSERT_GE(Folders(Failing).size(), 19u);
}

TEST(FpdtoolCommandLine, UsageErrorsExitWithTwo)
{
    const QStringList bad[] = {
        {},
        {"frobnicate", "x"},
        {"check"},
        {"check", "a", "b"},
        {"resave", "a"},
        {"merge", "a", "b"},
        {"merge", "a", "b", "c", "--offset", "12"},
        {"merge", "a", "b", "c", "--offset", "x,3"},
        {"dump", "a", "--offset", "1,2"},
        {"areas"},
        {"areas", "a", "b"},
        {"export", "a", "b.png"},
        {"--bogus", "check", "a"},
        {"thumbnail", "a", "b.png"},
        {"thumbnail", "a", "b.png", "0"},
        {"thumbnail", "a", "b.png", "1025"},
        {"thumbnail", "a", "b.png", "big"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TRun r = Fpdtool(args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_NE(r.Err.find("Usage: fpdtool"), std::string::npos);
    }
    const TRun help = Fpdtool({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Out.find("merge BASE ADD OUT"), std::string::npos);
}

TEST(FpdtoolCommandLine, FileErrorsNameTheFileAndKeepTheOldDocument)
{
    QTemporaryDir tmp;
    const fs::path dir(tmp.path().toStdString());
    const TRun missing = Fpdtool({"check", Q(dir / "nope.fpd")});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Err.find("nope.fpd"), std::string::npos);

    // The target is a folder: the save fails, names it, and what stood there is still there.
    fs::create_directory(dir / "taken.fpd");
    std::ofstream(dir / "taken.fpd" / "keep") << "x";
    const TRun r = Fpdtool({"resave", Q(Data("worked_example")), Q(dir / "taken.fpd")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("taken.fpd"), std::string::npos);
    EXPECT_EQ(Slurp(dir / "taken.fpd" / "keep"), "x");
    // No temporary file is left behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0);
}

TEST(FpdtoolCommandLine, CustomDataSurvivesAResave)
{
    // Bytes the designer's application data holds; the tool does not understand them but keeps them.
    QTemporaryDir tmp;
    const fs::path out = fs::path(tmp.path().toStdString()) / "out.fpd";
    const TRun r = Fpdtool({"resave", Q(Data("custom_data")), Q(out)});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Slurp(out), Slurp(Data("custom_data")));
}

TEST(FpdtoolCommandLine, ExportWritesTheWholePlanAsAPicture)
{
    QTemporaryDir tmp;
    const fs::path dir(tmp.path().toStdString());
    const struct
    {
        std::string File;
        std::string Magic;
    } cases[] = {{"plan.bmp", "BM"}, {"plan.jpg", "\xFF\xD8"}, {"plan.JPEG", "\xFF\xD8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const TRun r = Fpdtool({"export", Q(Data("every_property")), Q(dir / c.File)});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(Slurp(dir / c.File).substr(0, 2), c.Magic);
    }
    EXPECT_EQ(Fpdtool({"export", Q(Data("err_bitmap")), Q(dir / "bad.bmp")}).ExitCode, 1);
    EXPECT_FALSE(fs::exists(dir / "bad.bmp"));
}

// --- Thumbnails, as the desktop's thumbnailer asks for them ---------------------------------------

TEST(FpdtoolThumbnail, DrawsThePlanFittedIntoTheSizeAsked)
{
    QTemporaryDir tmp;
    const fs::path dir(tmp.path().toStdString());
    for (const int size : {128, 256, 7}) {
        SCOPED_TRACE(size);
        const fs::path out = dir / ("plan" + std::to_string(size) + ".png");
        const TRun r = Fpdtool({"thumbnail", Q(Data("worked_example")), Q(out), QString::number(size)});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        const QImage image(Q(out));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(std::max(image.width(), image.height()), size);
        EXPECT_GE(std::min(image.width(), image.height()), 1);
        if (size < 128)
            continue;
        // The plan is drawn, not only the white ground.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(dark, 20);
    }
}

TEST(FpdtoolThumbnail, BadAndHostileDocumentsFailAndLeaveNoFile)
{
    QTemporaryDir tmp;
    const fs::path dir(tmp.path().toStdString());
    for (const std::string& c : Folders(Failing)) {
        SCOPED_TRACE(c);
        const fs::path out = dir / (c + ".png");
        const TRun r = Fpdtool({"thumbnail", Q(Data(c)), Q(out), "256"});
        EXPECT_EQ(r.ExitCode, 1) << r.Err;
        EXPECT_FALSE(r.Err.empty());
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(FpdtoolThumbnail, WhatIsNotAPlainFileOfPlanSizeIsNotRead)
{
    QTemporaryDir tmp;
    const fs::path dir(tmp.path().toStdString());
    // A pipe would block the read for ever; a folder and a missing file are no plans either.
    ASSERT_EQ(::mkfifo((dir / "pipe.fpd").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.fpd");
    // Larger than any plan: refused before a byte of it is read.
    {
        std::ofstream big(dir / "big.fpd", std::ios::binary);
        big << "0.GS";
        big.seekp((std::streamoff{64} << 20) + 1);
        big << 'x';
    }
    for (const char* name : {"pipe.fpd", "folder.fpd", "missing.fpd", "big.fpd"}) {
        SCOPED_TRACE(name);
        const TRun r = Fpdtool({"thumbnail", Q(dir / name), Q(dir / "out.png"), "128"});
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_NE(r.Err.find(name), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(dir / "out.png"));
    }
}
