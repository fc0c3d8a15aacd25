// SPDX-License-Identifier: Apache-2.0
// The real designer window under the offscreen platform, driven with Qt's own mouse and key events.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "designer/planelements.h"
#include "designer/planscale.h"
#include "designer/roomlabels.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/planundo.h"
#include "designer/ui/recovery.h"
#include "designer/ui/walldialog.h"
#include "diagram/graphcontrol.h"
#include "diagram/stream/stream.h"
#include "widget/graphwidget.h"

namespace {

class WindowTest : public ::testing::Test
{
protected:
    WindowTest() : window(DESIGNER_FOLDER)
    {
        // The pen width is global, and one test below leaves it at 8 (thick). Setting it to 4 here
        // lets every test expect its first wall to be 4 wide, whatever ran before.
        WallPenWidth = 4;
        window.resize(900, 640);
        window.show();
        // A failed wait is only recorded, and the test still runs, so a later check on an
        // unexposed window shows where it went wrong.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // All mouse and key events go to this client widget. Every QPoint in the tests is in its
        // coordinates, which at zoom 100 are also graph units.
        canvas = window.Canvas().ClientWidget();
    }
    // The graph behind the canvas, through which the tests read objects, zoom, command mode and
    // the modified flag.
    TGraphControl& Graph() { return window.Canvas().Graph(); }
    void Press(QPoint p) { QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, p); }
    // A press, one move to the midpoint, one to the target, then a release, so the canvas gets a
    // move in between and not a jump from press to release. From (100, 100) to (300, 100) the
    // middle move goes to (200, 100).
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(canvas, (from + to) / 2);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    }
    // A wall from (100, 100) to (300, 100), then the room name 卧 chosen on the palette (not placed).
    void DrawAWallAndPickARoomName()
    {
        // The palette button puts the canvas into wall drawing for one wall, and the drag below
        // draws it.
        window.PaletteButton(0, 2)->click(); // 画线
        Drag({100, 100}, {300, 100});
        // Lets queued events run before the next palette click, so the wall is finished before a
        // room name is chosen.
        QTest::qWait(1);
        // The chosen name stays pending until a canvas press places it. The undo test of a pending
        // element relies on this.
        window.PaletteButton(1, 2)->click(); // 卧
    }

    // The designer under test. As a fixture member it outlives each test body's locals, which is
    // why tests clear Scripted before they end.
    THouseDesigner window;
    QWidget* canvas = nullptr;
};

TEST_F(WindowTest, ARoomNameFromThePaletteLandsWhereTheCanvasIsPressed)
{
    window.PaletteButton(1, 2)->click(); // 卧
    // The press point becomes the box's top-left corner; the expected rect shows the new box is
    // 100 by 40.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    ASSERT_EQ(Graph().Objects().Count(), 1);
    TGraphObject* box = Graph().Objects().Items(0);
    EXPECT_EQ(box->Text(), u"卧");
    EXPECT_EQ(box->BoundsRect(), TRect(200, 150, 300, 190));
    // The click on the new box opens the caption editor over it; Enter applies what was typed.
    QLineEdit* editor = window.CaptionEditor();
    ASSERT_TRUE(editor->isVisible());
    // selectAll first, so the insert replaces the default caption instead of adding to it.
    editor->selectAll();
    editor->insert(QStringLiteral("主卧")); // typed text (QTest types only ASCII)
    // Return applies the text and hides the editor; both are checked next.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(box->Text(), u"主卧");
}

TEST_F(WindowTest, AThickPenGivesTheNextWallItsWidthOnly)
{
    window.PaletteButton(0, 2)->click(); // 画线
    Drag({100, 100}, {300, 100});
    // With nothing selected (a drawn wall is: the pen would go to it), a click beside the wall.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    // Button 2 is the thick width, 8; the first wall keeps the fixture's 4, as checked below.
    window.LineWidthButton(2)->click(); // 粗
    window.PaletteButton(0, 2)->click();
    Drag({100, 200}, {300, 200});
    ASSERT_EQ(Graph().Objects().Count(), 2);
    EXPECT_EQ(Graph().Objects().Items(0)->Pen().Width(), 4);
    EXPECT_EQ(Graph().Objects().Items(1)->Pen().Width(), 8);
    // Once a wall is drawn the graph is back in edit mode, so a palette choice draws one wall
    // only.
    EXPECT_EQ(Graph().CommandMode(), TGraphCommandMode::cmEdit);
}

TEST_F(WindowTest, ActionsFollowTheirRules)
{
    // Enabled and checked states are read only after UpdateActions, so each check follows a call
    // to it.
    window.UpdateActions();
    EXPECT_FALSE(window.Action(TActionId::actFileSaveAs)->isEnabled()); // nothing to export
    EXPECT_FALSE(window.Action(TActionId::actEditSelectAll)->isEnabled());
    // One node is enough to have something to export and select.
    Graph().InsertNode({10, 10, 60, 60});
    window.UpdateActions();
    EXPECT_TRUE(window.Action(TActionId::actFileSaveAs)->isEnabled());
    EXPECT_TRUE(window.Action(TActionId::actEditSelectAll)->isEnabled());
    window.Action(TActionId::actEditSelectAll)->trigger();
    window.UpdateActions();
    // With everything already selected, Select All has nothing left to add and is disabled, while
    // Delete has a selection to act on.
    EXPECT_FALSE(window.Action(TActionId::actEditSelectAll)->isEnabled());
    EXPECT_TRUE(window.Action(TActionId::actEditDelete)->isEnabled());
    window.Action(TActionId::actEditLockNodes)->trigger();
    window.UpdateActions();
    EXPECT_TRUE(window.Action(TActionId::actEditLockNodes)->isChecked());
    EXPECT_TRUE(Graph().LockNodes());
    // The standard keys reach the commands.
    EXPECT_EQ(window.Action(TActionId::actEditCopy)->shortcut(), QKeySequence(QKeySequence::Copy));
    // The selection made by Select All still holds, so Delete removes the one node.
    window.Action(TActionId::actEditDelete)->trigger();
    EXPECT_EQ(Graph().Objects().Count(), 0);
}

