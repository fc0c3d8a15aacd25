// SPDX-License-Identifier: Apache-2.0
// Object-state snapshots (SaveObjectStates / RestoreObjectStates, and so a cancelled drag) put back
// every stored property of every class. Each row takes one object to a state, snapshots it, changes
// one property and restores: the graph must then save to the bytes it saved before the change. The
// rows come from the property tables themselves, so a property added to a table gets its rows; the
// nested objects and the extra properties that a value cannot describe have rows of their own, and a
// nested object or extra property that has none yields a failing row.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "designer/planelements.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/graphnode.h"
#include "diagram/storage/objectrecord.h"
#include "diagram/stream/propertywriter.h"
#include "diagram/stream/stream.h"
#include "platform/color.h"
#include "platform/picture.h"

namespace {

std::vector<uint8_t> Save(TGraphControl& g)
{
    TMemoryStream s;
    g.SaveToStream(s);
    return s.TakeBytes();
}

// Where two documents part, with the bytes around it, so that a failing row shows the property.
std::string Difference(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got)
{
    size_t at = 0;
    while (at < want.size() && at < got.size() && want[at] == got[at])
        ++at;
    auto around = [at](const std::vector<uint8_t>& bytes) {
        std::string text;
        const size_t from = at > 24 ? at - 24 : 0;
        for (size_t i = from; i < bytes.size() && i < at + 24; ++i)
            text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
        return text;
    };
    std::ostringstream out;
    out << "documents part at byte " << at << " of " << want.size() << " / " << got.size()
        << "\n  before: " << around(want) << "\n  after:  " << around(got);
    return out.str();
}

// The graph of a row: two nodes the links can hook to, the object under test, and the application's
// custom data of each object, which travels through the graph's stream events.
struct TScene
{
    TGraphControl G;
    TGraphNode* A = nullptr;
    TGraphNode* B = nullptr;
    TGraphObject* Object = nullptr;
    std::map<const TGraphObject*, std::string> AppData;

    explicit TScene(const TGraphObjectClass* cls)
    {
        G.OnObjectWrite = [this](TGraphControl*, TGraphObject* o, TStream& s) {
            const std::string& data = AppData[o];
            s.Write(data.data(), data.size());
        };
        G.OnObjectRead = [this](TGraphControl*, TGraphObject* o, TStream& s) {
            std::string data(static_cast<size_t>(s.Size()), '\0');
            s.ReadBuffer(data.data(), data.size());
            AppData[o] = data;
        };
        A = G.InsertNode({0, 300, 60, 360});
        B = G.InsertNode({500, 300, 560, 360});
        if (cls->IsLink())
            Object = G.InsertLink(TPoints{{200, 200}, {300, 260}, {400, 200}}, cls);
        else
            Object = G.InsertNode({20, 30, 120, 90}, cls);
    }

