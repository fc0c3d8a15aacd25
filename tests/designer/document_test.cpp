// SPDX-License-Identifier: Apache-2.0
// The designer's document logic without a window: palette effects, placing, rotating, captions, the
// action rules, and the file commands' questions answered by a scripted prompt.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "designer/actions.h"
#include "designer/palette.h"
#include "designer/plandocument.h"
#include "designer/planelements.h"
#include "designer/ui/walldialog.h"
#include "diagram/graphcontrol.h"

namespace {

namespace fs = std::filesystem;

// Answers the document's questions from fields the test sets, and counts them. By default it
// answers Cancel and gives no path, so an unscripted question cancels.
class TScriptedPrompt : public TPlanPrompt
{
public:
    TAnswer AskSaveChanges() override
    {
        ++Questions;
        return Answer;
    }
    // An empty SavePath stands for a cancelled save dialog. Dialogs counts how often the document
    // asked for a path.
    std::optional<fs::path> AskSavePath() override
    {
        ++Dialogs;
        return SavePath;
    }
    // Records each path the document refused to overwrite because the plan is read-only.
    void TellReadOnlyKept(const fs::path& path) override { Refused.push_back(path); }
    TAnswer Answer = TAnswer::Cancel;
    std::optional<fs::path> SavePath;
    int Questions = 0;
    int Dialogs = 0;
    std::vector<fs::path> Refused;
};

class DocumentTest : public ::testing::Test
{
protected:
    // doc is built over g, so g must stay declared before doc, since members are initialised in
    // declaration order. The global WallPenWidth is set to 4 for every test.
    DocumentTest() : doc(g, DESIGNER_FOLDER) { WallPenWidth = 4; }
    TGraphControl g;
    TPlanDocument doc;
    QTemporaryDir dir;
    // Builds a path inside the fixture's temporary folder, which is removed along with the
    // fixture.
    fs::path Temp(const char* name) const
    {
        return fs::path(dir.filePath(QString::fromLatin1(name)).toStdString());
    }
};

TEST_F(DocumentTest, ARoomNameIsPlacedWhereTheCanvasIsPressed)
{
    doc.PaletteClick(1, 2); // 卧
    // The pending box already exists in the graph but stays invisible until it is placed.
    TGraphObject* box = doc.PendingElement();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->Visible());
    EXPECT_TRUE(doc.PlacePending({200, 150}));
    EXPECT_EQ(doc.PendingElement(), nullptr);
    EXPECT_TRUE(box->Visible());
    EXPECT_EQ(box->Text(), u"卧");
    // The pressed point becomes the top-left corner of a 100 x 40 box: (200, 150) to (300, 190).
    EXPECT_EQ(box->BoundsRect(), TRect(200, 150, 300, 190));
    EXPECT_FALSE(doc.PlacePending({0, 0})); // nothing left to place
}

TEST_F(DocumentTest, PicturesComeFromTheLibraryAtTheirOwnSize)
{
    doc.PaletteClick(3, 1); // the double bed, 200 x 150 cm at 2 cm a pixel
    ASSERT_NE(doc.PendingElement(), nullptr);
    doc.PlacePending({40, 60});
    ASSERT_EQ(g.Objects().Count(), 1);
    EXPECT_TRUE(g.Objects().Items(0)->InheritsFrom(&TFPImageNode::ClassInfo));
    // 200 x 150 cm at 2 cm a pixel gives 100 x 75 pixels, so pressing at (40, 60) yields (40, 60)
    // to (140, 135).
    EXPECT_EQ(g.Objects().Items(0)->BoundsRect(), TRect(40, 60, 140, 135));
}

TEST_F(DocumentTest, AReplacedPendingElementIsRemovedAndToolsKeepTheirMode)
{
    doc.PaletteClick(0, 3); // 插入矩形
    doc.PaletteClick(1, 0);
    doc.PaletteClick(1, 1); // replaces the first text box before it was placed
    EXPECT_EQ(g.Objects().Count(), 1);
    // Only the second room name, item 1 (房), remains; the earlier unplaced box was removed, not
    // left hidden.
    EXPECT_EQ(g.Objects().Items(0)->Text(), u"房");
    // The insert-node mode set by tool item 3 survives the two room-name clicks.
    EXPECT_EQ(g.CommandMode(), TGraphCommandMode::cmInsertNode);

    struct Case
    {
        int Item;
        TGraphCommandMode Mode;
    };
    // Each tool item in palette row 0 selects a command mode; item 3 was already checked above.
    for (const Case c :
         {Case{0, TGraphCommandMode::cmPan}, Case{1, TGraphCommandMode::cmEdit},
          Case{2, TGraphCommandMode::cmInsertLink}, Case{4, TGraphCommandMode::cmInsertNode}}) {
        doc.PaletteClick(0, c.Item);
        EXPECT_EQ(g.CommandMode(), c.Mode) << "tool " << c.Item;
    }
    EXPECT_EQ(g.DefaultLinkClass(), &TWallLine::ClassInfo);
    EXPECT_EQ(g.DefaultNodeClass(), &TRoundRectangularNode::ClassInfo);
}