TEST_F(WindowTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindow)
{
    Graph().InsertNode({10, 10, 60, 60});
    // Scripted answers stand in for the prompts. Cancel on the save question makes close() return
    // false and keeps the window shown.
    THouseDesigner::TScriptedAnswers answers;
    answers.SaveChanges = TPlanPrompt::TAnswer::Cancel;
    window.Scripted = &answers;
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    // No discards the change, so the same close now succeeds.
    answers.SaveChanges = TPlanPrompt::TAnswer::No;
    EXPECT_TRUE(window.close());
    // The answers live on this test's stack and end before the fixture's window, so the pointer is
    // cleared first.
    window.Scripted = nullptr;
}

TEST_F(WindowTest, TheTitleNamesTheDocument)
{
    // "[*]" is Qt's placeholder for the modified mark. It is removed so only the plain title is
    // compared.
    EXPECT_EQ(window.windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("户型图设计器"));
    Graph().InsertNode({10, 10, 60, 60});
    THouseDesigner::TScriptedAnswers answers;
    // An empty optional means the save dialog was cancelled. The title still changes, naming the
    // document in front of the window's name.
    answers.SavePath = std::optional<std::filesystem::path>(); // the dialog is cancelled
    window.Scripted = &answers;
    window.FileSave();
    EXPECT_EQ(window.windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("未命名 - 户型图设计器"));
    window.Scripted = nullptr;
}

TEST_F(WindowTest, EveryMouseEditIsOneStepThatUndoesAndRedoes)
{
    QAction* undo = window.Action(TActionId::actEditUndo);
    QAction* redo = window.Action(TActionId::actEditRedo);
    DrawAWallAndPickARoomName();
    // Places the pending name with its top-left at (200, 150), so its box is (200, 150, 300, 190).
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QTest::qWait(1);
    // The caption editor opened by the click is hidden, so the drag below goes to the canvas.
    window.CaptionEditor()->hide();
    ASSERT_EQ(Graph().Objects().Count(), 2);
    // Item 0 is the wall and item 1 the room name, in the order they were made.
    TGraphObject* room = Graph().Objects().Items(1);
    // The press at (250, 170) is inside the box body, so the drag moves it by (100, 100) rather
    // than starting a wall or a resize.
    Drag({250, 170}, {350, 270}); // the room, moved by its body
    QTest::qWait(1);
    // The tolerance of 8 allows for the grid snap moving the box off the exact (300, 250).
    const TRect moved = room->BoundsRect(); // near (300, 250), on the grid
    EXPECT_NEAR(moved.Left, 300, 8);
    EXPECT_NEAR(moved.Top, 250, 8);
    window.UpdateActions();
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(undo->toolTip().endsWith(QStringLiteral("移动"))) << undo->toolTip().toStdString();

    // Each undo takes back one step, newest first: the move, then the placing, then the wall.
    undo->trigger();
    EXPECT_EQ(Graph().Objects().Items(1)->BoundsRect(), TRect(200, 150, 300, 190));
    undo->trigger(); // the room name's placing
    EXPECT_EQ(Graph().Objects().Count(), 1);
    undo->trigger(); // the wall
    EXPECT_EQ(Graph().Objects().Count(), 0);
    window.UpdateActions();
    EXPECT_FALSE(undo->isEnabled());
    // With every step undone the plan counts as unmodified again, as a fresh window does.
    EXPECT_FALSE(Graph().Modified()); // back where the window started
    // Three redos replay all three steps. The box comes back at the moved rect, not at the placed
    // one.
    for (int i = 0; i < 3; ++i)
        redo->trigger();
    ASSERT_EQ(Graph().Objects().Count(), 2);
    EXPECT_EQ(Graph().Objects().Items(1)->BoundsRect(), moved);
    EXPECT_EQ(Graph().Objects().Items(1)->Text(), u"卧");
    EXPECT_TRUE(Graph().Modified());
}

TEST_F(WindowTest, UndoWhileAPaletteElementWaitsToBePlacedDropsItAndUndoesTheStepBefore)
{
    QAction* undo = window.Action(TActionId::actEditUndo);
    QAction* redo = window.Action(TActionId::actEditRedo);
    DrawAWallAndPickARoomName(); // 卧 waits for the click that places it
    // The name picked from the palette waits here, unplaced.
    ASSERT_NE(window.Document().PendingElement(), nullptr);
    window.UpdateActions();
    ASSERT_TRUE(undo->isEnabled());
    // One undo both drops the pending element and undoes the wall before it, leaving an empty,
    // unmodified plan.
    undo->trigger();
    EXPECT_EQ(window.Document().PendingElement(), nullptr);
    EXPECT_EQ(Graph().Objects().Count(), 0);
    EXPECT_FALSE(Graph().Modified());
    window.UpdateActions();
    ASSERT_TRUE(redo->isEnabled());
    // Redo brings back only the wall; the dropped pending element is not restored.
    redo->trigger();
    EXPECT_EQ(Graph().Objects().Count(), 1);
}

