// SPDX-License-Identifier: Apache-2.0
// The picture library as the designer finds it. domiplan-meta runs into a scratch folder and every file
// is read back: each palette picture a 24-bit uncompressed BMP as large as its real-world footprint at
// 1 px = 2 cm, dark lines on white that reach out to the footprint's edge but leave the outermost
// pixels white, so that no stroke is cut; each icon a PNG of its size with a drawing on a transparent
// ground. The folders the build fills beside the designer must hold the same bytes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// The build bakes these three paths in at compile time. kMeta is the generator that is run; the
// other two locate the committed docs and the build's designer output.
const QString kMeta = QStringLiteral(META_PATH);
const QString kSource = QStringLiteral(DOMIPLAN_SOURCE_DIR);
const QString kBinary = QStringLiteral(DOMIPLAN_BINARY_DIR);

// This is the result of one generator run. The defaults, exit code -1 and no error text, stand for
// a run that did not finish normally.
struct TRun
{
    int ExitCode = -1;
    QString Errors;
};

// Waits at most 120000 ms (two minutes). A timeout or crash returns the default TRun, so any test
// expecting exit code 0, 1 or 2 fails. Standard error is decoded with the local 8-bit codec.
TRun RunMeta(const QStringList& arguments)
{
    QProcess process;
    process.start(kMeta, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

// Footprints in centimetres, across x down, as the library documents them.
struct TFootprint
{
    const char* Name;
    int WidthCm;
    int HeightCm;
};

// Each entry names one .bmp the generator must write into the meta folder. Dividing by kCmPerPixel
// gives its pixel size, so 2_0 at 90 by 90 cm must be 45 by 45 px. Every width and height here is
// even, so the division is exact.
const TFootprint kFootprints[] = {
    {"2_0", 90, 90},    {"2_1", 120, 24},  {"2_2", 180, 24},  {"2_3", 90, 24},   {"2_4", 150, 24},
    {"2_5", 150, 64},   {"2_6", 240, 74},  {"2_7", 100, 300}, {"2_8", 160, 160}, {"3_0", 200, 100},
    {"3_1", 200, 150},  {"3_2", 200, 238}, {"3_3", 90, 84},   {"3_4", 210, 84},  {"3_5", 284, 168},
    {"3_6", 80, 80},    {"3_7", 160, 70},  {"3_8", 180, 44},  {"3_9", 150, 60},  {"3_10", 120, 100},
    {"3_11", 140, 152}, {"4_0", 40, 70},   {"4_1", 170, 76},  {"4_2", 76, 44},   {"4_3", 60, 60},
    {"4_4", 60, 60},    {"4_5", 80, 50},   {"4_6", 150, 50},  {"4_7", 80, 100},
};
constexpr int kCmPerPixel = 2;

// Assembles four bytes starting at at, lowest byte first. The top byte is widened to uint32_t
// before the shift by 24, so a byte of 0x80 or more does not land in the sign bit of an int. The
// caller must keep at + 3 inside the array.
uint32_t Le32(const QByteArray& b, int at)
{
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
           static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// Two bytes, lowest first, with the same bounds rule as Le32.
uint16_t Le16(const QByteArray& b, int at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// What the file's own headers say, read from its bytes rather than through an image reader that would
// accept any depth.
struct TBmp
{
    bool Valid = false;
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    uint32_t Compression = 0;
};

// Reads the fields at the fixed offsets of the BMP format: pixel data offset 10, width 18, height
// 22, planes 26, bit depth 28, compression 30. A file under 54 bytes, without the BM signature, or
// with an info header under 40 bytes returns Valid false with every field zero.
TBmp ReadBmpHeaders(const QByteArray& bytes)
{
    TBmp bmp;
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || Le32(bytes, 14) < 40)
        return bmp;
    bmp.Width = static_cast<int32_t>(Le32(bytes, 18));
    bmp.Height = static_cast<int32_t>(Le32(bytes, 22));
    bmp.BitsPerPixel = Le16(bytes, 28);
    bmp.Compression = Le32(bytes, 30);
    // Rows are padded to a multiple of four bytes. At 45 px and 24 bits a row holds 135 bytes,
    // rounded up as (135 + 3) / 4 * 4 = 136. Height may be negative for a top-down file, hence
    // std::abs.
    const qint64 stride = (qint64(std::abs(bmp.Width)) * bmp.BitsPerPixel / 8 + 3) / 4 * 4;
    // Valid also needs exactly one plane, and pixel data that fits inside the file for every row,
    // counted from its offset.
    bmp.Valid =
        Le16(bytes, 26) == 1 && qint64(Le32(bytes, 10)) + stride * std::abs(bmp.Height) <= bytes.size();
    return bmp;
}

// Takes the lowest of the three channels, so a pixel counts as dark when any channel is dark: pure
// red (255, 0, 0) scores 0 and is ink.
int Darkest(QRgb pixel)
{
    return std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
}

// Ink: clearly darker than the paper; a dark stroke is the outline or detail grey at full cover.
constexpr int kInk = 0xc0;
// In the picture test, values between kDarkStroke and kWhite count as neither dark nor white.
constexpr int kDarkStroke = 0x60;
constexpr int kWhite = 0xf0;

// How far in from each side (left, top, right, bottom) the first ink lies; -1 when there is none.
std::vector<int> InkDistances(const QImage& image)
{
    // Every side starts at -1 and keeps the smallest distance seen. A picture with no ink leaves
    // all four at -1, which the caller's lower bound of 1 rejects.
    std::vector<int> distance(4, -1);
    const auto note = [&](int side, int d) {
        if (distance[side] < 0 || d < distance[side])
            distance[side] = d;
    };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Darkest(image.pixel(x, y)) < kInk) {
                note(0, x);
                note(1, y);
                // Right and bottom distances count from the last column and row, so ink at x = 43
                // in a 45 px wide picture is 1 from the right.
                note(2, image.width() - 1 - x);
                note(3, image.height() - 1 - y);
            }
    return distance;
}

class MetaTest : public ::testing::Test
{
protected:
    // Runs the generator once for the whole suite, into one temporary folder that every MetaTest
    // case then reads. Path is usable only between this and TearDownTestSuite.
    static void SetUpTestSuite()
    {
        fScratch = new QTemporaryDir();
        ASSERT_TRUE(fScratch->isValid());
        const TRun run =
            RunMeta({"--meta", Path("meta"), "--icons", Path("icons"), "--contact-sheet", Path("sheet.png")});
        ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    }

    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir removes the folder and everything the generator wrote into
        // it.
        delete fScratch;
        fScratch = nullptr;
    }

    static QString Path(const QString& name) { return fScratch->filePath(name); }

    static QTemporaryDir* fScratch;
};

QTemporaryDir* MetaTest::fScratch = nullptr;

TEST_F(MetaTest, EveryPictureIsA24BitBmpAtItsFootprintsSize)
{
    // Only .bmp files are listed, so any other file in the folder is not checked here. There must
    // be one for each of the 29 footprints.
    const QStringList written = QDir(Path("meta")).entryList({"*.bmp"}, QDir::Files);
    EXPECT_EQ(written.size(), static_cast<int>(std::size(kFootprints))) << written.join(' ').toStdString();
    for (const TFootprint& footprint : kFootprints) {
        SCOPED_TRACE(footprint.Name);
        QFile file(Path("meta/") + footprint.Name + ".bmp");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const TBmp bmp = ReadBmpHeaders(file.readAll());
        ASSERT_TRUE(bmp.Valid);
        EXPECT_EQ(bmp.BitsPerPixel, 24);
        EXPECT_EQ(bmp.Compression, 0u);
        EXPECT_EQ(bmp.Width, footprint.WidthCm / kCmPerPixel);
        // Height is taken as absolute because a negative header height marks a top-down BMP, which
        // is accepted.
        EXPECT_EQ(std::abs(bmp.Height), footprint.HeightCm / kCmPerPixel);
    }
}

TEST_F(MetaTest, PicturesAreDarkLinesOnWhiteThatFillTheirFootprintWithoutTouchingItsEdge)
{
    for (const TFootprint& footprint : kFootprints) {
        SCOPED_TRACE(footprint.Name);
        const QImage image(Path("meta/") + footprint.Name + ".bmp");
        ASSERT_FALSE(image.isNull());
        const int w = image.width();
        const int h = image.height();
        int white = 0;
        int dark = 0;
        int edgeInk = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int darkest = Darkest(image.pixel(x, y));
                white += darkest >= kWhite;
                dark += darkest <= kDarkStroke;
                // The outer ring must reach kWhite, which is stricter than the ink threshold, so
                // even a faint grey there counts as edge ink.
                if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && darkest < kWhite)
                    ++edgeInk;
            }
        // Windows are the densest: four lines across a 12 px wall.
        EXPECT_GT(white, w * h * 2 / 5) << "mostly white";
        EXPECT_GE(dark, std::min(w, h)) << "dark strokes";
        EXPECT_EQ(edgeInk, 0) << "the outermost pixels stay white, so no stroke is cut at the edge";
        // A symbol drawn smaller than its picture would put a wrong size on the plan.
        const std::vector<int> distance = InkDistances(image);
        // Each side needs ink one to three pixels in. Zero would touch the edge, more than three
        // would draw the symbol smaller than its footprint, and -1 for a blank picture also fails.
        for (int side = 0; side < 4; ++side) {
            EXPECT_GE(distance[side], 1) << "side " << side;
            EXPECT_LE(distance[side], 3) << "side " << side;
        }
    }
}

