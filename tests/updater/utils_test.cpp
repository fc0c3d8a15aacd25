// SPDX-License-Identifier: Apache-2.0
// The plain helpers: splitting, version texts, INI reading, the version block, names, processes and
// installer signatures.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "updater/inifile.h"
#include "updater/sealedcopy.h"
#include "updater/signing.h"
#include "updater/updater.h"
#include "updater/utils.h"

namespace {

using Pieces = std::vector<std::string>;

TEST(SplitText, KeepsTheLastPieceAndDropsOneCharacterPerOccurrence)
{
    const struct
    {
        const char* text;
        const char* sep;
        Pieces want;
    } cases[] = {
        {"", "|", {}},
        {"A", "|", {"A"}},
        {"A|B|", "|", {"A", "B", ""}},
        {"|", "|", {"", ""}},
        {"A||B", "|", {"A", "", "B"}},
        {"1.0.2.15", ".", {"1", "0", "2", "15"}},
        // Only the separator's first character goes: a longer separator leaves the rest in place.
        {"a::b", "::", {"a", ":b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitText(c.text, c.sep), c.want) << '"' << c.text << '"';
}

TEST(CompareVersions, ComparesFourNumbersPartByPart)
{
    const struct
    {
        const char* a;
        const char* b;
        int want;
    } cases[] = {
        {"1.0.0.10", "1.0.0.9", 1}, // numbers, not text
        {"1.0.0.9", "1.0.0.10", -1}, {"1.2.10.0", "1.2.9.9", 1},   {"1.0.0.9", "1.0.0.9", 0},
        {"2.0.0.0", "10.0.0.0", -1}, {"2.0.1", "1.0.0.0", -2}, // three parts never count as newer
        {"1.0.0.0", "2.0.1", -2},    {"1.0.0.0.0", "1.0.0.0", -2}, {"", "1.0.0.0", -2},
        {"1.0.0.-1", "1.0.0.0", -1}, {"2.x.0.0", "1.0.0.0", 1}, // decided before the bad part is reached
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST(CompareVersions, NonNumericPartRaisesTheConversionError)
{
    const struct
    {
        const char* a;
        const char* part;
    } cases[] = {{"1.x.0.0", "x"},
                 {"1.0.0.", ""},
                 {"1.0.0.9 ", "9 "},
                 {"1.0.0.99999999999", "99999999999"},
                 {"1.0.0.0x10", "0x10"}};
    for (const auto& c : cases) {
        try {
            CompareVersions(c.a, "1.0.0.9");
            ADD_FAILURE() << c.a << " raised nothing";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "''" + std::string(c.part) + "'' is not a valid integer value");
        }
    }
}

TEST(IniFile, ReadsTheFirstSectionWhateverItsName)
{
    const TIniFile ini("\xEF\xBB\xBF; a comment\r\n"
                       "Stray=before any section\r\n"
                       "[Anything at all]\r\n"
                       "version = 1.0.2.15 \r\n"
                       "Comment=\"quoted|\"\r\n"
                       "Version=9.9.9.9\r\n"
                       "[Second]\r\n"
                       "Extra=only here\r\n");
    EXPECT_EQ(ini.Sections(), (Pieces{"Anything at all", "Second"}));
    const auto& first = ini.FirstSection();
    EXPECT_EQ(first, "Anything at all");
    EXPECT_EQ(ini.ReadString(first, "VERSION", "-"), "1.0.2.15"); // names match in any case; first wins
    EXPECT_EQ(ini.ReadString(first, "Comment", "-"), "quoted|");
    EXPECT_EQ(ini.ReadString(first, "Extra", "-"), "-"); // a second section's keys are not the first's
    EXPECT_EQ(ini.ReadString(first, "Stray", "-"), "-");
}

TEST(IniFile, KeepsLongLinesAndEmptySections)
{
    std::string notes;
    for (int i = 0; i < 40; ++i)
        notes += "门窗符号更新|";
    const TIniFile ini("[Empty]\n[Update]\nComment=" + notes + "\nVersion=1.0.0.1\n");
    EXPECT_EQ(ini.FirstSection(), "Empty");
    EXPECT_EQ(ini.ReadString("Update", "Comment", ""), notes);
    EXPECT_EQ(ini.ReadString("Update", "Version", ""), "1.0.0.1");
}

TEST(IniFile, NoSectionIsAListIndexError)
{
    for (const char* text : {"", "Version=1.0.0.0\n", "; only a comment\n"}) {
        const TIniFile ini(text);
        try {
            ini.FirstSection();
            ADD_FAILURE() << "no error for \"" << text << '"';
        } catch (const EListError& e) {
            EXPECT_STREQ(e.what(), "List index out of bounds (0)");
        }
    }
}

TEST(UpgradeMessage, ListsNotesOnlyWhenTheCommentHasSeparators)
{
    const QString head = "当前版本是: 1.0.0.1\r\n最新版本是: 1.0.0.2\r\n\r\n";
    const QString tail = "\r\n是否升级到最新版本？";
    EXPECT_EQ(UpgradeMessage("1.0.0.1", "1.0.0.2", "A|B|"), head + "功能更新:\r\nA\r\nB\r\n" + tail);
    EXPECT_EQ(UpgradeMessage("1.0.0.1", "1.0.0.2", "Faster|"), head + "功能更新:\r\nFaster\r\n" + tail);
    EXPECT_EQ(UpgradeMessage("1.0.0.1", "1.0.0.2", "Faster"), head + tail);
    EXPECT_EQ(UpgradeMessage("1.0.0.1", "1.0.0.2", ""), head + tail);
    EXPECT_EQ(UpgradeMessage("1.0.0.1", "1.0.0.2", "||"), head + "功能更新:\r\n" + tail);
}

TEST(VersionBlock, ProgramsCarryTheVersionTheBuildGaveThem)
{
    EXPECT_EQ(GetFileVersionText(NOVELTA_PATH), PROJECT_VERSION_TEXT);
    EXPECT_EQ(GetFileVersionText(FAKE_DESIGNER_PATH), "1.0.0.9");
}

TEST(VersionBlock, FilesWithoutOneFailClearly)
{
    QTemporaryDir dir;
    const std::string script = dir.filePath("script").toStdString();
    std::ofstream(script) << "#!/bin/sh\necho 1.0.0.0\n";
    const std::string tiny = dir.filePath("tiny").toStdString();
    std::ofstream(tiny) << "\x7f"
                           "ELF";
    for (const std::string& path :
         {script, tiny, std::string("/bin/sh"), dir.filePath("missing").toStdString()}) {
        try {
            GetFileVersionText(path);
            ADD_FAILURE() << path << " gave a version";
        } catch (const EUpdaterError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

TEST(VersionBlock, DamagedHeadersAreRejectedNotFollowed)
{
    std::ifstream in(FAKE_DESIGNER_PATH, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(ReadVersionNote(image).has_value());
    // Cut anywhere in the headers, or with the section table pointed far away: no version, no crash.
    for (size_t cut : {size_t(4), size_t(20), size_t(63), size_t(64), image.size() / 2})
        EXPECT_NO_THROW(ReadVersionNote(std::string_view(image).substr(0, cut)));
    std::string moved = image;
    for (int i = 40; i < 48; ++i)
        moved[i] = '\xff'; // e_shoff past the end
    EXPECT_NO_THROW(ReadVersionNote(moved));
}

TEST(SafeLocalName, OnlyPlainNamesInsideTheFolder)
{
    for (const char* ok : {"Setup.sh", "version.ini", "..hidden", "a..b"})
        EXPECT_TRUE(IsSafeLocalName(ok)) << ok;
    for (const char* bad : {"", ".", "..", "../Setup.sh", "/tmp/Setup.sh", "sub/Setup.sh", "..\\Setup.exe"})
        EXPECT_FALSE(IsSafeLocalName(bad)) << bad;
}

TEST(WithoutUserInfo, DropsTheUserAndPasswordAndNothingElse)
{
    const struct
    {
        const char* url;
        const char* shown;
    } cases[] = {
        {"https://alice:secret@updates.example.com/x.run", "https://updates.example.com/x.run"},
        {"http://alice@host:8080/a", "http://host:8080/a"},
        {"http://alice:p%40ss@host", "http://host"},
        {"http://al@ice:p@ss@host/x", "http://host/x"}, // up to the last '@' of the authority
        {"http://:@host/x", "http://host/x"},
        {"ftp://u:p@host/x", "ftp://host/x"},
        {"http://host/a@b/c", "http://host/a@b/c"}, // '@' past the authority is the path's
        {"http://host?who=a@b", "http://host?who=a@b"},
        {"http://host#a@b", "http://host#a@b"},
        {"http://host/x", "http://host/x"},
        {"not an address", "not an address"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutUserInfo(c.url), c.shown) << c.url;
}

TEST(SealedCopy, HoldsTheBytesItWasMadeFromWhateverHappensToTheFile)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("setup.sh").toStdString();
    const std::string original = "#!/bin/sh\nexit 0\n" + std::string(100000, '#');
    std::ofstream(path, std::ios::binary) << original;
    TSealedCopy copy = TSealedCopy::FromFile(path, original.size());
    EXPECT_EQ(copy.Bytes(), original);
    EXPECT_FALSE(copy.IsElfProgram());
    EXPECT_GE(::fcntl(copy.Descriptor(), F_GETFD) & FD_CLOEXEC, 1) << "no other program inherits it";

    std::ofstream(path, std::ios::binary | std::ios::trunc) << "#!/bin/sh\necho other\n";
    EXPECT_EQ(copy.Bytes(), original);
    // Neither through its descriptor nor through a new opening of it can anyone change the copy.
    EXPECT_EQ(::ftruncate(copy.Descriptor(), 10), -1);
    EXPECT_EQ(::write(copy.Descriptor(), "x", 1), -1);
    const int again = ::open(copy.ExecPath().c_str(), O_WRONLY);
    if (again >= 0) {
        EXPECT_EQ(::write(again, "x", 1), -1);
        ::close(again);
    }
    EXPECT_EQ(copy.Bytes(), original);

    TSealedCopy moved = std::move(copy);
    EXPECT_EQ(moved.Bytes(), original);
    EXPECT_EQ(copy.Descriptor(), -1);
}

TEST(SealedCopy, RefusesWhatIsNotAPlainFileWithinTheSize)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("setup.sh").toStdString();
    std::ofstream(file, std::ios::binary) << "0123456789";
    const std::string link = dir.filePath("link").toStdString();
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    const std::string fifo = dir.filePath("fifo").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct
    {
        const char* name;
        std::string path;
        uint64_t max;
        bool ok;
    } cases[] = {
        {"exactly the size", file, 10, true},
        {"one byte over", file, 9, false},
        {"a link to the file", link, 10, false},
        {"a pipe, without waiting for a writer", fifo, 10, false},
        {"a folder", dir.path().toStdString(), 10, false},
        {"missing", dir.filePath("missing").toStdString(), 10, false},
    };
    for (const auto& c : cases) {
        if (c.ok) {
            EXPECT_EQ(TSealedCopy::FromFile(c.path, c.max).Bytes(), "0123456789") << c.name;
        } else {
            EXPECT_THROW(TSealedCopy::FromFile(c.path, c.max), EUpdaterError) << c.name;
        }
    }
    // An empty file is an empty copy, not a failure to map one.
    const std::string empty = dir.filePath("empty").toStdString();
    std::ofstream(empty).flush();
    EXPECT_EQ(TSealedCopy::FromFile(empty, 10).Bytes(), "");
}

TEST(ProcessRunning, FindsAProgramByNameInAnyCaseOrByItsWholePath)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("FakePlanner");
    ASSERT_TRUE(QFile::copy(FAKE_DESIGNER_PATH, copy));
    EXPECT_FALSE(IsProcessRunning("FakePlanner"));
    QProcess running;
    running.start(copy, {"30"});
    ASSERT_TRUE(running.waitForStarted());
    EXPECT_TRUE(IsProcessRunning("FakePlanner"));
    EXPECT_TRUE(IsProcessRunning("fakeplanner"));
    EXPECT_TRUE(IsProcessRunning(copy.toStdString()));
    EXPECT_FALSE(IsProcessRunning("FakePlan"));
    running.kill();
    running.waitForFinished();
    EXPECT_FALSE(IsProcessRunning("FakePlanner"));
}

TEST(ProgramFolder, IsTheFolderOfThisExecutableWithASeparator)
{
    const std::string folder = ProgramFolder();
    ASSERT_TRUE(folder.ends_with('/'));
    EXPECT_TRUE(std::ifstream(folder + "updater_tests").good()) << folder;
}

TEST(Signing, AcceptsOnlyTheSignedBytesUnderTheRightKey)
{
    const std::string key = signing::GenerateSecretKey();
    const std::string other = signing::GenerateSecretKey();
    const std::string pk = signing::PublicKeyOf(key);
    const std::string bytes = "installer bytes";
    const std::string sha = signing::Sha256Hex(bytes);
    const std::string sig = signing::Sign(bytes, key);
    std::string upperSha = sha;
    for (auto& c : upperSha)
        c = char(std::toupper(static_cast<unsigned char>(c)));

    EXPECT_EQ(signing::CheckInstaller(bytes, sha, sig, pk), "");
    EXPECT_EQ(signing::CheckInstaller(bytes, upperSha, " " + sig + "\r\n", pk), "");
    const struct
    {
        const char* name;
        std::string bytes, sha, sig, pk;
    } bad[] = {
        {"changed bytes", "installer bytez", sha, sig, pk},
        {"changed bytes, matching hash", "installer bytez", signing::Sha256Hex("installer bytez"), sig, pk},
        {"other key", bytes, sha, signing::Sign(bytes, other), pk},
        {"other public key", bytes, sha, sig, signing::PublicKeyOf(other)},
        {"no signature", bytes, sha, "", pk},
        {"no hash", bytes, "", sig, pk},
        {"no key", bytes, sha, sig, ""},
        {"garbled signature", bytes, sha, "not base64!", pk},
        {"short key", bytes, sha, sig, "AAAA"},
    };
    for (const auto& c : bad)
        EXPECT_NE(signing::CheckInstaller(c.bytes, c.sha, c.sig, c.pk), "") << c.name;
    EXPECT_THROW(signing::Sign(bytes, "not a key"), EUpdaterError);
}

TEST(Signing, AHashFedInPiecesIsTheHashOfTheWhole)
{
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += char('a' + i % 26);
    for (size_t piece : {size_t(1), size_t(7), size_t(64), size_t(65536), bytes.size()}) {
        signing::TSha256 hash;
        for (size_t at = 0; at < bytes.size(); at += piece)
            hash.Update(std::string_view(bytes).substr(at, piece));
        EXPECT_EQ(hash.HexDigest(), signing::Sha256Hex(bytes)) << piece;
    }
    signing::TSha256 none;
    EXPECT_EQ(none.HexDigest(), signing::Sha256Hex(""));
}

} // namespace