TEST_F(WindowTest, ARunOfArrowKeysIsOneStepAndTheSavedPlanIsUnmodifiedAgain)
{
    QTemporaryDir folder;
    TGraphNode* n = Graph().InsertNode({100, 100, 160, 160});
    // The insert is committed as its own step, so the stack has exactly one step before the keys.
    window.Undo().Commit(QStringLiteral("插入"));
    THouseDesigner::TScriptedAnswers answers;
    // With SavePath set, FileSave writes there without a dialog, and the plan becomes unmodified.
    answers.SavePath =
        std::optional<std::filesystem::path>(folder.filePath(QStringLiteral("a.fpd")).toStdString());
    window.Scripted = &answers;
    window.FileSave();
    window.Scripted = nullptr;
    EXPECT_FALSE(Graph().Modified());
    n->SetSelected(true);
    // The canvas needs focus for the arrow keys to reach it.
    canvas->setFocus();
    for (int i = 0; i < 3; ++i) {
        // Events are processed between the keys, yet the three moves still merge into one undo
        // step.
        QTest::keyClick(canvas, Qt::Key_Right);
        QTest::qWait(1);
    }
    const TRect moved = n->BoundsRect();
    EXPECT_GT(moved.Left, 100);
    EXPECT_TRUE(Graph().Modified());
    // Two steps in all, so undo goes back in one go to the saved position.
    EXPECT_EQ(window.Undo().Stack().count(), 2); // the insert and one step for the three keys
    window.Action(TActionId::actEditUndo)->trigger();
    EXPECT_EQ(n->BoundsRect(), TRect(100, 100, 160, 160));
    // Undoing to the step that was saved clears the modified flag. Redo sets it again.
    EXPECT_FALSE(Graph().Modified()); // the plan as saved
    window.Action(TActionId::actEditRedo)->trigger();
    EXPECT_EQ(n->BoundsRect(), moved);
    EXPECT_TRUE(Graph().Modified());
    // A lock toggle is a step of its own.
    window.Action(TActionId::actEditLockNodes)->trigger();
    EXPECT_TRUE(Graph().LockNodes());
    window.Action(TActionId::actEditUndo)->trigger();
    EXPECT_FALSE(Graph().LockNodes());
}