TEST_F(MetaTest, IconsAreDrawingsOnATransparentGroundEachOfItsOwn)
{
    // The 66 expected files are: pen.png at 24 px, 42 palette icons at 16 px from the per-category
    // counts, and 23 tool icons at 16 px. The map's sorted order fixes the order in which failures
    // are traced.
    std::map<QString, int> expected = {{"pen.png", 24}};
    const int items[] = {5, 8, 9, 12, 8}; // palette categories 0 to 4
    for (int category = 0; category < 5; ++category)
        for (int item = 0; item < items[category]; ++item)
            expected[QStringLiteral("palette_%1_%2.png").arg(category).arg(item)] = 16;
    for (const char* tool :
         {"new",    "open",   "save",  "saveas", "listing",   "cut",        "copy",         "paste",
          "delete", "rotate", "fliph", "flipv",  "locknodes", "sendtoback", "bringtofront", "print",
          "exit",   "undo",   "redo",  "zoomin", "zoomout",   "zoom100",    "zoomfit"})
        expected[QStringLiteral("tool_%1.png").arg(QLatin1String(tool))] = 16;

    const QStringList written = QDir(Path("icons")).entryList(QDir::Files);
    // Every file in the folder is counted, not only .png files, so one extra or one missing file
    // breaks this count.
    EXPECT_EQ(written.size(), static_cast<int>(expected.size())) << written.join(' ').toStdString();
    std::map<QByteArray, QString> seen;
    for (const auto& [name, size] : expected) {
        SCOPED_TRACE(name.toStdString());
        QFile file(Path("icons/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_TRUE(bytes.startsWith("\x89PNG"));
        // Converting to ARGB32 gives every icon one pixel layout, so the alpha checks and the byte
        // comparison below behave the same whatever format the PNG was stored in.
        const QImage image = QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(size, size));
        int clear = 0;
        int drawn = 0;
        int ink = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb pixel = image.pixel(x, y);
                clear += qAlpha(pixel) == 0;
                drawn += qAlpha(pixel) >= 0x80;
                // Ink is a pixel at least half opaque with some channel below 0x80.
                ink += qAlpha(pixel) >= 0x80 && Darkest(pixel) < 0x80;
            }
        EXPECT_GT(clear, 0) << "a drawing, not a filled square";
        EXPECT_GE(drawn, size) << "something drawn";
        EXPECT_GT(ink, 0) << "lines in ink or colour, not only pale fills";
        const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        // emplace keeps the first icon with a given pixel buffer. A later identical one gets fresh
        // false, with twin pointing at the earlier name. Icons of different sizes cannot match,
        // since their buffers differ in length.
        const auto [twin, fresh] = seen.emplace(pixels, name);
        EXPECT_TRUE(fresh) << "drawn the same as " << twin->second.toStdString();
    }
}

