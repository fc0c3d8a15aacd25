// SPDX-License-Identifier: Apache-2.0
// The document format and storage against the engine: exact bytes, value encodings, renumbering,
// merging, conversion, drag snapshots, custom data and the plan elements, and the round trip of every
// golden folder of tests/data that loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/nodeshapes.h"
#include "diagram/stream/propertyreader.h"
#include "diagram/stream/propertywriter.h"
#include "diagram/stream/stream.h"
#include "platform/errors.h"
#include "platform/picture.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector instead
// of an error.
std::vector<uint8_t> Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Fixture(const std::string& c, const std::string& file = "input.fpd")
{
    return Slurp(fs::path(DOMIPLAN_DATA_DIR) / c / file);
}

// Saves the whole control into a fresh memory stream and hands back its bytes; the worked example
// shows that such a save also clears the Modified flag.
std::vector<uint8_t> Save(TGraphControl& g)
{
    TMemoryStream s;
    g.SaveToStream(s);
    return s.TakeBytes();
}

void Load(TGraphControl& g, const std::vector<uint8_t>& bytes)
{
    TMemoryStream s(bytes);
    g.LoadFromStream(s);
}

// The offset is passed to the control as asked. The control decides how far objects really move,
// and the merge offset tests show it being cut down near the edges.
void Merge(TGraphControl& g, const std::vector<uint8_t>& bytes, int dx = 0, int dy = 0)
{
    TMemoryStream s(bytes);
    g.MergeFromStream(s, dx, dy);
}

// Identifiers in the order of Objects(), so the expectations check both the numbers and the list
// position each object ended in.
std::vector<uint32_t> IDs(const TGraphControl& g)
{
    std::vector<uint32_t> ids;
    for (int i = 0; i < g.Objects().Count(); ++i)
        ids.push_back(g.Objects().Items(i)->ID());
    return ids;
}

// The plan element classes are registered once, before any test runs, so documents holding them
// can be read; each test then starts with an empty control G.
struct StreamTest : ::testing::Test
{
    static void SetUpTestSuite() { RegisterPlanElements(); }
    TGraphControl G;
};

// The folders of tests/data whose document loads, found when the program starts, in name order.
std::vector<std::string> LoadableFolders()
{
    std::vector<std::string> folders;
    // A folder counts only if it has an input.fpd and no expected_error.txt, so folders holding an
    // expected error are left out.
    for (const auto& e : fs::directory_iterator(DOMIPLAN_DATA_DIR))
        if (fs::exists(e.path() / "input.fpd") && !fs::exists(e.path() / "expected_error.txt"))
            folders.push_back(e.path().filename().string());
    // Directory iteration order is unspecified, so sorting keeps the case list and its order the
    // same on every machine.
    std::sort(folders.begin(), folders.end());
    return folders;
}

// The folder's name as the case name, so that a failure names its fixture.
std::string FolderName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    // Test parameter names may hold only letters, digits and underscores, so every other character
    // becomes an underscore: a folder merge-clash.v2 would be named merge_clash_v2.
    for (char& ch : name)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
            ch = '_';
    return name;
}

struct StreamGolden : ::testing::TestWithParam<std::string>
{
    // Same registration as StreamTest, needed again because each fixture's SetUpTestSuite runs
    // only for its own suite.
    static void SetUpTestSuite() { RegisterPlanElements(); }
};

} // namespace