TEST_F(WindowTest, ACopyLeftByADeadRunIsOfferedRestoredAndSavedWhereTheUserExpects)
{
    QTemporaryDir folder;
    const QString recovery = folder.filePath(QStringLiteral("recovery"));
    const std::filesystem::path plan = folder.filePath(QStringLiteral("flat.fpd")).toStdString();
    // The recovery keeper writes into the temporary folder for this test. The last line points it
    // back at the default folder.
    window.StartRecovery(recovery);
    THouseDesigner::TScriptedAnswers answers;
    answers.SavePath = std::optional<std::filesystem::path>(plan);
    window.Scripted = &answers;
    Graph().InsertNode({10, 10, 60, 60});
    window.FileSave();
    // The saved plan needs no copy; a change does.
    window.Autosave();
    window.Recovery()->Flush();
    EXPECT_TRUE(QDir(recovery).entryList({QStringLiteral("*.fpd")}).isEmpty());
    Graph().InsertNode({100, 100, 160, 140})->SetText(u"厨房");
    // CommitEdit records the insert as a change, so the next autosave writes one copy.
    window.CommitEdit(QStringLiteral("插入"));
    window.Autosave();
    window.Recovery()->Flush();
    const QStringList copies = QDir(recovery).entryList({QStringLiteral("*.fpd")});
    ASSERT_EQ(copies.size(), 1);
    // A running designer's copy is its own: another window does not offer it. The same copy under
    // the name of a run that holds no lock any more is what a killed designer leaves.
    for (const char* ext : {"fpd", "ini"})
        QFile::copy(QDir(recovery).filePath(QFileInfo(copies[0]).completeBaseName() + "." + ext),
                    QDir(recovery).filePath(QStringLiteral("dead-1.") + ext));
    // A second leftover whose bytes stop short. The test expects it to be renamed to
    // dead-2.damaged.fpd instead of being loaded.
    QFile damaged(QDir(recovery).filePath(QStringLiteral("dead-2.fpd")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("0.GS\x05\0\0\0truncated");
    damaged.close();
    // The damaged copy is the newest, so it is offered first.
    QFile note(QDir(recovery).filePath(QStringLiteral("dead-2.ini")));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("[Recovery]\nDocument=\nSavedAt=2099-01-01T00:00:00Z\n");
    note.close();

    // A second designer on the same folder. It must skip the first window's copy, which is locked
    // by a live run.
    THouseDesigner other(DESIGNER_FOLDER);
    other.StartRecovery(recovery);
    THouseDesigner::TScriptedAnswers restore;
    // RestoreCopy answers yes to the offer, so after setting aside the damaged copy it restores
    // dead-1.
    restore.RestoreCopy = true;
    other.Scripted = &restore;
    other.OfferRecovery();
    TGraphControl& g = other.Canvas().Graph();
    ASSERT_EQ(g.Objects().Count(), 2);
    EXPECT_EQ(g.Objects().Items(1)->Text(), u"厨房");
    // The restored plan counts as modified and keeps the file name recorded for the copy, so the
    // next save goes to the user's plan.
    EXPECT_TRUE(g.Modified());
    EXPECT_EQ(other.Document().FileName(), plan);
    // The damaged one was set aside, the restored one taken; the first window's copy stays.
    EXPECT_TRUE(QFileInfo::exists(QDir(recovery).filePath(QStringLiteral("dead-2.damaged.fpd"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(recovery).filePath(QStringLiteral("dead-1.fpd"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(recovery).filePath(copies[0])));
    // Saving the restored plan writes it where the user had it, and its copy goes.
    other.Autosave();
    other.Recovery()->Flush();
    other.FileSave();
    other.Recovery()->Flush();
    EXPECT_FALSE(g.Modified());
    // A fresh graph reads the file back to prove both objects reached the disk.
    TGraphControl check;
    check.LoadFromFile(plan);
    EXPECT_EQ(check.Objects().Count(), 2);
    EXPECT_EQ(QDir(recovery).entryList({QStringLiteral("*.ini")}),
              QStringList{QFileInfo(copies[0]).completeBaseName() + QStringLiteral(".ini")});
    other.Scripted = nullptr;
    window.Scripted = nullptr;
    // Points the keeper back at its default folder before the temporary folder is deleted with
    // this test.
    window.StartRecovery(TRecoveryKeeper::DefaultFolder());
}

TEST_F(WindowTest, AnUnwritableRecoveryFolderWarnsOnceAndKeepsThePlan)
{
    QTemporaryDir folder;
    // A plain file named "blocked" means "blocked/recovery" can never be created as a folder, so
    // every write of a copy fails.
    QFile blocker(folder.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window.StartRecovery(folder.filePath(QStringLiteral("blocked/recovery")));
    THouseDesigner::TScriptedAnswers answers;
    // Empty answers, so no dialog can block the test while the failure is reported.
    window.Scripted = &answers;
    Graph().InsertNode({10, 10, 60, 60});
    window.CommitEdit(QStringLiteral("插入"));
    window.Autosave();
    window.Recovery()->Flush();
    // Gives the status bar time to show the warning after the failed flush.
    QTest::qWait(1);
    EXPECT_FALSE(window.statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(Graph().Objects().Count(), 1);
    // The failure changes neither the objects nor the modified flag; the plan stays in the window.
    EXPECT_TRUE(Graph().Modified());
    window.Scripted = nullptr;
    window.StartRecovery(TRecoveryKeeper::DefaultFolder());
}

TEST_F(WindowTest, TheLengthOfTheWallBeingDrawnShowsInMetres)
{
    window.PaletteButton(0, 2)->click(); // 画线
    // Press at (96, 96), a multiple of 8, so the grid does not move the start.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, {96, 96});
    QTest::mouseMove(canvas, {200, 96});
    QTest::mouseMove(canvas, {296, 96});
    // 200 units at 2 cm each.
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("4.00 m"));
    QLabel* beside = nullptr;
    // Looks for the floating label beside the pointer among the canvas's visible child labels.
    for (QLabel* l : canvas->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == QStringLiteral("4.00 m"))
            beside = l;
    ASSERT_NE(beside, nullptr) << "no length beside the pointer";
    // The label must lie within a Manhattan distance of 60 pixels from the pointer.
    EXPECT_LT((beside->pos() - QPoint(296, 96)).manhattanLength(), 60);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, {296, 96});
    QTest::qWait(1);
    // Releasing the button ends the drawing, which hides the label and clears the status bar.
    EXPECT_FALSE(beside->isVisible());
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
}

TEST_F(WindowTest, TheDimensionsOptionWritesWallLengthsOnScreenAndInExportsNeverInThePlan)
{
    window.PaletteButton(0, 2)->click(); // 画线
    Drag({96, 200}, {296, 200});
    QTest::qWait(1);
    ASSERT_EQ(Graph().Objects().Count(), 1);
    // Counts pixels with gray below 160 in two bands 100 pixels wide, one above the wall at y 200
    // (170 to 191) and one below it (208 to 229). A length label written beside the wall raises
    // the count.
    auto dark = [&](const QImage& image) {
        // Dark pixels in a band beside the wall, clear of the wall's own pen and markers.
        int n = 0;
        for (int y = 170; y < 192; ++y)
            for (int x = 150; x < 250; ++x)
                n += qGray(image.pixel(x, y)) < 160;
        for (int y = 208; y < 230; ++y)
            for (int x = 150; x < 250; ++x)
                n += qGray(image.pixel(x, y)) < 160;
        return n;
    };
    // The saved bytes before and after the view change are compared, to show the option is view
    // state only.
    TMemoryStream before;
    Graph().SaveToStream(before);
    const int without = dark(canvas->grab().toImage());
    window.SetShowLengths(true);
    const int with = dark(canvas->grab().toImage());
    // More than 20 extra dark pixels are needed, so noise or antialiasing alone cannot pass.
    EXPECT_GT(with, without + 20) << "no length written beside the wall";
    // Half the zoom, the same text size on the screen.
    Graph().SetZoom(200);
    EXPECT_GT(dark(canvas->grab().toImage()), 0);
    Graph().SetZoom(100);
    TMemoryStream after;
    Graph().SaveToStream(after);
    EXPECT_TRUE(std::ranges::equal(before.Bytes(), after.Bytes())) << "a view option changed the document";
    // Exported pictures carry the lengths, in room left beside the walls.
    const auto withLengths = Graph().GetAsBitmap(Graph().Objects());
    window.SetShowLengths(false);
    const auto plain = Graph().GetAsBitmap(Graph().Objects());
    // With lengths on, the export is exactly 80 pixels wider, which leaves room beside the walls
    // for the text.
    EXPECT_EQ(withLengths->Width(), plain->Width() + 80);
    int text = 0;
    for (int y = 0; y < withLengths->Height(); ++y)
        for (int x = 0; x < withLengths->Width(); ++x)
            if (std::abs(y - withLengths->Height() / 2) > 4) // off the wall's own line
                text += (withLengths->Pixel(x, y) & 0xFF) < 160;
    EXPECT_GT(text, 20) << "no length in the exported picture";
}

TEST_F(WindowTest, TheAreasOptionWritesEachRoomsAreaUnderItsNameAndFollowsTheWalls)
{
    // Two rooms of 4 m x 4 m inside 8-unit walls.
    TGraphControl& g = Graph();
    // Makes a wall of 8-unit pen from a polyline, as the snapping tests do.
    const auto wall = [&](const TPoints& points) {
        auto* w = TGraphLink::CreateNew<TWallLine>(&g, nullptr, points, nullptr);
        w->Pen().SetWidth(8);
        return w;
    };
    // The outer walls run from x 40 to x 456 between centre lines, and the partition at x 248
    // splits them into two halves 208 units wide. Inside the 8-unit walls that leaves 200 units,
    // which is 4 m.
    wall({{40, 40}, {456, 40}, {456, 248}, {40, 248}, {40, 40}});
    TWallLine* partition = wall({{248, 40}, {248, 248}});
    // One name box in each half, at y 100 to 140, so y 120 is the middle of both.
    TGraphNode::CreateNew<TFPTextBoxNode>(&g, {90, 100, 190, 140})->SetText(u"卧室");
    TGraphNode::CreateNew<TFPTextBoxNode>(&g, {300, 100, 400, 140})->SetText(u"客厅");
    // The labels' blue in the band under a name, once the measure on its thread is shown.
    const auto ink = [&](int x) {
        QImage image = canvas->grab().toImage();
        for (int i = 0; i < 5000 && window.RoomLabels().Measuring(); ++i) {
            QTest::qWait(2);
            image = canvas->grab().toImage();
        }
        QTest::qWait(5); // the repaint and the status bar that a changed measure asks for
        // GraphToClient turns graph units into canvas pixels, so the band follows the name at any
        // zoom.
        const TPoint at = g.GraphToClient(x, 120);
        int n = 0;
        for (int y = at.Y + 6; y < at.Y + 40; ++y)
            for (int dx = -45; dx < 45; ++dx) {
                const QColor c = image.pixelColor(at.X + dx, y);
                n += c.blue() > c.red() + 60;
            }
        return n;
    };
    TMemoryStream before;
    g.SaveToStream(before);
    EXPECT_EQ(ink(140), 0);
    window.SetShowAreas(true);
    // The first call lets the measure started by the option finish and the repaint land. Only the
    // second result is checked.
    ink(140);
    EXPECT_GT(ink(140), 20) << "no area under 卧室";
    EXPECT_GT(ink(350), 20) << "no area under 客厅";
    const auto problem = [&] {
        return window.statusBar()->currentMessage().contains(QStringLiteral("封闭区域"));
    };
    EXPECT_FALSE(problem());
    TMemoryStream after;
    g.SaveToStream(after);
    EXPECT_TRUE(std::ranges::equal(before.Bytes(), after.Bytes())) << "a view option changed the document";
    // The partition moved out of the flat: one region with both names, which the status bar says.
    partition->SetPolyline({{600, 40}, {600, 248}});
    ink(350);
    // With both names in one region, the second name gets no area, and the status bar names the
    // problem.
    EXPECT_EQ(ink(350), 0) << "客厅 is no room of its own any more";
    EXPECT_GT(ink(140), 20);
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QStringLiteral("同一个封闭区域")))
        << window.statusBar()->currentMessage().toStdString();
    // Back in place, the problem goes from the status bar.
    partition->SetPolyline({{248, 40}, {248, 248}});
    ink(350);
    EXPECT_GT(ink(350), 20);
    EXPECT_FALSE(problem());
    window.SetShowAreas(false);
    // Turning the option off removes the areas.
    EXPECT_EQ(ink(140), 0);
}

TEST(PlanScale, ShiftSnapsToTheNearestMultipleOf45Degrees)
{
    // All pointers are snapped around this origin.
    const TPoint o{100, 100};
    const struct
    {
        TPoint Pointer, Snapped;
    } cases[] = {
        {{300, 104}, {300, 100}}, // just off 0 degrees
        {{302, 298}, {300, 300}}, // just off 45 (down-right on the screen)
        {{97, 400}, {100, 400}},  // just off 90
        {{-96, 300}, {-98, 298}}, // just off 135: the same distance along both axes
        {{-200, 95}, {-200, 100}}, {{100, 100}, {100, 100}}, // no direction at all
    };
    for (const auto& c : cases) {
        const TPoint s = SnapToEighth(o, c.Pointer);
        EXPECT_EQ(s.X, c.Snapped.X) << c.Pointer.X << "," << c.Pointer.Y;
        EXPECT_EQ(s.Y, c.Snapped.Y) << c.Pointer.X << "," << c.Pointer.Y;
    }
}

TEST_F(WindowTest, ShiftKeepsTheWallBeingDrawnAt45Degrees)
{
    window.PaletteButton(0, 2)->click(); // 画线
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, {96, 96});
    QTest::mouseMove(canvas, {200, 110});
    // The pointer ends 14 pixels below the start over 204 across, about 4 degrees off the
    // horizontal.
    QTest::mouseMove(canvas, {300, 110}); // 4 degrees off the horizontal
    // QTest::mouseMove carries no keyboard modifiers, so a move with Shift held and the left
    // button down is built and sent by hand.
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 110), canvas->mapToGlobal(QPointF(300, 110)),
                     Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ShiftModifier, {300, 110});
    QTest::qWait(1);
    ASSERT_EQ(Graph().Objects().Count(), 1);
    const TPoints& p = static_cast<TGraphLink*>(Graph().Objects().Items(0))->Polyline();
    ASSERT_EQ(p.size(), 2u);
    // With Shift, the 4-degree line snaps to 0 degrees, so both points share one Y.
    EXPECT_EQ(p[0].Y, p[1].Y) << "the wall is not horizontal";
}

TEST_F(WindowTest, ATypedLengthFixesTheSegmentBeingDrawn)
{
    window.PaletteButton(0, 2)->click(); // 画线
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, {96, 96});
    QTest::mouseMove(canvas, {150, 96});
    QTest::mouseMove(canvas, {200, 96}); // drawing to the right
    // Digits typed while drawing go to the canvas, and the status bar echoes them as the length
    // being typed.
    QTest::keyClicks(canvas, QStringLiteral("3.6"));
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QStringLiteral("3.6")))
        << window.statusBar()->currentMessage().toStdString();
    // Return fixes the segment at 3.6 m, which is 180 units. From x 96 to the right, that is x
    // 276.
    QTest::keyClick(canvas, Qt::Key_Return);
    // 3.6 m is 180 units along the direction drawn; the next segment follows the pointer.
    QTest::mouseMove(canvas, {276, 200});
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, {276, 200});
    QTest::qWait(1);
    ASSERT_EQ(Graph().Objects().Count(), 1);
    const TPoints& p = static_cast<TGraphLink*>(Graph().Objects().Items(0))->Polyline();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0], TPoint(96, 96));
    EXPECT_EQ(p[1], TPoint(276, 96));
    EXPECT_EQ(p[2].X, 276);
}

