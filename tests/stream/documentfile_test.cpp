// SPDX-License-Identifier: Apache-2.0
// Reading document files: the signature is checked on the first bytes before anything more is read,
// a file beyond the size limit is refused unread, and a plan is held once while it is read. Peak
// memory is the process's own high-water mark (VmHWM), reset before each read.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "diagram/graphcontrol.h"
#include "diagram/stream/streamerrors.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMB = uint64_t{1} << 20;

// A file of size bytes that costs no disk, beginning with start.
void SparseFile(const fs::path& path, const std::string& start, uint64_t size)
{
    std::ofstream(path, std::ios::binary) << start;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

// The process's resident high-water mark in bytes, and its reset to what is resident now (false
// where the kernel does not offer it).
uint64_t HighWaterMark()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

bool ResetHighWaterMark()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

class DocumentFile : public ::testing::Test
{
protected:
    DocumentFile()
    {
        g.InsertNode({0, 0, 40, 40});
        g.InsertNode({60, 0, 100, 40});
    }
    fs::path Temp(const std::string& name) const { return fs::path(dir.path().toStdString()) / name; }
    QTemporaryDir dir;
    TGraphControl g;
};

} // namespace

TEST_F(DocumentFile, WhatIsNotAPlanOrTooLargeIsRefusedBeforeItIsRead)
{
    constexpr uint64_t k2GB = uint64_t{2} << 30;
    SparseFile(Temp("zeros.fpd"), "", k2GB);
    SparseFile(Temp("signed.fpd"), "0.GS", k2GB);
    SparseFile(Temp("one.fpd"), "0", 1);
    SparseFile(Temp("empty.fpd"), "", 0);
    for (const char* name : {"zeros.fpd", "one.fpd", "empty.fpd"}) {
        SCOPED_TRACE(name);
        const bool measured = ResetHighWaterMark();
        const uint64_t before = HighWaterMark();
        // The engine's error as it always was: type and message.
        try {
            g.LoadFromFile(Temp(name));
            ADD_FAILURE() << "loaded";
        } catch (const EGraphSignatureError& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid stream content");
            EXPECT_NE(dynamic_cast<const EGraphStreamError*>(&e), nullptr);
        }
        EXPECT_THROW(g.MergeFromFile(Temp(name), 0, 0), EGraphStreamError);
        if (measured) {
            EXPECT_LT(HighWaterMark() - before, 16 * kMB) << "held what it refused";
        }
        EXPECT_EQ(g.Objects().Count(), 2); // nothing changed
    }
    for (const uint64_t limit : {kDefaultMaxDocumentBytes, uint64_t{3} * kMB}) {
        g.DocumentSizeLimit = limit;
        try {
            g.LoadFromFile(Temp("signed.fpd"));
            ADD_FAILURE() << "loaded";
        } catch (const EFileReadError& e) {
            EXPECT_EQ(e.Failure(), TFileReadFailure::frTooLarge);
            EXPECT_EQ(e.Limit(), limit);
            EXPECT_EQ(e.Path(), Temp("signed.fpd"));
        }
        EXPECT_EQ(g.Objects().Count(), 2);
    }
}

TEST_F(DocumentFile, APlanIsReadIntoOneBufferOfItsSize)
{
    TMemoryStream plan;
    g.SaveToStream(plan);
    const std::string bytes(plan.Bytes().begin(), plan.Bytes().end());
    // What follows the object list is passed over by the reader, so the file loads whatever its size.
    constexpr uint64_t kSize = 64 * kMB;
    SparseFile(Temp("padded.fpd"), bytes, kSize);

    std::vector<uint8_t> read = TGraphControl::ReadDocumentFile(Temp("padded.fpd"));
    EXPECT_EQ(read.size(), kSize);
    EXPECT_EQ(read.capacity(), kSize);
    EXPECT_EQ(std::string(read.begin(), read.begin() + static_cast<ptrdiff_t>(bytes.size())), bytes);
    // Loading takes the bytes over: one file's worth, not two or three.
    read = {};
    TGraphControl loaded;
    const bool measured = ResetHighWaterMark();
    const uint64_t before = HighWaterMark();
    loaded.LoadFromFile(Temp("padded.fpd"));
    EXPECT_EQ(loaded.Objects().Count(), 2);
    if (measured) {
        EXPECT_LT(HighWaterMark() - before, kSize * 3 / 2);
    }

    // Exactly at the limit is allowed, a byte over is not.
    loaded.DocumentSizeLimit = kSize;
    EXPECT_NO_THROW(loaded.LoadFromFile(Temp("padded.fpd")));
    loaded.DocumentSizeLimit = kSize - 1;
    EXPECT_THROW(loaded.LoadFromFile(Temp("padded.fpd")), EFileReadError);
}

TEST_F(DocumentFile, FoldersAndDevicesSayWhatTheyAre)
{
    fs::create_directory(Temp("folder.fpd"));
    const struct
    {
        fs::path Path;
        TFileReadFailure Failure;
    } cases[] = {
        {Temp("folder.fpd"), TFileReadFailure::frDirectory},
        {"/dev/zero", TFileReadFailure::frDevice},
        {"/dev/null", TFileReadFailure::frDevice},
        {Temp("missing.fpd"), TFileReadFailure::frCannotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.string());
        try {
            g.LoadFromFile(c.Path);
            ADD_FAILURE() << "loaded";
        } catch (const EFileReadError& e) {
            EXPECT_EQ(e.Failure(), c.Failure);
            // The platform's message names the file, as every file error does.
            EXPECT_NE(std::string(e.what()).find(c.Path.string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(g.Objects().Count(), 2);
    }
}