    TGraphLink& Link() { return static_cast<TGraphLink&>(*Object); }
    TGraphNode& Node() { return static_cast<TGraphNode&>(*Object); }
};

using TStep = std::function<void(TScene&)>;

struct TSnapshotCase
{
    std::string Name; // class, property path, variant
    const TGraphObjectClass* Class = nullptr;
    TStep Setup;  // brings the object to the state the snapshot holds
    TStep Change; // the change the restore must undo; none: the property has no rows yet
};

// A value other than v that the property takes as it is (no clamping, a member that exists).
int64_t Away(TPropertyType type, std::span<const std::string_view> members, int64_t v)
{
    switch (type) {
    case TPropertyType::ptInteger:
        return v + 1;
    case TPropertyType::ptColor:
        return v == 0x123456 ? 0x654321 : 0x123456;
    case TPropertyType::ptCharset:
        return v == GB2312_CHARSET ? DEFAULT_CHARSET : GB2312_CHARSET;
    case TPropertyType::ptEnum:
        return (v + 1) % static_cast<int64_t>(members.size());
    case TPropertyType::ptBoolean:
        return v == 0 ? 1 : 0;
    case TPropertyType::ptSet:
        return v ^ 1;
    case TPropertyType::ptString:
        break;
    }
    ADD_FAILURE() << "no other value for a string";
    return v;
}

std::u16string AwayText(const std::u16string& v)
{
    return v.empty() ? u"客厅" : v + u"2";
}

void Nothing(TScene&) {}

// "Away" rows start at the value the object has after base and move away from it; "Back" rows start
// away and return to it, which the setup leaves for the change to go back to.
template <class T>
void AddValueRows(std::vector<TSnapshotCase>& rows, const std::string& prefix, const TGraphObjectClass* cls,
                  const TPropertyDecl<T>* d, std::function<T&(TScene&)> get, TStep base = Nothing)
{
    const std::string name = prefix + std::string(d->Name);
    // Moves the value away and answers the step that sets it back.
    auto moveAway = [d, get](TScene& s) -> TStep {
        T& target = get(s);
        if (d->Type == TPropertyType::ptString) {
            const std::u16string fresh = d->GetText(target);
            d->SetText(target, AwayText(fresh));
            return [d, get, fresh](TScene& t) { d->SetText(get(t), fresh); };
        }
        const int64_t fresh = d->Get(target);
        d->Set(target, Away(d->Type, d->Members, fresh));
        return [d, get, fresh](TScene& t) { d->Set(get(t), fresh); };
    };
    rows.push_back({name + "_Away", cls, base, [moveAway](TScene& s) { moveAway(s); }});
    auto back = std::make_shared<TStep>();
    rows.push_back({name + "_Back", cls,
                    [base, moveAway, back](TScene& s) {
                        base(s);
                        *back = moveAway(s);
                    },
                    [back](TScene& s) { (*back)(s); }});
}

void AddRow(std::vector<TSnapshotCase>& rows, const TGraphObjectClass* cls, const std::string& name,
            TStep setup, TStep change)
{
    rows.push_back({std::string(cls->Name) + "_" + name, cls, std::move(setup), std::move(change)});
}

std::unique_ptr<TBitmap> Bitmap(int size, TColor color)
{
    auto bitmap = std::make_unique<TBitmap>(size, size);
    bitmap->SetPixel(0, 0, color);
    return bitmap;
}

void AddNestedRows(std::vector<TSnapshotCase>& rows, const TGraphObjectClass* cls,
                   const TNestedObject& nested)
{
    const std::string prefix = std::string(cls->Name) + "_" + std::string(nested.Name) + "_";
    if (nested.Name == "Brush") {
        for (const auto& d : BrushProperties())
            AddValueRows<TBrush>(rows, prefix, cls, &d,
                                 [](TScene& s) -> TBrush& { return s.Object->Brush(); });
    } else if (nested.Name == "Pen") {
        for (const auto& d : PenProperties())
            AddValueRows<TPen>(rows, prefix, cls, &d, [](TScene& s) -> TPen& { return s.Object->Pen(); });
    } else if (nested.Name == "Font") {
        // From the graph's font (a font property makes the font the object's own) and from a font of
        // the object's own, where every font property is in the record.
        auto font = [](TScene& s) -> TFont& { return s.Object->Font(); };
        for (const auto& d : FontProperties()) {
            AddValueRows<TFont>(rows, prefix, cls, &d, font);
            AddValueRows<TFont>(rows, prefix + "Own", cls, &d, font,
                                [](TScene& s) { s.Object->SetParentFont(false); });
        }
    } else if (nested.Name == "Background") {
        auto set = [](TScene& s) { s.Node().Background().SetGraphic(Bitmap(3, clRed)); };
        auto clear = [](TScene& s) { s.Node().Background().SetGraphic(nullptr); };
        AddRow(rows, cls, "Background_Away", Nothing, set);
        AddRow(rows, cls, "Background_Back", set, clear);
        AddRow(rows, cls, "Background_Replaced", set,
               [](TScene& s) { s.Node().Background().SetGraphic(Bitmap(2, clBlue)); });
    } else {
        rows.push_back({prefix + "NoRows", cls, Nothing, nullptr});
    }
}

void AddCustomDataRows(std::vector<TSnapshotCase>& rows, const TGraphObjectClass* cls)
{
    auto data = [](const char* text) {
        return [text](TScene& s) {
            s.Object->SetHasCustomData(true);
            s.AppData[s.Object] = text;
        };
    };
    AddRow(rows, cls, "CustomData_Away", Nothing, data("bedroom"));
    AddRow(rows, cls, "CustomData_Back", data("bedroom"),
           [](TScene& s) { s.Object->SetHasCustomData(false); });
    AddRow(rows, cls, "CustomData_Changed", data("bedroom"), data("hall"));
    AddRow(rows, cls, "CustomData_FromEmpty", data(""), data("hall"));
    AddRow(rows, cls, "CustomData_ToEmpty", data("bedroom"), data(""));
}

void AddMarginRows(std::vector<TSnapshotCase>& rows, const TGraphObjectClass* cls)
{
    auto set = [](TScene& s) { s.Node().SetBackgroundMargins({1, 2, 3, 4}); };
    AddRow(rows, cls, "BackgroundMargins_Away", Nothing, set);
    AddRow(rows, cls, "BackgroundMargins_Back", set, [](TScene& s) { s.Node().SetBackgroundMargins({}); });
}

// One end of a link: hooked since the snapshot where the points stay (the hook puts the end where it
// already was), released since, and hooked to the other node since.
void AddEndRows(std::vector<TSnapshotCase>& rows, const TGraphObjectClass* cls, bool target)
{
    const std::string end = target ? "Target" : "Source";
    auto hook = [target](bool other) {
        return [target, other](TScene& s) {
            TGraphNode* node = (target != other) ? s.B : s.A;
            ASSERT_TRUE(s.Link().Hook(target ? s.Link().PointCount() - 1 : 0, node));
        };
    };
    auto release = [target](TScene& s) {
        ASSERT_TRUE(s.Link().Unhook(target ? s.Link().PointCount() - 1 : 0));
    };
    AddRow(
        rows, cls, end + "_HookedInPlace",
        [=](TScene& s) {
            hook(false)(s);
            release(s);
        },
        hook(false));
    AddRow(rows, cls, end + "_Released", hook(false), release);
    AddRow(rows, cls, end + "_Rehooked", hook(false), hook(true));
}

void AddPointRows(std::vector<TSnapshotCase>& rows, const TGraphObjectClass* cls)
{
    auto points = [](TPoints pts) { return [pts](TScene& s) { s.Link().SetPolyline(pts); }; };
    AddRow(rows, cls, "BreakPoints_Moved", Nothing, points({{200, 200}, {300, 280}, {400, 200}}));
    AddRow(rows, cls, "BreakPoints_FromNone", points({}), points({{10, 10}, {90, 10}}));
    AddRow(rows, cls, "BreakPoints_ToNone", Nothing, points({}));
}

void AddExtraRows(std::vector<TSnapshotCase>& rows, const TGraphObjectClass* cls, const TExtraProperty& extra)
{
    if (!extra.Write)
        return; // read from older documents, never written
    if (extra.Name == "CustomData")
        AddCustomDataRows(rows, cls);
    else if (extra.Name == "BackgroundMargins")
        AddMarginRows(rows, cls);
    else if (extra.Name == "Source" || extra.Name == "Target")
        AddEndRows(rows, cls, extra.Name == "Target");
    else if (extra.Name == "BreakPoints")
        AddPointRows(rows, cls);
    else
        rows.push_back(
            {std::string(cls->Name) + "_" + std::string(extra.Name) + "_NoRows", cls, Nothing, nullptr});
}

std::vector<const TGraphObjectClass*> StoredClasses()
{
    RegisterPlanElements();
    std::vector<const TGraphObjectClass*> classes;
    for (int i = 0; i < TGraphControl::NodeClassCount(); ++i)
        classes.push_back(TGraphControl::NodeClasses(i));
    for (int i = 0; i < TGraphControl::LinkClassCount(); ++i)
        classes.push_back(TGraphControl::LinkClasses(i));
    return classes;
}

std::vector<TSnapshotCase> SnapshotCases()
{
    std::vector<TSnapshotCase> rows;
    for (const TGraphObjectClass* cls : StoredClasses()) {
        const TGraphClassProperties& props = cls->PropertyTable();
        for (const TGraphPropertyEntry& e : props.Published) {
            if (e.Value)
                AddValueRows<TGraphObject>(rows, std::string(cls->Name) + "_", cls, e.Value,
                                           [](TScene& s) -> TGraphObject& { return *s.Object; });
            else
                AddNestedRows(rows, cls, *e.Nested);
        }
        for (const TExtraProperty& x : props.Extra)
            AddExtraRows(rows, cls, x);
    }
    return rows;
}

std::string CaseName(const ::testing::TestParamInfo<TSnapshotCase>& info)
{
    return info.param.Name;
}

struct SnapshotTest : ::testing::TestWithParam<TSnapshotCase>
{
};

} // namespace