TEST(PlanScale, LengthsAreMetresAtTwoCentimetresAUnit)
{
    // 180 units at 2 cm each is 360 cm, written with two decimals as 3.60 m.
    EXPECT_EQ(LengthText(180), u"3.60 m");
    EXPECT_EQ(LengthText(0), u"0.00 m");
    // Point 1 is a corner, so both its segments are given: 300 units is 6.00 m and 400 units is
    // 8.00 m. The end point 2 has only the segment before it.
    EXPECT_EQ(DraggedPointText({{0, 0}, {300, 0}, {300, 400}}, 1), u"6.00 m / 8.00 m");
    EXPECT_EQ(DraggedPointText({{0, 0}, {300, 0}, {300, 400}}, 2), u"8.00 m");
    // The segment (0, 0) to (30, 40) is 50 units long, which is 1.00 m.
    EXPECT_EQ(DraggedPointText({{0, 0}, {30, 40}}, 0), u"1.00 m");
    // An index past the last point, or -1, gives empty text.
    EXPECT_EQ(DraggedPointText({{0, 0}, {30, 40}}, 2), u"");
    EXPECT_EQ(DraggedPointText({{0, 0}, {30, 40}}, -1), u"");
}

TEST_F(WindowTest, PrintingWritesThePlanOntoThePage)
{
    QTemporaryDir folder;
    THouseDesigner::TScriptedAnswers answers;
    window.Scripted = &answers;
    // Each call prints to a PDF under the given name in the temporary folder and returns the
    // file's bytes.
    auto printed = [&](const char* name) {
        answers.PrintToPdf = std::filesystem::path(folder.filePath(QString::fromLatin1(name)).toStdString());
        window.FilePrint();
        QFile pdf(QString::fromStdString(answers.PrintToPdf->string()));
        EXPECT_TRUE(pdf.open(QIODevice::ReadOnly)) << name;
        return pdf.readAll();
    };
    // A blank page printed first is the baseline for the size check.
    const QByteArray blank = printed("blank.pdf");
    window.PaletteButton(0, 2)->click(); // 画线
    Drag({100, 100}, {400, 300});
    window.PaletteButton(1, 2)->click(); // 卧
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    const QByteArray plan = printed("plan.pdf");
    window.Scripted = nullptr;
    EXPECT_TRUE(plan.startsWith("%PDF"));
    // One page, carrying the wall and the room name's glyphs that the blank page has not.
    EXPECT_EQ(plan.count("/Type /Page\n") + plan.count("/Type /Page\r"), 1);
    // The wall and the name's glyphs must add more than 500 bytes to the blank page.
    EXPECT_GT(plan.size(), blank.size() + 500);
    EXPECT_TRUE(plan.contains("/FontFile") || plan.contains("/Font"));
}