TEST_F(DocumentTest, RotatingTurnsTheBoxAndItsPictureAQuarter)
{
    doc.PaletteClick(1, 2);
    doc.PlacePending({200, 150});
    TGraphObject* box = g.Objects().Items(0);
    box->SetSelected(true);
    doc.Rotate();
    // The 100 x 40 box centred at (250, 170) turns into 40 x 100 about the same centre: (230, 120)
    // to (270, 220).
    EXPECT_EQ(box->BoundsRect(), TRect(230, 120, 270, 220));
    // A box without a picture gets an empty bitmap, stored as such.
    auto* node = static_cast<TGraphNode*>(box);
    // Background() is a picture object, not a plain bitmap, so its graphic is cast to check what
    // the rotation stored.
    ASSERT_NE(dynamic_cast<TBitmap*>(node->Background().Graphic()), nullptr);
    EXPECT_EQ(node->Background().Width(), 0);

    // A picture's pixel at column x, row y goes to column H - 1 - y, row x.
    TBitmap source(3, 2);
    source.SetPixel(0, 0, clRed);
    source.SetPixel(2, 1, clBlue);
    node->Background().Assign(&source);
    doc.Rotate();
    const TBitmap& turned = node->Background().Bitmap();
    ASSERT_EQ(turned.Width(), 2);
    ASSERT_EQ(turned.Height(), 3);
    // With H = 2, red at (0, 0) goes to column 2 - 1 - 0 = 1, row 0. Blue at (2, 1) goes to column
    // 0, row 2. The 3 x 2 picture becomes 2 x 3.
    EXPECT_EQ(turned.Pixel(1, 0), clRed);
    EXPECT_EQ(turned.Pixel(0, 2), clBlue);
}

TEST_F(DocumentTest, CaptionsChangeOnlyWithOneObjectSelected)
{
    doc.PaletteClick(1, 0);
    doc.PlacePending({0, 0});
    doc.PaletteClick(1, 1);
    doc.PlacePending({200, 0});
    doc.SelectAll();
    // With two objects selected, the caption is refused and the first box keeps 厅 from palette
    // item 0.
    EXPECT_FALSE(doc.ApplyCaption(u"主卧"));
    EXPECT_EQ(g.Objects().Items(0)->Text(), u"厅");
    g.ClearSelection();
    g.Objects().Items(1)->SetSelected(true);
    EXPECT_TRUE(doc.ApplyCaption(u"主卧"));
    EXPECT_EQ(g.Objects().Items(1)->Text(), u"主卧");
}

