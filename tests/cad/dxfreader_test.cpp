// SPDX-License-Identifier: Apache-2.0
// The DXF reader: texts in their code pages and escapes, the geometry of blocks nested, turned and
// mirrored, of bulges and of mirrored arcs, and damaged or hostile files, each answered by a message or
// by what could be read with a note, in bounded time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "designer/cad/dxfreader.h"
#include "designer/cad/dxftext.h"
#include "platform/unicode.h"
#include "tests/cad/cadkit.h"

namespace {

// Builds a HEADER section that sets $ACADVER to version and writes $DWGCODEPAGE only when codePage
// is non-empty, so an empty codePage leaves the file with no code-page variable at all.
std::string Header(const std::string& version, const std::string& codePage)
{
    std::string h = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + version + "\n";
    if (!codePage.empty())
        h += "9\n$DWGCODEPAGE\n3\n" + codePage + "\n";
    return h + "0\nENDSEC\n";
}

// Wraps ready-made group pairs in an ENTITIES section; body must end on a complete pair, because
// the section's closing "0\nENDSEC" follows it directly.
std::string Entities(const std::string& body)
{
    return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n";
}

// A text entity on layer 0 at the origin with height 100, whose group 1 value is bytes exactly as
// given, so cases can pass code-page bytes, escapes or MTEXT formatting; bytes must hold no
// newline, or part of it would be read as the next group line.
std::string TextEntity(const std::string& bytes, const char* type = "TEXT")
{
    return std::string("0\n") + type + "\n8\n0\n10\n0\n20\n0\n40\n100\n1\n" + bytes + "\n";
}

std::string Line(double x0, double y0, double x1, double y1, const char* layer = "0")
{
    char buf[256];
    // %.17g prints enough digits that each coordinate reads back as the same double, so geometry
    // expectations can use tight tolerances.
    std::snprintf(buf, sizeof buf, "0\nLINE\n8\n%s\n10\n%.17g\n20\n%.17g\n11\n%.17g\n21\n%.17g\n", layer, x0,
                  y0, x1, y1);
    return buf;
}

// A refusal is recorded as a test failure carrying the reader's own message, and an empty drawing
// is returned so that later size checks fail cleanly instead of dereferencing a missing Drawing.
TCadDrawing MustRead(const std::string& bytes, const TDxfBudget& budget = {})
{
    const TDxfReadResult r = ReadDxf(bytes, budget);
    EXPECT_TRUE(r.Ok()) << Utf16ToUtf8(CadMessageText(r.Error));
    return r.Ok() ? *r.Drawing : TCadDrawing{};
}

// Matches any note containing part as a substring, so cases can name a key phrase rather than the
// whole message.
bool HasNote(const TCadDrawing& d, std::u16string_view part)
{
    for (const TCadMessage& m : d.Notes)
        if (CadMessageText(m).find(part) != std::u16string::npos)
            return true;
    return false;
}

// Each case wraps one TEXT or MTEXT entity in a header with its own version and code page. The
// decoded text must equal Expected, and the code-page note must appear only for the case marked
// Bad, where the undecodable trailing byte comes back as U+FFFD.
TEST(DxfReader, TextsAreDecodedFromTheirCodePage)
{
    struct TCase
    {
        const char* Name;
        std::string Version, CodePage, Bytes;
        const char* Type;
        std::u16string Expected;
        bool Bad;
    } cases[] = {
        {"GBK", "AC1015", "ANSI_936", "\xce\xd4\xca\xd2", "TEXT", u"卧室", false},
        {"GBK lower-case page name", "AC1015", "ansi_936", "\xbf\xcd\xcc\xfc", "TEXT", u"客厅", false},
        {"Big5", "AC1015", "ANSI_950", "\xa5\x44\xaa\xd7", "TEXT", u"主臥", false},
        {"UTF-8 from 2007 on", "AC1021", "ANSI_936", "\xe5\x8e\xa8\xe6\x88\xbf", "TEXT", u"厨房", false},
        {"UTF-8 in a file that says CP1252", "AC1015", "ANSI_1252", "\xe9\x98\xb3\xe5\x8f\xb0", "TEXT",
         u"阳台", false},
        {"CP1252", "AC1015", "ANSI_1252", "Caf\xe9", "TEXT", u"Café", false},
        {"\\U+ escapes", "AC1015", "ANSI_1252", "\\U+536B\\U+751F\\U+95F4", "TEXT", u"卫生间", false},
        {"\\M+ escape of GBK", "AC1009", "ANSI_1252", "\\M+5CED4\\M+5CAD2", "TEXT", u"卧室", false},
        {"percent codes", "AC1015", "ANSI_1252", "%%c100 90%%d %%p5", "TEXT", u"⌀100 90° ±5", false},
        {"MTEXT codes", "AC1015", "ANSI_936", "{\\fSimSun|b0|i0;\xd6\xf7\xce\xd4}\\P12.5\\Sm^2;", "MTEXT",
         u"主卧\n12.5m/2", false},
        {"broken GBK", "AC1015", "ANSI_936", "\xce\xd4\x81", "TEXT", u"卧\uFFFD", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCadDrawing d =
            MustRead(Header(c.Version, c.CodePage) + Entities(TextEntity(c.Bytes, c.Type)) + "0\nEOF\n");
        ASSERT_EQ(d.Texts.size(), 1u);
        // Both sides are converted to UTF-8 so that a mismatch prints readably rather than as
        // char16_t code units.
        EXPECT_EQ(Utf16ToUtf8(d.Texts[0].Text), Utf16ToUtf8(c.Expected));
        EXPECT_EQ(HasNote(d, u"无法按代码页"), c.Bad);
    }
}

TEST(DxfReader, LayerNamesInGbkAndTheirState)
{
    // Two layer records: the first has flags 0 and colour 1; FURN has flag 1 and colour -3, and
    // the test expects it not On with colour 3, so the sign of group 62 carries the on/off state
    // and its magnitude the colour.
    const std::string tables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n"
                               "0\nLAYER\n2\n\xc7\xbd\xcc\xe5\n70\n0\n62\n1\n"
                               "0\nLAYER\n2\nFURN\n70\n1\n62\n-3\n"
                               "0\nENDTAB\n0\nENDSEC\n";
    const TCadDrawing d =
        MustRead(Header("AC1015", "ANSI_936") + tables +
                 Entities(Line(0, 0, 1, 0, "\xc7\xbd\xcc\xe5") + Line(0, 0, 1, 0, "NEW")) + "0\nEOF\n");
    // NEW is absent from the LAYER table yet must still have an index, so layers named only by
    // entities are added as they are met.
    const int wall = d.LayerIndex(u"墙体"), furn = d.LayerIndex(u"FURN"), added = d.LayerIndex(u"NEW");
    ASSERT_GE(wall, 0);
    ASSERT_GE(furn, 0);
    ASSERT_GE(added, 0);
    EXPECT_TRUE(d.Layers[size_t(wall)].On);
    EXPECT_EQ(d.Layers[size_t(wall)].Colour, 1);
    EXPECT_FALSE(d.Layers[size_t(furn)].On); // frozen and off
    EXPECT_EQ(d.Layers[size_t(furn)].Colour, 3);
    // The first path comes from the first LINE, whose layer bytes must resolve to the same index
    // as the decoded table entry.
    EXPECT_EQ(d.Paths[0].Layer, wall);
}

// A line in a block, the block inside another turned by 90° and mirrored, that one inserted moved,
// scaled by 2 and as a 2 x 3 array.
TEST(DxfReader, NestedTurnedMirroredBlocksAndArrays)
{
    // INNER holds one line based at the origin; OUTER, based at (5,0), inserts INNER at (5,0) with
    // x scale -1 and rotation 90.
    const std::string blocks = "0\nSECTION\n2\nBLOCKS\n"
                               "0\nBLOCK\n2\nINNER\n10\n0\n20\n0\n" +
                               Line(0, 0, 10, 0) +
                               "0\nENDBLK\n"
                               "0\nBLOCK\n2\nOUTER\n10\n5\n20\n0\n"
                               "0\nINSERT\n2\nINNER\n8\n0\n10\n5\n20\n0\n41\n-1\n42\n1\n50\n90\n"
                               "0\nENDBLK\n0\nENDSEC\n";
    // OUTER goes onto layer A at (100,200), scaled by 2, as 2 columns (70) by 3 rows (71) spaced
    // 1000 (44) and 500 (45) apart, which makes the six paths; the last copy starts at x 100 +
    // 1000 = 1100 and y 200 + 2 × 500 = 1200.
    const std::string insert = "0\nINSERT\n2\nOUTER\n8\nA\n10\n100\n20\n200\n41\n2\n42\n2\n"
                               "70\n2\n71\n3\n44\n1000\n45\n500\n";
    const TCadDrawing d = MustRead(Header("AC1015", "") + blocks + Entities(insert) + "0\nEOF\n");
    ASSERT_EQ(d.Paths.size(), 6u);
    // INNER's line (0,0)-(10,0) mirrored: (0,0)-(-10,0); turned 90°: (0,0)-(0,-10); at OUTER's (5,0)
    // less its base (5,0): the same; scaled by 2 and moved to (100, 200).
    const TCadPath& first = d.Paths[0];
    EXPECT_NEAR(first.Points[0].X, 100, 1e-9);
    EXPECT_NEAR(first.Points[0].Y, 200, 1e-9);
    EXPECT_NEAR(first.Points[1].X, 100, 1e-9);
    EXPECT_NEAR(first.Points[1].Y, 180, 1e-9);
    EXPECT_EQ(d.Layers[size_t(first.Layer)].Name, u"A"); // layer 0 inside takes the reference's
    // The last of the array: column 1, row 2.
    const TCadPath& last = d.Paths.back();
    EXPECT_NEAR(last.Points[0].X, 1100, 1e-9);
    EXPECT_NEAR(last.Points[0].Y, 1200, 1e-9);
    // The whole array is a single insert record naming the outer block; the nested INNER reference
    // is not listed.
    ASSERT_EQ(d.Inserts.size(), 1u);
    EXPECT_EQ(d.Inserts[0].Block, u"OUTER");
}

TEST(DxfReader, BulgesAndMirroredArcs)
{
    // A half circle from (0,0) to (100,0) bulging below (bulge 1, counter-clockwise), and an arc whose
    // extrusion points down (drawn mirrored: its centre at x -500).
    const std::string body = "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n0\n42\n1\n10\n100\n20\n0\n"
                             "0\nARC\n8\n0\n10\n500\n20\n0\n40\n100\n50\n0\n51\n90\n230\n-1\n";
    const TCadDrawing d = MustRead(Header("AC1015", "") + Entities(body) + "0\nEOF\n");
    const TCadPath* poly = nullptr;
    const TCadPath* arc = nullptr;
    // The polyline and the arc with a negative centre x are picked out by kind, so the test does
    // not depend on the order of the paths.
    for (const TCadPath& p : d.Paths) {
        if (p.Kind == TCadPath::TKind::pkPolyline)
            poly = &p;
        else if (p.Kind == TCadPath::TKind::pkArc && p.Centre.X < 0)
            arc = &p;
    }
    ASSERT_TRUE(poly);
    ASSERT_TRUE(arc);
    // lowest starts at the chord's height of 0, so reaching -50 shows the bulge was drawn below
    // the chord, on the circle of radius 50 about (50,0).
    double lowest = 0;
    for (const TCadPoint& q : poly->Points) {
        EXPECT_NEAR(std::hypot(q.X - 50, q.Y), 50, 1e-6);
        lowest = std::min(lowest, q.Y);
    }
    EXPECT_NEAR(lowest, -50, 1e-6);
    EXPECT_NEAR(arc->Centre.X, -500, 1e-9);
    EXPECT_NEAR(arc->Radius, 100, 1e-9);
    // Unmirrored, the arc would run from angle 0 to 90 about (500,0), at x 500 to 600; with
    // extrusion -1, every point must lie at x -500 or less.
    for (const TCadPoint& q : arc->Points)
        EXPECT_LE(q.X, -500 + 1e-9); // mirrored into the left half
}

// The first DIMENSION has an empty group 1 and comes out as its measurement 3600 (group 42); the
// second's "<>" is replaced by the measurement, so 2400.5 appears as "2400.50 mm".
TEST(DxfReader, DimensionsGiveTheirMeasuredText)
{
    const std::string body = "0\nDIMENSION\n8\nDIM\n1\n\n11\n50\n21\n10\n42\n3600\n"
                             "0\nDIMENSION\n8\nDIM\n1\n<> mm\n11\n50\n21\n10\n42\n2400.5\n";
    const TCadDrawing d = MustRead(Header("AC1015", "") + Entities(body) + "0\nEOF\n");
    ASSERT_EQ(d.Texts.size(), 2u);
    EXPECT_EQ(d.Texts[0].Text, u"3600");
    EXPECT_EQ(d.Texts[1].Text, u"2400.50 mm");
    EXPECT_TRUE(d.Texts[0].Dimension);
}

// Each $INSUNITS value must map to millimetres per unit: unset, 0 and 4 give 1; 5 gives 10; 6
// gives 1000; 1 gives 25.4.
TEST(DxfReader, UnitsFromTheHeader)
{
    struct TCase
    {
        const char* Units;
        double Mm;
    } cases[] = {{nullptr, 1}, {"0", 1}, {"4", 1}, {"5", 10}, {"6", 1000}, {"1", 25.4}};
    for (const TCase& c : cases) {
        std::string h = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n";
        if (c.Units)
            h += std::string("9\n$INSUNITS\n70\n") + c.Units + "\n";
        h += "0\nENDSEC\n";
        const TCadDrawing d = MustRead(h + Entities(Line(0, 0, 1, 1)) + "0\nEOF\n");
        EXPECT_DOUBLE_EQ(d.MillimetresPerUnit, c.Mm) << (c.Units ? c.Units : "unset");
    }
}

// Damaged and hostile files: a message, or what could be read with a note; never a hang or a crash.
TEST(DxfReader, BadInput)
{
    // Two complete lines; the truncated case cuts the text 12 characters past the start of the
    // last "0\nLINE", inside its group pairs, so only the first line survives.
    const std::string good =
        Header("AC1015", "ANSI_936") + Entities(Line(0, 0, 1000, 0) + Line(0, 100, 1000, 100)) + "0\nEOF\n";
    // A inserts B and B inserts A, forming a cycle of two, and SELF inserts itself; the loops file
    // references both A and SELF from ENTITIES, and exactly one path, the line in A, is expected.
    std::string selfBlocks =
        "0\nSECTION\n2\nBLOCKS\n"
        "0\nBLOCK\n2\nA\n10\n0\n20\n0\n" +
        Line(0, 0, 1, 0) +
        "0\nINSERT\n2\nB\n8\n0\n10\n1\n20\n0\n0\nENDBLK\n"
        "0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nINSERT\n2\nA\n8\n0\n10\n0\n20\n1\n0\nENDBLK\n"
        "0\nBLOCK\n2\nSELF\n10\n0\n20\n0\n0\nINSERT\n2\nSELF\n8\n0\n10\n0\n20\n0\n0\nENDBLK\n"
        "0\nENDSEC\n";
    const std::string loops =
        Header("AC1015", "") + selfBlocks +
        Entities("0\nINSERT\n2\nA\n8\n0\n10\n0\n20\n0\n0\nINSERT\n2\nSELF\n8\n0\n10\n0\n20\n0\n") +
        "0\nEOF\n";
    // 100000 columns by 100000 rows is ten billion copies; the reader must answer with a note and
    // no paths rather than expand them.
    const std::string hugeArray =
        Header("AC1015", "") + "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nP\n10\n0\n20\n0\n" + Line(0, 0, 1, 0) +
        "0\nENDBLK\n0\nENDSEC\n" +
        Entities("0\nINSERT\n2\nP\n8\n0\n10\n0\n20\n0\n70\n100000\n71\n100000\n44\n1\n45\n1\n") + "0\nEOF\n";
    // Only the ordinary 1000-unit line is kept; the lines reaching 1e300 or holding nan, and the
    // circle at inf, are dropped with a note.
    const std::string farAway = Header("AC1015", "") +
                                Entities(Line(0, 0, 1e300, 0) + Line(0, 0, 1000, 0) +
                                         "0\nLINE\n8\n0\n10\nnan\n20\n0\n11\n1\n21\n1\n" +
                                         "0\nCIRCLE\n8\n0\n10\ninf\n20\n0\n40\n5\n") +
                                "0\nEOF\n";
    struct TCase
    {
        const char* Name;
        std::string Bytes;
        bool Read;           // a drawing comes back
        std::u16string Says; // in the error or a note
        size_t Paths;        // when read
    } cases[] = {
        {"empty", "", false, u"不是 DXF", 0},
        {"not a DXF", "hello\nworld\n", false, u"组码", 0},
        {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "xx", false, u"二进制", 0},
        {"DWG", "AC1015\0\0\0\0", false, u"DWG", 0},
        {"wrong group code", Header("AC1015", "") + "0\nSECTION\n2\nENTITIES\nLINE\n8\n", false, u"组码", 0},
        {"truncated", good.substr(0, good.rfind("0\nLINE") + 12), true, u"文件不完整", 1},
        {"section never closed",
         Header("AC1015", "") + "0\nSECTION\n2\nENTITIES\n" + Line(0, 0, 5, 5) + "0\nEOF\n", true,
         u"没有结束", 1},
        {"blocks that refer to themselves", loops, true, u"引用了自身", 1},
        {"an array of ten billion", hugeArray, true, u"阵列过大", 0},
        {"1e300, NaN and infinity", farAway, true, u"坐标无效", 1},
        {"a block that is not there",
         Header("AC1015", "") + Entities("0\nINSERT\n2\nNONE\n8\n0\n10\n0\n20\n0\n") + "0\nEOF\n", true,
         u"不存在的图块", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case is timed and must finish within 10 seconds, so a runaway read of hostile
        // input fails here.
        const auto start = std::chrono::steady_clock::now();
        const TDxfReadResult r = ReadDxf(c.Bytes);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10);
        ASSERT_EQ(r.Ok(), c.Read) << Utf16ToUtf8(CadMessageText(r.Error));
        // Refused files are checked through r.Error, while read files report their trouble through
        // the drawing's notes.
        if (!r.Ok()) {
            EXPECT_NE(CadMessageText(r.Error).find(c.Says), std::u16string::npos)
                << Utf16ToUtf8(CadMessageText(r.Error));
            continue;
        }
        EXPECT_TRUE(HasNote(*r.Drawing, c.Says));
        EXPECT_EQ(r.Drawing->Paths.size(), c.Paths);
    }
}

// Found by the fuzzer: an arc from -4.1e21 degrees turned its sweep into range 360 degrees at a time,
// which at that size never ends. Arcs and ellipses of any angles are read at once, as finite points.
TEST(DxfReader, ArcsOfHugeAnglesAreReadAtOnce)
{
    // Two arcs whose angles reach -4.1e21 or ±1e300, and an ellipse whose end parameter is 1e300;
    // every point produced must be finite.
    const std::string body = "0\nARC\n8\n0\n10\n0\n20\n0\n40\n100\n50\n-4.1e21\n51\n-270\n"
                             "0\nARC\n8\n0\n10\n0\n20\n0\n40\n100\n50\n1e300\n51\n-1e300\n"
                             "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n0\n40\n0.5\n41\n1e300\n42\n0\n";
    const auto start = std::chrono::steady_clock::now();
    const TDxfReadResult r = ReadDxf(Header("AC1015", "") + Entities(body) + "0\nEOF\n");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10);
    ASSERT_TRUE(r.Ok());
    for (const TCadPath& p : r.Drawing->Paths)
        for (const TCadPoint& q : p.Points)
            EXPECT_TRUE(std::isfinite(q.X) && std::isfinite(q.Y));
}

// Many entities: past the budget the file is refused whole; cancelling stops the read.
TEST(DxfReader, EntityBudgetAndCancel)
{
    std::string body;
    // 30000 vertical lines, three times the entity budget of 10000.
    for (int i = 0; i < 30000; ++i)
        body += Line(i, 0, i, 100);
    const std::string bytes = Header("AC1015", "") + Entities(body) + "0\nEOF\n";
    TDxfBudget budget;
    budget.MaxEntities = 10000;
    const TDxfReadResult refused = ReadDxf(bytes, budget);
    ASSERT_FALSE(refused.Ok());
    // The refusal message must name the limit, 10000.
    EXPECT_NE(CadMessageText(refused.Error).find(u"10000"), std::u16string::npos);

    int calls = 0;
    // The progress callback returns false on its third call, which stops the read; Cancelled then
    // tells this apart from a refused file.
    const TDxfReadResult cancelled = ReadDxf(bytes, {}, [&](double) { return ++calls < 3; });
    EXPECT_FALSE(cancelled.Ok());
    EXPECT_TRUE(cancelled.Cancelled);

    // MaxEntities is still 10000, and MaxBytes 1000 is far below the file's size; the message must
    // contain the size-refusal phrase.
    budget.MaxBytes = 1000;
    EXPECT_NE(CadMessageText(ReadDxf(bytes, budget).Error).find(u"文件过大"), std::u16string::npos);
}

TEST(DxfReader, PlainMTextAndPercentCodes)
{
    EXPECT_EQ(PlainMText(u"\\A1;{\\C1;\\H2.5x;主卧}\\P\\Lx\\l \\{a\\}\\\\"), u"主卧\nx {a}\\");
    // "%%%" gives "%", "%%u" gives nothing, and "%%065" gives character code 65, 'A', so the
    // result is "%A".
    EXPECT_EQ(ResolvePercentCodes(u"%%%%%u%%065"), u"%A");
}

} // namespace