TEST_F(MetaTest, TheBuildPutsTheSameFilesBesideTheDesigner)
{
    // The build runs the generator into designer/meta and designer/icons; a second run must give the
    // same bytes, or the build would not be reproducible.
    for (const QString& folder : {QStringLiteral("meta"), QStringLiteral("icons")}) {
        SCOPED_TRACE(folder.toStdString());
        const QDir fresh(Path(folder));
        const QDir built(kBinary + "/designer/" + folder);
        // The names come from the fresh run only. Every fresh file must exist beside the designer
        // with equal bytes, but extra files in the built folders are never looked for.
        const QStringList names = fresh.entryList(QDir::Files);
        ASSERT_FALSE(names.isEmpty());
        for (const QString& name : names) {
            QFile a(fresh.filePath(name));
            QFile b(built.filePath(name));
            ASSERT_TRUE(a.open(QIODevice::ReadOnly));
            ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << "missing beside the designer: " << name.toStdString();
            EXPECT_TRUE(a.readAll() == b.readAll()) << name.toStdString();
        }
    }
}

TEST_F(MetaTest, TheCommittedContactSheetShowsTheCurrentLibrary)
{
    // Both sheets are compared as RGB888 pixels, not as file bytes, so a different PNG encoding of
    // the same picture still passes. A missing committed file loads as a null image and does not
    // equal the fresh one.
    const QImage fresh = QImage(Path("sheet.png")).convertToFormat(QImage::Format_RGB888);
    const QImage committed =
        QImage(kSource + "/docs/picture-library.png").convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(fresh.isNull());
    EXPECT_TRUE(fresh == committed) << "docs/picture-library.png is out of date: regenerate it with "
                                       "domiplan-meta --contact-sheet docs/picture-library.png";
}