// --- A plan opened read-only ----------------------------------------------------------------------

TEST_F(WindowTest, APlanOpenedReadOnlyIsNeitherChangedNorWrittenOver)
{
    QTemporaryDir folder;
    const std::filesystem::path plan = folder.filePath(QStringLiteral("flat.fpd")).toStdString();
    const std::filesystem::path copy = folder.filePath(QStringLiteral("flat-mine")).toStdString();
    {
        TGraphControl g;
        // An image node made from a bitmap in the designer folder, together with a wall, gives the
        // window two objects.
        auto* door = TFPImageNode::Create2(&g, std::filesystem::path(DESIGNER_FOLDER) / "meta" / "2_0.bmp");
        door->SetBoundsRect({100, 100, 140, 130});
        g.InsertLink(TPoints{{40, 40}, {400, 40}}, &TWallLine::ClassInfo);
        g.SaveToFile(plan);
    }
    // The file's bytes as first saved, kept to prove at the end that the file was never written
    // over.
    const QByteArray original = [&] {
        QFile f(QString::fromStdString(plan.string()));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    THouseDesigner::TScriptedAnswers answers;
    // The pair's second member opens the plan read-only, as the next assertion confirms.
    answers.OpenPath = std::make_optional(std::make_pair(plan, true));
    window.Scripted = &answers;
    window.FileOpen();
    ASSERT_TRUE(window.Document().IsReadonly());
    ASSERT_EQ(Graph().Objects().Count(), 2);
    Graph().Objects().Items(0)->SetSelected(true);
    Graph().Objects().Items(1)->SetSelected(true);
    const TRect bounds = Graph().Objects().Items(0)->BoundsRect();
    TMemoryStream before;
    Graph().SaveToStream(before);

    // No command changes it: the editing ones are disabled, and the document refuses them anyway.
    window.UpdateActions();
    // Each editing action must be disabled. It is still triggered, to show nothing changes even
    // when fired.
    for (TActionId id : {TActionId::actEditRotate, TActionId::actEditFlipHorizontal,
                         TActionId::actEditFlipVertical, TActionId::actEditDelete, TActionId::actEditCut}) {
        EXPECT_FALSE(window.Action(id)->isEnabled()) << ActionInfo(id).Name;
        window.Action(id)->trigger();
    }
    // Calls on the document itself, bypassing the actions; 0 walls re-penned shows the document
    // refuses them too.
    window.Document().Rotate();
    window.Document().Flip(true);
    EXPECT_EQ(window.Document().PenSelectedWalls(8, 0xFF), 0);
    window.LineWidthButton(2)->click(); // 粗, with the wall selected
    EXPECT_EQ(Graph().Objects().Items(0)->BoundsRect(), bounds);
    TMemoryStream after;
    Graph().SaveToStream(after);
    EXPECT_TRUE(std::ranges::equal(before.Bytes(), after.Bytes())) << "a command changed a read-only plan";

    // Saving asks for a name; the file opened is refused, with a word why.
    answers.SavePath = std::optional<std::filesystem::path>(plan);
    window.Action(TActionId::actFileSave)->trigger();
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QStringLiteral("只读"))) << "no word why";
    EXPECT_TRUE(window.Document().IsReadonly());
    // Another name takes the copy (".fpd" added), which is the user's to edit from then on.
    answers.SavePath = std::optional<std::filesystem::path>(copy);
    window.Action(TActionId::actFileSave)->trigger();
    std::filesystem::path written = copy;
    written += ".fpd";
    EXPECT_TRUE(std::filesystem::exists(written));
    EXPECT_EQ(window.Document().FileName(), written);
    EXPECT_FALSE(window.Document().IsReadonly());
    // After the save as, the canvas is back in edit mode for the new copy.
    EXPECT_EQ(Graph().CommandMode(), TGraphCommandMode::cmEdit);
    QFile f(QString::fromStdString(plan.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original) << "the file opened read-only was written";
    window.Scripted = nullptr;
}

// --- Recovery leftovers ----------------------------------------------------------------------------