TEST_P(SnapshotTest, RestoringPutsBackWhatTheSnapshotHeld)
{
    const TSnapshotCase& c = GetParam();
    ASSERT_TRUE(c.Change) << "no snapshot rows for this stored property yet";
    TScene s(c.Class);
    ASSERT_NE(s.Object, nullptr);
    c.Setup(s);
    const auto before = Save(s.G);
    const std::string dataBefore = s.AppData[s.Object];

    TMemoryStream snapshot;
    {
        TGraphObjectList list;
        list.Add(s.Object);
        s.G.SaveObjectStates(snapshot, list);
    }
    c.Change(s);
    ASSERT_TRUE(Save(s.G) != before || s.AppData[s.Object] != dataBefore) << "the change shows nowhere";

    snapshot.SetPosition(0);
    s.G.RestoreObjectStates(snapshot);
    const auto after = Save(s.G);
    EXPECT_TRUE(after == before) << Difference(before, after);
    EXPECT_EQ(s.AppData[s.Object], dataBefore) << "the application's custom data";
}

INSTANTIATE_TEST_SUITE_P(EveryStoredProperty, SnapshotTest, ::testing::ValuesIn(SnapshotCases()), CaseName);

// Restoring hooks and releases the ends in the graph's lists too, not only in what the link saves.
TEST(SnapshotLinks, RestoredEndsStandInTheLinkListsOfTheNodes)
{
    RegisterPlanElements();
    TScene s(&TGraphLink::ClassInfo);
    TGraphLink& link = s.Link();
    ASSERT_TRUE(link.Hook(0, s.A));
    TMemoryStream snapshot;
    {
        TGraphObjectList list;
        list.Add(&link);
        s.G.SaveObjectStates(snapshot, list);
    }
    ASSERT_TRUE(link.Hook(0, s.B));
    ASSERT_TRUE(link.Hook(link.PointCount() - 1, s.A));
    snapshot.SetPosition(0);
    s.G.RestoreObjectStates(snapshot);
    EXPECT_EQ(link.Source(), s.A);
    EXPECT_EQ(link.Target(), nullptr);
    EXPECT_EQ(s.A->LinkOutputCount(), 1);
    EXPECT_EQ(s.A->LinkInputCount(), 0);
    EXPECT_EQ(s.B->LinkOutputCount(), 0);
    EXPECT_EQ(s.B->LinkInputCount(), 0);
    // The restored end follows its node again.
    const TPoint start = link.Points(0);
    s.A->SetBoundsRect({0, 340, 60, 400});
    EXPECT_NE(link.Points(0), start);
}