TEST_F(StreamTest, WorkedExampleIsWrittenByteForByteAndReadBack)
{
    // The first object made in an empty control takes identifier 1, which both the fixture's bytes
    // and the check after loading depend on.
    auto* n = TGraphNode::CreateNew<TRectangularNode>(&G, {10, 20, 50, 120});
    n->SetText(u"卧");
    const auto expected = Fixture("worked_example");
    EXPECT_EQ(Save(G), expected);
    EXPECT_FALSE(G.Modified());

    TGraphControl h;
    Load(h, expected);
    ASSERT_EQ(h.Objects().Count(), 1);
    auto* r = dynamic_cast<TRectangularNode*>(h.Objects().Items(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ID(), 1u);
    EXPECT_EQ(r->Text(), u"卧");
    EXPECT_EQ(r->BoundsRect(), TRect(10, 20, 50, 120));
    // osLoading marks an object while it is being read and must be gone once the load finishes; a
    // failed load leaves it set, as a later test shows.
    EXPECT_FALSE(r->States().Has(TGraphObjectState::osLoading));
    // Saving the loaded copy must give the same bytes again, so nothing read is lost or written
    // back differently.
    EXPECT_EQ(Save(h), expected);
}

TEST_F(StreamTest, StringsTakeTheShortestKind)
{
    struct Case
    {
        std::u16string Text;
        TValueType Tag;
    } cases[] = {
        {u"Tahoma", TValueType::vaString},
        {u"卧室", TValueType::vaWString},
        {u"ab卧", TValueType::vaUTF8String},
        {std::u16string(256, u'x'), TValueType::vaLString},
        {std::u16string(255, u'x'), TValueType::vaString},
        {u"", TValueType::vaWString},         // 0 bytes is not fewer than 0 units: the rule says UTF-16
        {u"a\xD800z", TValueType::vaWString}, // a lone surrogate has no exact UTF-8 form
    };
    // The first byte written is the value tag. The expectations agree with ASCII text up to 255
    // characters taking the short form and 256 the long one, and with other text taking UTF-8 only
    // when it needs fewer bytes than UTF-16: 卧室 is 6 bytes against 4, ab卧 is 5 against 6.
    for (const auto& c : cases) {
        TMemoryStream s;
        TPropertyWriter(s).WriteString(c.Text);
        EXPECT_EQ(static_cast<TValueType>(s.Bytes()[0]), c.Tag);
        // The writer leaves the position at the end, so the stream is rewound before the reader
        // reads the same bytes back.
        s.SetPosition(0);
        EXPECT_EQ(TPropertyReader(s).ReadString(), c.Text);
    }
}

TEST_F(StreamTest, IntegersTakeTheSmallestTag)
{
    struct Case
    {
        int64_t Value;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {0, {2, 0}},
        {-128, {2, 0x80}},
        {127, {2, 0x7F}},
        {128, {3, 0x80, 0}},
        {-129, {3, 0x7F, 0xFF}},
        {32767, {3, 0xFF, 0x7F}},
        {-32769, {4, 0xFF, 0x7F, 0xFF, 0xFF}},
        {2147483647, {4, 0xFF, 0xFF, 0xFF, 0x7F}},
        {2147483648, {19, 0, 0, 0, 0x80, 0, 0, 0, 0}},
    };
    // Each value is one tag byte followed by its little-endian bytes in the narrowest signed width
    // that holds it. 127 fits one byte (tag 2), 128 needs two (tag 3, 0x80 0x00), -32769 needs
    // four (tag 4), and 2147483648, just past the 32-bit range, takes tag 19 with eight bytes.
    for (const auto& c : cases) {
        TMemoryStream s;
        TPropertyWriter(s).WriteInteger(c.Value);
        EXPECT_EQ(std::vector<uint8_t>(s.Bytes().begin(), s.Bytes().end()), c.Bytes) << c.Value;
    }
}

TEST_F(StreamTest, ALinkAtItsDefaultsIsStoredAsItsIdentifierAlone)
{
    // A link inserted without points has nothing but its identifier 1 away from the defaults.
    auto* link = G.InsertLink(TPoints{});
    ASSERT_NE(link, nullptr);
    TMemoryStream s;
    link->SaveToStream(s);
    // The record is TPF0, the class name length 22 and the 22 characters of
    // TGraphStreamableObject, then a 0 byte. Next come the property name ID with its length 2 and
    // the value as one-byte integer tag 2 with value 1, and two 0 bytes end the property list and
    // the record.
    std::vector<uint8_t> expected = {'T', 'P', 'F', '0', 22};
    for (char c : std::string_view("TGraphStreamableObject"))
        expected.push_back(static_cast<uint8_t>(c));
    for (int b : {0, 2, 'I' + 0, 'D' + 0, 2, 1, 0, 0})
        expected.push_back(static_cast<uint8_t>(b));
    EXPECT_EQ(std::vector<uint8_t>(s.Bytes().begin(), s.Bytes().end()), expected);
}

TEST_F(StreamTest, MergingTheSameDocumentRenumbersAndLinksFollow)
{
    Load(G, Fixture("merge_clash"));
    EXPECT_EQ(IDs(G), (std::vector<uint32_t>{1, 2, 3}));
    // Cleared first, so that the check after the merge shows that the merge itself sets Modified.
    G.SetModified(false);
    // The second copy clashes on every identifier, so its objects take 4, 5 and 6 in order. Its
    // link must be rewired to the renumbered copies, not to the originals at 1 and 2.
    Merge(G, Fixture("merge_clash"));
    EXPECT_EQ(IDs(G), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    auto* merged = static_cast<TGraphLink*>(G.Objects().Items(5));
    EXPECT_EQ(merged->Source(), G.Objects().Items(3));
    EXPECT_EQ(merged->Target(), G.Objects().Items(4));
    EXPECT_TRUE(G.Modified());
    EXPECT_EQ(G.SelectedObjects().Count(), 0);
    EXPECT_EQ(G.FindObjectByID(5), G.Objects().Items(4));
}

TEST_F(StreamTest, IdentifierZeroAndDuplicatesEndUnique)
{
    // Nodes 5, 5, none, and a link (identifier 0) hooked to 5: the last 5 keeps its number and the
    // link, the others are numbered alone.
    Load(G, Fixture("id_clash"));
    // The losers are numbered in list order: the first 5 becomes 6, the node without a number
    // becomes 7 and the link becomes 8. The link's reference to 5 resolves to the second node, at
    // index 1.
    EXPECT_EQ(IDs(G), (std::vector<uint32_t>{6, 5, 7, 8}));
    auto* link = static_cast<TGraphLink*>(G.Objects().Items(3));
    EXPECT_EQ(link->Source(), G.Objects().Items(1));
}

TEST_F(StreamTest, MergeOffsetIsConfinedToTheBounds)
{
    struct Case
    {
        int DX, DY;
        TRect First; // bounds of the first merged node afterwards
    } cases[] = {
        {0, 0, {10, 10, 50, 50}},
        {-500, 20, {0, 30, 40, 70}},
        {5, -3, {15, 7, 55, 47}},
        {70000, 0, {65535 - 149 + 10 - 1, 10, 65535 - 149 + 50 - 1, 50}},
    };
    // Each case merges into a fresh empty control. With -500 the left edge stops at 0, so the node
    // moves by only -10 while the y offset of 20 applies in full; with 70000 the x offset is cut
    // so the merged objects end within the coordinate limit.
    for (const auto& c : cases) {
        TGraphControl g;
        Merge(g, Fixture("merge_clash"), c.DX, c.DY);
        EXPECT_EQ(g.Objects().Items(0)->BoundsRect(), c.First) << c.DX << "," << c.DY;
    }
}

TEST_F(StreamTest, AFailedLoadKeepsWhatWasReadBefore)
{
    // The load throws after one object has been added; that object is kept, still marked
    // osLoading, and the control counts as modified.
    TMemoryStream s(Fixture("err_class_not_found"));
    EXPECT_THROW(G.LoadFromStream(s), EGraphStreamError);
    ASSERT_EQ(G.Objects().Count(), 1);
    EXPECT_TRUE(G.Objects().Items(0)->States().Has(TGraphObjectState::osLoading));
    EXPECT_TRUE(G.Modified());
    // Event suspension is undone even though the load ended by throwing.
    EXPECT_FALSE(G.QueryEventsSuspended());

    TMemoryStream bad(Fixture("err_signature"));
    EXPECT_THROW(G.LoadFromStream(bad), EGraphStreamError);
    EXPECT_EQ(G.Objects().Count(), 1); // no signature: nothing changed
}

TEST_F(StreamTest, ConversionTakesThePlaceOfTheOldObject)
{
    auto* a = TGraphNode::CreateNew<TRectangularNode>(&G, {0, 0, 40, 40});
    auto* b = TGraphNode::CreateNew<TRectangularNode>(&G, {100, 0, 140, 40});
    auto* c = TGraphNode::CreateNew<TRectangularNode>(&G, {200, 0, 240, 40});
    auto* link = G.InsertLink(a, b);
    ASSERT_NE(link, nullptr);
    b->SetText(u"厨房");
    b->SetSelected(true);
    // The identifier is read before the conversion so that it can be compared with the new
    // object's.
    const uint32_t id = b->ID();

    // The result must take over everything tied to b: list index 1, its selection (still one
    // selected object, not two), and the link from a, whose target now points at it.
    TGraphObject* e = b->ConvertTo(&TEllipticNode::ClassInfo);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(std::string(e->ClassName()).c_str(), "TEllipticNode");
    EXPECT_EQ(e->ID(), id);
    EXPECT_EQ(e->Text(), u"厨房");
    EXPECT_EQ(e->BoundsRect(), TRect(100, 0, 140, 40));
    EXPECT_EQ(G.Objects().IndexOf(e), 1);
    EXPECT_TRUE(e->Selected());
    EXPECT_EQ(G.SelectedObjects().Count(), 1);
    EXPECT_EQ(link->Target(), e);
    EXPECT_EQ(e->LinkInputCount(), 1);
    // The indexes know the new object: by identifier, by place and in drawing order.
    EXPECT_EQ(G.FindObjectByID(id), e);
    EXPECT_EQ(G.FindObjectAt(120, 20), e);
    e->BringToFront();
    EXPECT_EQ(G.Objects().IndexOf(e), G.Objects().Count() - 1);

    // Across kinds nothing happens.
    EXPECT_EQ(c->ConvertTo(&TGraphLink::ClassInfo), c);
    // A null class is refused the same way, returning c itself.
    EXPECT_EQ(c->ConvertTo(nullptr), c);
}

TEST_F(StreamTest, ACancelledDragPutsTheObjectsBack)
{
    auto* a = TGraphNode::CreateNew<TRectangularNode>(&G, {0, 0, 40, 40});
    auto* b = TGraphNode::CreateNew<TRectangularNode>(&G, {100, 0, 140, 40});
    // Cleared so that the checks after cancelling prove the drag left no change behind.
    G.SetModified(false);
    a->SetSelected(true);
    b->SetSelected(true);
    int queries = 0;
    // Counts each time the control asks whether an object may be removed.
    G.OnCanRemoveObject = [&](TGraphControl*, TGraphObject*, bool&) { ++queries; };
    // A drag started on a's body also moves the other selected node b, and it puts an entry in the
    // undo storage before anything moves.
    ASSERT_TRUE(a->BeginDrag({10, 10}, hitBody));
    EXPECT_GT(G.UndoStorage().Size(), 0u);
    a->DragBy(30, 5, false);
    EXPECT_EQ(b->BoundsRect(), TRect(130, 5, 170, 45));
    // Cancelling must undo everything the drag began, so the checks cover both bounds, the
    // Modified flag, the undo storage, event suspension and whether b can still be deleted.
    a->EndDrag(false);
    EXPECT_EQ(a->BoundsRect(), TRect(0, 0, 40, 40));
    EXPECT_EQ(b->BoundsRect(), TRect(100, 0, 140, 40));
    EXPECT_FALSE(G.Modified());
    EXPECT_EQ(G.UndoStorage().Size(), 0u);
    EXPECT_FALSE(G.QueryEventsSuspended());
    EXPECT_TRUE(b->CanDelete());
    EXPECT_EQ(queries, 1);

    ASSERT_TRUE(a->BeginDrag({10, 10}, hitBody));
    a->DragBy(8, 0, false);
    // Committing keeps the moved bounds: a shifts 8 to the right and the control becomes modified.
    a->EndDrag(true);
    EXPECT_EQ(a->BoundsRect(), TRect(8, 0, 48, 40));
    EXPECT_TRUE(G.Modified());
}

TEST_F(StreamTest, CustomDataTravelsThroughTheEvents)
{
    auto* n = TGraphNode::CreateNew<TRectangularNode>(&G, {0, 0, 40, 40});
    // With the flag set, saving calls OnObjectWrite for this node with a stream for its own data.
    n->SetHasCustomData(true);
    G.OnObjectWrite = [](TGraphControl*, TGraphObject* o, TStream& s) {
        const std::string text = "room " + std::to_string(o->ID());
        s.Write(text.data(), text.size());
    };
    const auto bytes = Save(G);
    TGraphControl h;
    std::string got;
    // The stream given to OnObjectRead holds exactly what was written, so sizing the buffer by
    // s.Size() reads back the six bytes of "room 1" and no more.
    h.OnObjectRead = [&](TGraphControl*, TGraphObject*, TStream& s) {
        got.resize(static_cast<size_t>(s.Size()));
        s.ReadBuffer(got.data(), got.size());
    };
    Load(h, bytes);
    EXPECT_EQ(got, "room 1");
    // The flag itself is stored, so the loaded node has it set again.
    EXPECT_TRUE(h.Objects().Items(0)->HasCustomData());
}

TEST_F(StreamTest, WallLinesKeepTheirPenWhateverTheSettingsWhenReopened)
{
    // The wall takes its width from WallPenWidth when it is created; changing the setting
    // afterwards leaves the existing wall at 1.
    WallPenWidth = 1;
    auto* wall = TGraphLink::CreateNew<TWallLine>(&G, nullptr, {{0, 0}, {100, 0}}, nullptr);
    WallPenWidth = 4;
    EXPECT_EQ(wall->Pen().Width(), 1);
    EXPECT_EQ(wall->EndStyle(), TLinkBeginEndStyle::lsNone);
    EXPECT_EQ(wall->Options(), TGraphObjectOptions(TGraphObjectOption::goSelectable));
    const auto bytes = Save(G);
    // Settings changed before loading must not reach the loaded wall, whose pen comes from the
    // document: width 1 and black.
    WallPenWidth = 8;
    WallPenColor = clRed;
    TGraphControl h;
    Load(h, bytes);
    // Restored before the assertions, so a failing ASSERT cannot leave the changed settings to
    // later tests.
    WallPenWidth = 4;
    WallPenColor = clBlack;
    ASSERT_EQ(h.Objects().Count(), 1);
    EXPECT_EQ(h.Objects().Items(0)->Pen().Width(), 1);
    EXPECT_EQ(h.Objects().Items(0)->Pen().Color(), clBlack);
}

TEST_F(StreamTest, PictureAndTextBoxElementsFromThePalette)
{
    const fs::path bmp = fs::temp_directory_path() / "domiplan_stream_test_40x60.bmp";
    // A 40 by 60 bitmap is written to the temporary directory so that the image node can be made
    // from a real file.
    TBitmap(40, 60).SaveToFile(bmp);
    auto* image = TFPImageNode::Create2(&G, bmp);
    // Removed at once; the third Create2 below then finds no file, throws EPlatformError and adds
    // nothing, which the count of 2 shows.
    fs::remove(bmp);
    EXPECT_EQ(image->BoundsRect(), TRect(0, 0, 40, 60));
    auto* text = TFPTextBoxNode::Create2(&G, u"卧");
    // A text box made from text alone starts at 0, 0 with 100 by 40 bounds.
    EXPECT_EQ(text->BoundsRect(), TRect(0, 0, 100, 40));
    EXPECT_EQ(text->Text(), u"卧");
    EXPECT_THROW(TFPImageNode::Create2(&G, bmp), EPlatformError);
    EXPECT_EQ(G.Objects().Count(), 2);

    TGraphControl h;
    // The picture file is gone by now, so the 40 pixel width read back must come from the saved
    // document itself.
    Load(h, Save(G));
    EXPECT_EQ(h.Objects().Items(0)->ClassType(), &TFPImageNode::ClassInfo);
    EXPECT_EQ(static_cast<TGraphNode*>(h.Objects().Items(0))->Background().Width(), 40);
    EXPECT_EQ(h.Objects().Items(1)->Text(), u"卧");
}

TEST_F(StreamTest, AFailedSaveLeavesTheFileAndTheModifiedFlag)
{
    TGraphNode::CreateNew<TRectangularNode>(&G, {0, 0, 40, 40});
    const fs::path dir = fs::temp_directory_path() / "domiplan_stream_test_dir";
    fs::create_directories(dir);
    // Saving onto a directory path fails with EPlatformError, and the Modified flag stays set
    // because nothing was saved.
    EXPECT_THROW(G.SaveToFile(dir), EPlatformError);
    EXPECT_TRUE(G.Modified());
    const fs::path file = dir / "plan.fpd";
    // A save to a real file clears the flag, and the file loads back into another control with its
    // one node.
    G.SaveToFile(file);
    EXPECT_FALSE(G.Modified());
    TGraphControl h;
    h.LoadFromFile(file);
    EXPECT_EQ(h.Objects().Count(), 1);
    fs::remove_all(dir);
}

TEST_F(StreamTest, MergingObjectsWithoutAreaOrWithAFarOffsetStaysInRange)
{
    // A link without points has no area: it must not stretch the merged bounds, and nothing moves.
    G.InsertLink(TPoints{});
    // The link without points is saved alone as the document to merge.
    const auto pointless = Save(G);
    TGraphControl h;
    // It is merged with an offset and still arrives, its empty area adding nothing to the merged
    // bounds.
    Merge(h, pointless, 7, 7);
    EXPECT_EQ(h.Objects().Count(), 1);
    // The extreme offsets must not overflow. The worked example's 40 by 100 rectangle is pushed to
    // the right edge, ending at 65535 and so starting at 65495, and to the top, starting at 0 and
    // ending at 100.
    Merge(h, Fixture("worked_example"), INT32_MAX, INT32_MIN);
    EXPECT_EQ(h.Objects().Items(1)->BoundsRect(), TRect(65535 - 40, 0, 65535, 100));
}

TEST_F(StreamTest, BreakPointsTakeTheirLengthFromTheCount)
{
    // Builds a payload from int32 values written one after another, then appends raw tail bytes
    // that stand as a value cut short.
    const auto bytes = [](std::initializer_list<int32_t> values, std::initializer_list<uint8_t> tail = {}) {
        TMemoryStream s;
        for (int32_t v : values)
            s.WriteInt32(v);
        s.Write(std::data(tail), tail.size());
        return s.TakeBytes();
    };
    constexpr int32_t kCap = 1'048'576; // points a count may claim beyond those its payload covers
    // The first int32 is the point count and the rest are X, Y pairs. The count alone sets the
    // length: points the payload lacks become (0, 0), extra payload is ignored, and a partial
    // value takes its bytes from the low end with the rest 0, so 0x34 0x12 reads as 0x1234. Up to
    // kCap points beyond the covered ones are allowed, a cut-off point counting as covered; a
    // larger count, a negative one or a cut-off count is refused.
    struct Case
    {
        const char* Name;
        std::vector<uint8_t> Payload;
        int32_t Count; // -1: the payload is refused
        TPoints Head;  // the points the payload covers; all after them are (0, 0)
    } cases[] = {
        {"count above the payload", bytes({3, 10, 20, 300, 40}), 3, {{10, 20}, {300, 40}}},
        {"count below the payload", bytes({1, 10, 20, 300, 40}), 1, {{10, 20}}},
        {"count equal to the payload", bytes({2, 10, 20, -300, -40}), 2, {{10, 20}, {-300, -40}}},
        {"no point bytes", bytes({2}), 2, {}},
        {"zero count", bytes({0, 10, 20}), 0, {}},
        {"a point cut after X", bytes({2, 10, 20, -5}), 2, {{10, 20}, {-5, 0}}},
        {"a point cut inside X", bytes({2, 10, 20}, {0x34, 0x12}), 2, {{10, 20}, {0x1234, 0}}},
        {"a point cut inside Y", bytes({1, 7}, {0xFF}), 1, {{7, 0xFF}}},
        {"the cap of uncovered points", bytes({kCap}), kCap, {}},
        {"the cap after a covered point", bytes({kCap + 1, 7, 8}), kCap + 1, {{7, 8}}},
        {"a cut-off point is covered", bytes({kCap + 1, 7}), kCap + 1, {{7, 0}}},
        {"one beyond the cap", bytes({kCap + 1}), -1, {}},
        {"one beyond the cap after a point", bytes({kCap + 2, 7, 8}), -1, {}},
        {"hostile count", bytes({INT32_MAX, 1, 2}), -1, {}},
        {"negative count", bytes({-1, 10, 20}), -1, {}},
        {"the count itself cut off", {3, 0}, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream record;
        TPropertyWriter w(record);
        // Each case gets a fresh control and a link with two known points, so a refused payload
        // can be seen to leave the polyline as it was.
        TGraphControl g;
        auto* link = g.InsertLink(TPoints{{1, 1}, {2, 2}});
        ASSERT_NE(link, nullptr);
        // The record is written by hand: the header, the link's own identifier, the BreakPoints
        // property as binary, then the two list ends.
        w.WriteRecordHeader("TGraphStreamableObject");
        w.WritePropName("ID");
        w.WriteInteger(link->ID());
        w.WritePropName("G.BreakPoints");
        w.WriteBinary(c.Payload);
        w.WriteListEnd();
        w.WriteListEnd();
        record.SetPosition(0);
        // A refusal throws EGraphStreamError naming the class and property, and it must not touch
        // the points.
        if (c.Count < 0) {
            try {
                link->LoadFromStream(record);
                ADD_FAILURE() << "loaded";
            } catch (const EGraphStreamError& e) {
                EXPECT_STREQ(e.what(),
                             "Error reading TGraphStreamableObject.G.BreakPoints: Stream read error");
            }
            EXPECT_EQ(link->Polyline(), (TPoints{{1, 1}, {2, 2}}));
            continue;
        }
        link->LoadFromStream(record);
        TPoints expected = c.Head;
        // The covered points padded with (0, 0) up to the count, more than a million of them in
        // the cap cases.
        expected.resize(static_cast<size_t>(c.Count));
        EXPECT_TRUE(link->Polyline() == expected) << link->PointCount() << " points";
    }
}

// Fuzzer findings and older or odd documents included: what loads must save, load and save again to
// the same bytes.
TEST_P(StreamGolden, RoundTripsAfterLoading)
{
    TGraphControl g, h;
    Load(g, Fixture(GetParam()));
    const auto first = Save(g);
    // The second save is compared with the first, not with input.fpd, so an older or odd fixture
    // passes as long as the form it saves to is stable.
    Load(h, first);
    EXPECT_EQ(Save(h), first);
}

INSTANTIATE_TEST_SUITE_P(Data, StreamGolden, ::testing::ValuesIn(LoadableFolders()), FolderName);