// A lock file as a designer that has died leaves it: the lock's own format, with a process that ended.
void WriteDeadLock(const QString& path)
{
    // Writes a lock file that a dead designer could have left: QLockFile's own format, but with
    // the process ID of a process that has already ended.
    QByteArray content;
    {
        // A real lock gives the exact format. Its contents are read while the lock is held, and
        // the lock is released when this scope ends.
        QLockFile lock(path);
        ASSERT_TRUE(lock.tryLock(0));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        content = f.readAll();
    }
    QProcess gone;
    // Starts the "true" program, which exits at once. Its process ID then belongs to no running
    // process.
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    // Replaces the first line, the process ID, and keeps the rest of the lock's contents from the
    // first newline on.
    content = QByteArray::number(pid) + content.mid(content.indexOf('\n'));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Creates a file with the given bytes. By default they are the same four bytes the live keeper
// writes below.
void Touch(const QString& path, const QByteArray& bytes = "0.GS")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Recovery, WhatADeadRunLeftGoesOnceItsCopyIsDealtWithAndALiveRunsFilesStay)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("recovery"));
    const QDir files(folder);
    // Lists files including hidden ones, because the temporary saves start with a dot. The list is
    // sorted so it can be compared.
    auto all = [&] {
        QStringList names = files.entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };
    // A designer still running, with a save of its copy under way.
    TRecoveryKeeper live(folder);
    live.Write({'0', '.', 'G', 'S'}, QStringLiteral("/plans/a.fpd"));
    live.Flush();
    // At this point the live keeper's is the only lock, so its base name is the live session.
    const QString liveSession =
        QFileInfo(files.entryList({QStringLiteral("*.lock")}).value(0)).completeBaseName();
    ASSERT_FALSE(liveSession.isEmpty());
    // A hidden temporary save of the live session. It belongs to a running designer and must
    // survive the cleanup.
    Touch(files.filePath(QLatin1Char('.') + liveSession + QStringLiteral(".fpd.saving-Ab12Cd")));
    const QStringList liveFiles = all();
    // One killed in the middle of writing its copy again, one killed in its first write.
    TGraphControl plan;
    plan.InsertNode({0, 0, 40, 40});
    plan.SaveToFile((folder + QStringLiteral("/deadrun-1.fpd")).toStdString());
    Touch(files.filePath(QStringLiteral("deadrun-1.ini")),
          "[Recovery]\nDocument=\nSavedAt=2030-01-01T00:00:00Z\n");
    Touch(files.filePath(QStringLiteral(".deadrun-1.fpd.saving-Xy34Zw")));
    WriteDeadLock(files.filePath(QStringLiteral("deadrun-1.lock")));
    // deadrun-2 died in its first write: only a temporary save and a dead lock, with nothing to
    // offer.
    Touch(files.filePath(QStringLiteral(".deadrun-2.fpd.saving-Qw56Er")));
    WriteDeadLock(files.filePath(QStringLiteral("deadrun-2.lock")));

    // The new keeper scans the folder on construction and takes a lock of its own.
    TRecoveryKeeper keeper(folder);
    // The new keeper's lock is the only .lock that is neither the dead runs' nor the live
    // session's.
    const QString own = QFileInfo(all()
                                      .filter(QStringLiteral(".lock"))
                                      .filter(QRegularExpression(QStringLiteral("^(?!deadrun|") +
                                                                 liveSession + QStringLiteral(")")))
                                      .value(0))
                            .completeBaseName();
    const auto copies = keeper.LeftCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Session, QStringLiteral("deadrun-1"));
    // Nothing to offer of the second: its leftovers are gone at once.
    EXPECT_FALSE(all().join(' ').contains(QStringLiteral("deadrun-2")));
    // Discarding the offered copy removes the rest of deadrun-1. Only the live files and the new
    // keeper's lock remain.
    keeper.Discard(copies[0]);
    QStringList expected = liveFiles;
    expected << own + QStringLiteral(".lock");
    expected.sort();
    EXPECT_EQ(all(), expected);
}

// --- Pens and the wall dialog -------------------------------------------------------------------------

TEST_F(WindowTest, ThePenBarChangesTheSelectedWallsAsOneStepAndStillSetsTheNextWall)
{
    window.PaletteButton(0, 2)->click(); // 画线
    Drag({100, 100}, {300, 100});
    window.PaletteButton(0, 2)->click();
    Drag({100, 200}, {300, 200});
    QTest::qWait(1);
    ASSERT_EQ(Graph().Objects().Count(), 2);
    TGraphObject* first = Graph().Objects().Items(0);
    TGraphObject* second = Graph().Objects().Items(1);
    // Both walls are selected, so the pen bar changes them instead of only setting the next wall.
    window.Action(TActionId::actEditSelectAll)->trigger();
    window.LineWidthButton(2)->click(); // 粗
    EXPECT_EQ(first->Pen().Width(), 8);
    EXPECT_EQ(second->Pen().Width(), 8);
    auto* colours = window.findChild<QComboBox*>(QStringLiteral("PenColor"));
    ASSERT_NE(colours, nullptr);
    // Emitting activated stands in for a choice in the combo box. Index 3 is red, per the existing
    // comment.
    emit colours->activated(3); // 红色
    EXPECT_EQ(first->Pen().Color(), static_cast<TColor>(0x0000FF));
    EXPECT_EQ(second->Pen().Color(), static_cast<TColor>(0x0000FF));
    window.UpdateActions();
    // The tooltip ends with the name of the last step, the colour change.
    EXPECT_TRUE(window.Action(TActionId::actEditUndo)->toolTip().endsWith(QStringLiteral("线条颜色")));
    // Undoing the colour leaves the widths, because they were a separate, earlier step.
    window.Action(TActionId::actEditUndo)->trigger();
    EXPECT_EQ(Graph().Objects().Items(0)->Pen().Color(), clBlack);
    EXPECT_EQ(Graph().Objects().Items(1)->Pen().Width(), 8);
    window.Action(TActionId::actEditUndo)->trigger(); // both widths in one step
    EXPECT_EQ(Graph().Objects().Items(0)->Pen().Width(), 4);
    EXPECT_EQ(Graph().Objects().Items(1)->Pen().Width(), 4);
    // The pen is the next wall's too.
    window.PaletteButton(0, 2)->click();
    Drag({100, 300}, {300, 300});
    QTest::qWait(1);
    ASSERT_EQ(Graph().Objects().Count(), 3);
    EXPECT_EQ(Graph().Objects().Items(2)->Pen().Width(), 8);
    EXPECT_EQ(Graph().Objects().Items(2)->Pen().Color(), static_cast<TColor>(0x0000FF));
    // The colour is global too. Only the width is reset by the fixture, so the colour is reset
    // here.
    WallPenColor = clBlack;
}