// The entry of an object that left the graph is passed over, every property of its complete record
// with it (the margins are four values), and the entries after it still come back.
TEST(SnapshotRecords, AnEntryWhoseObjectIsGoneIsPassedOver)
{
    RegisterPlanElements();
    TScene s(&TRectangularNode::ClassInfo);
    const auto withoutA = [&] {
        TScene t(&TRectangularNode::ClassInfo);
        t.A->Free();
        return Save(t.G);
    }();
    TMemoryStream snapshot;
    {
        TGraphObjectList list;
        list.Add(s.A);
        list.Add(s.Object);
        s.G.SaveObjectStates(snapshot, list);
    }
    s.A->Free();
    s.Object->SetText(u"客厅");
    s.Object->Pen().SetWidth(5);
    snapshot.SetPosition(0);
    s.G.RestoreObjectStates(snapshot);
    EXPECT_EQ(snapshot.Position(), snapshot.Size());
    const auto after = Save(s.G);
    EXPECT_TRUE(after == withoutA) << Difference(withoutA, after);
}

// A complete record is written in the document syntax: as the record of a document it loads into a new
// graph to the same document as the object it was written from, its "none" values reading as none.
TEST(SnapshotRecords, ACompleteRecordLoadsAsADocumentRecord)
{
    for (const TGraphObjectClass* cls : StoredClasses()) {
        for (const bool bare : {false, true}) {
            SCOPED_TRACE(std::string(cls->Name) + (bare ? " without points" : ""));
            if (bare && !cls->IsLink())
                continue;
            TGraphControl g;
            TGraphObject* o = cls->IsLink() ? static_cast<TGraphObject*>(g.InsertLink(
                                                  bare ? TPoints{} : TPoints{{0, 0}, {50, 10}}, cls))
                                            : g.InsertNode({5, 6, 70, 80}, cls);
            ASSERT_NE(o, nullptr);
            TMemoryStream document;
            document.Write("0.GS", 4);
            document.WriteInt32(1);
            document.WriteInt32(static_cast<int32_t>(cls->Name.size() + 1));
            document.Write(cls->Name.data(), cls->Name.size());
            document.WriteByte(0);
            const uint64_t header = document.Size();
            TPropertyWriter writer(document);
            WriteObjectRecord(writer, *o, TRecordMode::rmComplete);
            TMemoryStream plain;
            TPropertyWriter plainWriter(plain);
            WriteObjectRecord(plainWriter, *o);
            EXPECT_GT(document.Size() - header, plain.Size()) << "the defaults are in the complete record";

            TGraphControl h;
            document.SetPosition(0);
            h.LoadFromStream(document);
            EXPECT_EQ(Save(h), Save(g));
        }
    }
}

// The drag keeps its snapshot in UndoStorage: a cancelled drag undoes a caption, pen, brush and font
// changed while it ran, along with the move.
TEST(SnapshotDrag, ACancelledDragPutsBackPropertiesChangedDuringIt)
{
    RegisterPlanElements();
    TScene s(&TRectangularNode::ClassInfo);
    const auto before = Save(s.G);
    TGraphObject& node = *s.Object;
    ASSERT_TRUE(node.BeginDrag({50, 50}, hitBody));
    node.DragBy(15, 5, false);
    node.SetText(u"客厅");
    node.Pen().SetWidth(3);
    node.Brush().SetColor(0x123456);
    node.Font().SetSize(14);
    ASSERT_TRUE(Save(s.G) != before);
    node.EndDrag(false);
    const auto after = Save(s.G);
    EXPECT_TRUE(after == before) << Difference(before, after);
}