TEST(MetaCommandLine, RefusesWhatItCannotDo)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // This creates an empty plain file. No folder can be made below it, so the two cases that
    // write under it fail.
    const QString file = scratch.filePath("a-file");
    QFile touch(file);
    ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
    touch.close();

    struct TCase
    {
        const char* Name;
        QStringList Arguments;
        int ExitCode;
        QString Mentions;
    };
    // Exit code 2 is expected for command-line mistakes and 1 for a path that cannot be written.
    // Mentions must appear in standard error, naming the option, the blocking file or the sheet.
    const TCase cases[] = {
        {"nothing to do", {}, 2, "--meta"},
        {"unknown option", {"--pictures", scratch.path()}, 2, "pictures"},
        {"stray argument", {"--meta", scratch.filePath("m"), "extra"}, 2, "--meta"},
        {"pictures under a file", {"--meta", file + "/meta"}, 1, file},
        {"icons under a file", {"--icons", file + "/icons"}, 1, file},
        {"sheet into a missing folder",
         {"--contact-sheet", scratch.filePath("no/such/sheet.png")},
         1,
         "sheet.png"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = RunMeta(c.Arguments);
        // A run that times out or crashes yields -1 and empty text, so it fails both checks.
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_TRUE(run.Errors.contains(c.Mentions)) << run.Errors.toStdString();
    }
}

} // namespace