TEST_F(WindowTest, ADoubleClickedWallTakesTypedLengthsPointsAndThicknessAsOneStep)
{
    // An L of 4 m and 3 m at zoom 100.
    auto* wall = static_cast<TWallLine*>(
        Graph().InsertLink(TPoints{{100, 100}, {300, 100}, {300, 250}}, &TWallLine::ClassInfo));
    window.Undo().Commit(QStringLiteral("画线"));
    const TPoints drawn = wall->Polyline();
    THouseDesigner::TScriptedAnswers answers;
    bool shown = false;
    // The callback gets the dialog in place of the user: it checks the rows, edits the cells and
    // accepts.
    answers.WallDialog = [&](TWallDialog& dialog) {
        shown = true;
        QTableWidget* t = dialog.Table();
        EXPECT_EQ(t->rowCount(), 3);
        EXPECT_EQ(t->item(0, TWallDialog::colLength)->text(), QStringLiteral("4.00"));
        EXPECT_EQ(t->item(1, TWallDialog::colLength)->text(), QStringLiteral("3.00"));
        EXPECT_EQ(t->item(2, TWallDialog::colX)->text(), QStringLiteral("6.00"));
        // Width 4 is shown as the middle of the three width buttons.
        EXPECT_TRUE(dialog.WidthButtons()->button(1)->isChecked()); // 中
        // The first segment made 3.62 m: the corner and the end after it move along; the second
        // keeps its 3 m.
        t->item(0, TWallDialog::colLength)->setText(QStringLiteral("3.62"));
        EXPECT_EQ(t->item(1, TWallDialog::colX)->text(), QStringLiteral("5.62"));
        EXPECT_EQ(t->item(1, TWallDialog::colLength)->text(), QStringLiteral("3.00"));
        // The end typed where it should go.
        t->item(2, TWallDialog::colY)->setText(QStringLiteral("5,5"));
        // Text that is no length is reverted to the cell's previous value.
        t->item(1, TWallDialog::colX)->setText(QStringLiteral("not a length")); // put back
        EXPECT_EQ(t->item(1, TWallDialog::colX)->text(), QStringLiteral("5.62"));
        dialog.WidthButtons()->button(2)->click(); // 粗
        // The thick button shows 16 in the box, while the wall's pen becomes 8, as checked after
        // the dialog.
        EXPECT_EQ(dialog.WidthBox()->value(), 16);
        dialog.accept();
    };
    window.Scripted = &answers;
    // A double-click on the first segment opens the dialog.
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    // QTRY_VERIFY waits until the callback has run.
    QTRY_VERIFY(shown);
    QTest::qWait(1);
    EXPECT_EQ(wall->Polyline(), (TPoints{{100, 100}, {281, 100}, {281, 275}}));
    EXPECT_EQ(wall->Pen().Width(), 8);
    window.UpdateActions();
    EXPECT_TRUE(window.Action(TActionId::actEditUndo)->toolTip().endsWith(QStringLiteral("修改墙")));
    // Points and width were changed in one step, so a single undo restores both.
    window.Action(TActionId::actEditUndo)->trigger();
    auto* back = static_cast<TWallLine*>(Graph().Objects().Items(0));
    EXPECT_EQ(back->Polyline(), drawn);
    EXPECT_EQ(back->Pen().Width(), 4);
    // Cancel changes nothing.
    answers.WallDialog = [&](TWallDialog& dialog) {
        dialog.Table()->item(0, TWallDialog::colLength)->setText(QStringLiteral("9"));
        dialog.reject();
    };
    shown = false;
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    // Nothing tells the test when a cancelled dialog has finished, so it waits a fixed 20 ms.
    QTest::qWait(20);
    EXPECT_EQ(static_cast<TWallLine*>(Graph().Objects().Items(0))->Polyline(), drawn);
    window.Scripted = nullptr;
}

TEST_F(WindowTest, ANewRoomNameIsReadableAtZoom100AndAStoredOneKeepsItsSize)
{
    window.PaletteButton(1, 0)->click(); // 厅
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    window.CaptionEditor()->hide();
    ASSERT_EQ(Graph().Objects().Count(), 1);
    TGraphObject* name = Graph().Objects().Items(0);
    // A height of -12 or less is checked, which is 12 or more in size by magnitude.
    EXPECT_LE(name->Font().Height(), -12);
    // The glyphs on the screen: at least 12 pixels from the top of 厅 to its foot.
    const QImage shot = canvas->grab().toImage();
    int top = shot.height(), bottom = -1;
    // The scan stays inside the box, 200 to 300 by 150 to 190, leaving 2 to 3 pixels for its
    // border. It records the highest and lowest dark rows.
    for (int y = 152; y < 188; ++y) // inside the box's border
        for (int x = 203; x < 297; ++x)
            if (qGray(shot.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(bottom - top + 1, 12) << "the room name is drawn too small to read";
    // A plan stored with the graph's small font keeps it.
    TMemoryStream bytes;
    {
        TGraphControl old;
        // A text box inserted straight into a fresh graph gets the graph's small font, -11. That
        // is the size a stored plan carries.
        TGraphNode* box = old.InsertNode({0, 0, 100, 40}, &TFPTextBoxNode::ClassInfo);
        box->SetText(u"卧");
        ASSERT_EQ(box->Font().Height(), -11);
        old.SaveToStream(bytes);
    }
    TGraphControl reread;
    // The stream is rewound to its start before the new graph reads it.
    bytes.SetPosition(0);
    reread.LoadFromStream(bytes);
    EXPECT_EQ(reread.Objects().Items(0)->Font().Height(), -11);
}

} // namespace