TEST(ActionRules, ReadOnlyAndSelectionDecideWhatIsAvailable)
{
    using enum TActionId;
    // Members not named keep their default member values; the cases below rely on that, so for
    // example {} means no selection, no objects and no plan on the clipboard.
    TActionInput readOnly{.ReadOnly = true, .SelectedCount = 1, .ObjectCount = 2, .ClipboardHasPlan = true};
    // A read-only plan is changed by no command; it is looked at, zoomed, copied, exported and printed.
    for (TActionId id :
         {actEditCut, actEditPaste, actEditDelete, actEditSelectAll, actEditBringToFront, actEditSendToBack,
          actEditLockNodes, actEditLockLinks, actEditRotate, actEditFlipHorizontal, actEditFlipVertical})
        EXPECT_FALSE(ActionState(id, readOnly).Enabled) << ActionInfo(id).Name;
    for (TActionId id : {actEditCopy, actFileOpen, actFileSave, actFileSaveAs, actFilePrint, actViewZoomIn,
                         actViewZoomFit, actHelpAbout})
        EXPECT_TRUE(ActionState(id, readOnly).Enabled) << ActionInfo(id).Name;

    struct Case
    {
        const char* Name;
        TActionId Id;
        TActionInput In;
        // The second value of a state is the checked flag, as the locked-nodes case shows.
        TActionState Expected;
    };
    // Select all is enabled only while some object is unselected: 2 of 3 selected enables it,
    // while 3 of 3 or an empty plan disables it.
    const Case cases[] = {
        {"select all on an empty plan", actEditSelectAll, {.ObjectCount = 0}, {false, false}},
        {"select all with everything selected",
         actEditSelectAll,
         {.SelectedCount = 3, .ObjectCount = 3},
         {false, false}},
        {"select all with one left", actEditSelectAll, {.SelectedCount = 2, .ObjectCount = 3}, {true, false}},
        {"export of an empty plan", actFileSaveAs, {.ObjectCount = 0}, {false, false}},
        {"paste without a plan on the clipboard", actEditPaste, {}, {false, false}},
        {"locked nodes show checked", actEditLockNodes, {.LockNodes = true}, {true, true}},
        {"copy without a selection", actEditCopy, {.ObjectCount = 2}, {false, false}},
        {"undo with nothing to undo", actEditUndo, {}, {false, false}},
        {"rotate without a selection", actEditRotate, {.ObjectCount = 2}, {false, false}},
        {"rotate with a selection", actEditRotate, {.SelectedCount = 1, .ObjectCount = 2}, {true, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActionState(c.Id, c.In), c.Expected) << c.Name;
}

TEST_F(DocumentTest, UnsavedChangesAreAskedAboutAndCancelKeepsEverything)
{
    g.InsertNode({0, 0, 50, 50});
    ASSERT_TRUE(g.Modified());
    TScriptedPrompt prompt;

    prompt.Answer = TPlanPrompt::TAnswer::Cancel;
    // Cancel keeps the unsaved plan and reports it as not saved.
    EXPECT_FALSE(doc.IsGraphSaved(prompt));
    // Yes on an untitled plan whose save dialog is cancelled keeps it too.
    prompt.Answer = TPlanPrompt::TAnswer::Yes;
    EXPECT_FALSE(doc.IsGraphSaved(prompt));
    EXPECT_EQ(doc.Title(), u"未命名 - 户型图设计器");
    EXPECT_TRUE(g.Modified());
    prompt.Answer = TPlanPrompt::TAnswer::No;
    // No discards the changes: the check passes without writing anything.
    EXPECT_TRUE(doc.IsGraphSaved(prompt));

    prompt.Answer = TPlanPrompt::TAnswer::Yes;
    prompt.SavePath = Temp("plan"); // no extension typed
    // Yes with the typed name "plan" gets the .fpd extension added; the file is written and the
    // modified flag is cleared.
    EXPECT_TRUE(doc.IsGraphSaved(prompt));
    EXPECT_EQ(doc.FileName(), Temp("plan.fpd"));
    EXPECT_TRUE(fs::exists(Temp("plan.fpd")));
    EXPECT_FALSE(g.Modified());

    // A titled plan saves without a dialog.
    g.InsertNode({60, 0, 90, 50});
    const int dialogs = prompt.Dialogs;
    // Once the plan has a file name, Save writes to it without calling AskSavePath.
    EXPECT_TRUE(doc.Save(prompt));
    EXPECT_EQ(prompt.Dialogs, dialogs);
}

TEST_F(DocumentTest, AFailedOpenKeepsThePlanItsNameAndItsState)
{
    g.InsertNode({0, 0, 50, 50});
    TScriptedPrompt prompt;
    prompt.SavePath = Temp("good.fpd");
    ASSERT_TRUE(doc.Save(prompt));
    g.InsertNode({100, 0, 150, 50}); // unsaved
    {
        std::ofstream bad(Temp("bad.fpd"), std::ios::binary);
        const char bytes[] = "0.GS\x02\x00\x00\x00garbage"; // two objects announced, none there
        bad.write(bytes, sizeof bytes - 1);
    }
    // The unreadable file throws. The graph's two objects, the modified flag, the file name and
    // the read-only flag all stay as they were before the attempt.
    EXPECT_ANY_THROW(doc.Load(Temp("bad.fpd"), true));
    EXPECT_EQ(g.Objects().Count(), 2);
    EXPECT_TRUE(g.Modified());
    EXPECT_EQ(doc.FileName(), Temp("good.fpd"));
    EXPECT_FALSE(doc.IsReadonly());

    // The second argument opens the plan read-only, which puts the control in view-only mode and
    // resets the zoom to 100.
    doc.Load(Temp("good.fpd"), true);
    EXPECT_EQ(g.Objects().Count(), 1);
    EXPECT_TRUE(doc.IsReadonly());
    EXPECT_EQ(g.CommandMode(), TGraphCommandMode::cmViewOnly);
    EXPECT_EQ(g.Zoom(), 100);
}

TEST_F(DocumentTest, ExportAddsTheFiltersExtension)
{
    g.InsertNode({0, 0, 50, 50});
    // Filter 1 writes a jpg and filters 2 and 3 write a bmp. A typed extension that already names
    // a picture format wins over the filter, in either letter case.
    const struct
    {
        const char* Typed;
        int Filter;
        const char* Written;
        std::string_view Magic;
    } cases[] = {
        {"plan", 1, "plan.jpg", "\xFF\xD8\xFF"},
        {"plan", 2, "plan.bmp", "BM"},
        // A dot in a name is no extension of a picture.
        {"flat 8.2", 1, "flat 8.2.jpg", "\xFF\xD8\xFF"},
        {"flat 8.2", 3, "flat 8.2.bmp", "BM"},
        // The name's own picture extension says the format, whatever the filter.
        {"named.BMP", 1, "named.BMP", "BM"},
        {"named.jpeg", 2, "named.jpeg", "\xFF\xD8\xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(doc.Export(Temp(c.Typed), c.Filter), Temp(c.Written)) << c.Typed;
        std::ifstream in(Temp(c.Written), std::ios::binary);
        // Only as many bytes as the expected signature holds are read from the start of the
        // written file.
        std::string head(c.Magic.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, c.Magic) << c.Written;
    }
    // The name as typed, without the added extension, is never written.
    EXPECT_FALSE(fs::exists(Temp("flat 8.2")));
    EXPECT_TRUE(doc.Untitled()); // exporting renames nothing
}

TEST(DocumentSave, ANameWithoutFpdGetsIt)
{
    QTemporaryDir dir;
    const struct
    {
        const char* Typed;
        const char* Written;
    } cases[] = {{"plan", "plan.fpd"}, {"flat 8.2", "flat 8.2.fpd"}, {"Flat.FPD", "Flat.FPD"}};
    for (const auto& c : cases) {
        TGraphControl graph;
        TPlanDocument document(graph, DESIGNER_FOLDER);
        graph.InsertNode({0, 0, 50, 50});
        TScriptedPrompt prompt;
        prompt.SavePath = fs::path(dir.filePath(QString::fromLatin1(c.Typed)).toStdString());
        ASSERT_TRUE(document.Save(prompt)) << c.Typed;
        const fs::path written(dir.filePath(QString::fromLatin1(c.Written)).toStdString());
        EXPECT_EQ(document.FileName(), written);
        EXPECT_TRUE(fs::exists(written)) << c.Written;
    }
}

TEST(ActionTable, EachMenuListsItsCommandsInTheirOrderOnce)
{
    std::set<TActionId> listed;
    for (TActionMenu menu :
         {TActionMenu::amFile, TActionMenu::amEdit, TActionMenu::amView, TActionMenu::amHelp}) {
        const auto commands = MenuActions(menu);
        EXPECT_FALSE(commands.empty());
        for (size_t i = 0; i < commands.size(); ++i) {
            EXPECT_EQ(commands[i]->Menu, menu);
            // insert() fails on a second sighting, so any command listed in two menus, or twice in
            // one menu, is reported by name.
            EXPECT_TRUE(listed.insert(commands[i]->Id).second) << commands[i]->Name;
            if (i > 0) {
                EXPECT_LE(commands[i - 1]->Order, commands[i]->Order) << commands[i]->Name;
            }
        }
    }
    // Equal sizes mean every action in the table appears in some menu.
    EXPECT_EQ(listed.size(), Actions().size());
    EXPECT_EQ(MenuActions(TActionMenu::amFile).front()->Id, TActionId::actFileNew);
    EXPECT_EQ(MenuActions(TActionMenu::amFile).back()->Id, TActionId::actFileExit);
    // A command written without a menu lands at the end of 编辑.
    constexpr TActionInfo plain{TActionId::actEditCut, "x", u"", u"", TStandardKey::skNone, false, ""};
    EXPECT_EQ(plain.Menu, TActionMenu::amEdit);
    EXPECT_GT(plain.Order, MenuActions(TActionMenu::amEdit).front()->Order);
}

TEST_F(DocumentTest, AReadOnlyPlanIsSavedUnderANewNameOnly)
{
    g.InsertNode({0, 0, 50, 50});
    TScriptedPrompt prompt;
    prompt.SavePath = Temp("given.fpd");
    ASSERT_TRUE(doc.Save(prompt));
    // The time and size are recorded so the checks below can prove the refused saves never touched
    // the file.
    const auto written = fs::last_write_time(Temp("given.fpd"));
    const auto size = fs::file_size(Temp("given.fpd"));
    doc.Load(Temp("given.fpd"), true);
    ASSERT_TRUE(doc.IsReadonly());

    // The same file, by its name or another spelling of it, is refused.
    for (const fs::path& same :
         {Temp("given.fpd"), Temp("given"), fs::path(Temp("given.fpd")).parent_path() / "." / "given.fpd"}) {
        prompt.SavePath = same;
        const int dialogs = prompt.Dialogs;
        const size_t refusals = prompt.Refused.size();
        EXPECT_FALSE(doc.Save(prompt)) << same;
        // Each attempt still opens the save dialog once: a read-only plan is never written to its
        // file silently.
        EXPECT_EQ(prompt.Dialogs, dialogs + 1) << "saved without asking for a name";
        EXPECT_EQ(prompt.Refused.size(), refusals + 1) << same;
    }
    EXPECT_EQ(fs::last_write_time(Temp("given.fpd")), written);
    EXPECT_EQ(fs::file_size(Temp("given.fpd")), size);
    EXPECT_TRUE(doc.IsReadonly());
    EXPECT_EQ(doc.FileName(), Temp("given.fpd"));
    // Cancelled: nothing.
    prompt.SavePath.reset();
    EXPECT_FALSE(doc.Save(prompt));
    EXPECT_TRUE(doc.IsReadonly());
    // A new name: the copy is written and is the plan's file, for editing.
    prompt.SavePath = Temp("mine");
    // "mine" gains .fpd and becomes the plan's file, which leaves read-only mode and returns the
    // control to edit mode.
    EXPECT_TRUE(doc.Save(prompt));
    EXPECT_TRUE(fs::exists(Temp("mine.fpd")));
    EXPECT_EQ(doc.FileName(), Temp("mine.fpd"));
    EXPECT_FALSE(doc.IsReadonly());
    EXPECT_EQ(g.CommandMode(), TGraphCommandMode::cmEdit);
}

TEST(WallDialogGeometry, ATypedLengthMovesTheLaterPointsAlongTheSegment)
{
    const TPoints l = {{100, 100}, {300, 100}, {300, 250}};
    const struct
    {
        const char* Name;
        TPoints Points;
        int Segment;
        double Units;
        TPoints Expected;
    } cases[] = {
        {"the first of an L made shorter", l, 0, 181, {{100, 100}, {281, 100}, {281, 250}}},
        {"the last made longer", l, 1, 175, {{100, 100}, {300, 100}, {300, 275}}},
        {"leftwards", {{300, 0}, {100, 0}}, 0, 50, {{300, 0}, {250, 0}}},
        {"a 3-4-5 diagonal", {{0, 0}, {30, 40}, {60, 40}}, 0, 100, {{0, 0}, {60, 80}, {90, 80}}},
        {"a segment without direction", {{5, 5}, {5, 5}}, 0, 100, {{5, 5}, {5, 5}}},
        {"a segment the wall has not", l, 2, 100, l},
    };
    // The segment's end point moves to the typed length along its direction, and every later point
    // shifts by the same offset. For the 3-4-5 case, (30, 40) at length 50 scales to (60, 80) at
    // 100, and (60, 40) shifts by (30, 40) to (90, 80). A zero-length or missing segment returns
    // the points unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(WithSegmentLength(c.Points, c.Segment, c.Units), c.Expected) << c.Name;
    // Metres as typed, to the 2 cm unit.
    EXPECT_EQ(UnitsOfMetresText(QStringLiteral("3.6")), 180);
    EXPECT_EQ(UnitsOfMetresText(QStringLiteral(" 3,62 m")), 181);
    EXPECT_EQ(UnitsOfMetresText(QStringLiteral("0.01")), 1);   // rounded to the unit (half up)
    EXPECT_EQ(UnitsOfMetresText(QStringLiteral("-1.5")), -75); // a point left of the origin
    EXPECT_EQ(UnitsOfMetresText(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(UnitsOfMetresText(QStringLiteral("")), std::nullopt);
    // Unparsable, empty and this very large input all yield no value instead of a number.
    EXPECT_EQ(UnitsOfMetresText(QStringLiteral("1e9")), std::nullopt);
}

} // namespace
