// SPDX-License-Identifier: Apache-2.0
// The window's menus, zoom and palette as a user meets them, in Chinese and in English: every command
// in a menu with its key and a caption a person can read, the zoom following every way of zooming,
// palette captions whole in both languages, the basic tools in sight, the title's modified mark.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QWheelEvent>

#include <set>

#include "designer/actions.h"
#include "designer/palette.h"
#include "designer/ui/housedesigner.h"
#include "diagram/graphcontrol.h"
#include "i18n/translations.h"
#include "tests/common/chinese.h"
#include "widget/graphwidget.h"

namespace {

// "actEditRotate", "SelectAll", "tool_rotate": a name from the code, not a caption.
bool LooksLikeAnIdentifier(const QString& s)
{
    // Matches a string of word characters only that has a lower-case letter followed by a capital,
    // or an underscore: "SelectAll" matches at "tA" and "tool_rotate" at "_", while "Zoom to Fit"
    // fails because its spaces are not \w. Blank strings and anything starting with "act" count as
    // identifiers as well.
    static const QRegularExpression identifier(QStringLiteral("^\\w*([a-z][A-Z]|_)\\w*$"));
    return s.trimmed().isEmpty() || identifier.match(s).hasMatch() || s.startsWith(QStringLiteral("act"));
}

// One text the user meets, with Where naming its source for the failure message.
struct TShown
{
    // Where is a label such as "actFileSave tool tip", used only in the failure output.
    QString Where;
    QString Text;
};

// Every text a user or a screen reader meets for the commands: the menus' titles and entries, the
// tool bar's buttons, the tool tips.
std::vector<TShown> CommandTexts(THouseDesigner& window)
{
    // Gathers texts in three passes: menu-bar titles, then each command in the Actions() table,
    // then the tool-bar buttons.
    std::vector<TShown> texts;
    // Each menu-bar entry is the QAction that carries the menu's title.
    for (QAction* menu : window.menuBar()->actions())
        texts.push_back({QStringLiteral("menu"), menu->text()});
    // Walks the table, not the menus, so a command the table lists but no menu holds is still
    // checked.
    for (const TActionInfo& info : Actions()) {
        QAction* a = window.Action(info.Id);
        const QString name = QString::fromLatin1(info.Name.data(), info.Name.size());
        // Each command adds three texts: its caption, its tool tip and its status tip.
        texts.push_back({name + " text", a->text()});
        texts.push_back({name + " tool tip", a->toolTip()});
        texts.push_back({name + " status tip", a->statusTip()});
    }
    // A tool-bar button is checked by its accessible name, the text a screen reader speaks.
    // Separators, actions with no widget and actions with empty text are skipped.
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (QWidget* button = bar->widgetForAction(a); button && !a->isSeparator() && a->text().size())
                texts.push_back({a->objectName() + " button", button->accessibleName()});
    return texts;
}

class MenusTest : public ::testing::Test
{
protected:
    // Shows the window at 900×640 and waits until it is exposed, so the layout and the canvas size
    // are real before any test sends keys or wheel events to the canvas.
    MenusTest() : window(DESIGNER_FOLDER)
    {
        window.resize(900, 640);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The client widget is the target for the key and wheel events that the tests send to the
        // canvas.
        canvas = window.Canvas().ClientWidget();
    }
    TGraphControl& Graph() { return window.Canvas().Graph(); }
    THouseDesigner window;
    QWidget* canvas = nullptr;
};

} // namespace

TEST_F(MenusTest, EveryCommandSitsInOneMenuWithItsKey)
{
    const QList<QAction*> menus = window.menuBar()->actions();
    // The four titles are in menu order, so index m must equal the Menu field of each command that
    // the table places in that menu.
    ASSERT_EQ(menus.size(), 4);
    const QStringList titles = {QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"),
                                QStringLiteral("视图(&V)"), QStringLiteral("帮助(&H)")};
    std::map<QAction*, int> menuOf;
    for (int m = 0; m < menus.size(); ++m) {
        EXPECT_EQ(menus[m]->text(), titles[m]);
        for (QAction* a : menus[m]->menu()->actions()) {
            if (!a->isSeparator()) {
                // emplace returns false when the action is already in the map, which catches a
                // command placed in two menus.
                EXPECT_TRUE(menuOf.emplace(a, m).second) << a->objectName().toStdString() << " twice";
            }
        }
    }
    for (const TActionInfo& info : Actions()) {
        QAction* a = window.Action(info.Id);
        // Every command in the table must sit in some menu.
        ASSERT_TRUE(menuOf.contains(a)) << info.Name << " in no menu";
        EXPECT_EQ(menuOf[a], static_cast<int>(info.Menu)) << info.Name;
    }
    // The table says where: a command without a menu of its own is an editing command.
    EXPECT_EQ(menuOf[window.Action(TActionId::actEditFlipHorizontal)], 1);
    // Zoom to Fit sits in the third menu (index 2), the view menu.
    EXPECT_EQ(menuOf[window.Action(TActionId::actViewZoomFit)], 2);
    const struct
    {
        TActionId Id;
        QKeySequence Key;
    } keys[] = {
        {TActionId::actFileSave, QKeySequence::Save},
        {TActionId::actEditUndo, QKeySequence::Undo},
        {TActionId::actViewZoomIn, QKeySequence::ZoomIn},
        {TActionId::actViewZoomOut, QKeySequence::ZoomOut},
        {TActionId::actHelpContents, QKeySequence::HelpContents},
        {TActionId::actEditRotate, QKeySequence("Ctrl+R")},
        {TActionId::actViewZoom100, QKeySequence("Ctrl+1")},
        {TActionId::actViewZoomFit, QKeySequence("Ctrl+0")},
    };
    // Standard keys are compared with QKeySequence's platform bindings, not with fixed strings.
    for (const auto& k : keys)
        EXPECT_EQ(window.Action(k.Id)->shortcut(), k.Key) << ActionInfo(k.Id).Name;
    // A key pressed on the canvas reaches its command.
    window.activateWindow();
    // Shortcuts reach the canvas only once the window is active. The zoom is set to 50 first so
    // that Ctrl+1 makes a visible change back to 100.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Graph().SetZoom(50);
    QTest::keyClick(canvas, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(Graph().Zoom(), 100);
    // The zoom commands are tool-bar buttons too.
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    // Each zoom command must also have a button on the ToolBar1 tool bar.
    for (TActionId id : {TActionId::actViewZoomIn, TActionId::actViewZoomOut, TActionId::actViewZoom100,
                         TActionId::actViewZoomFit})
        EXPECT_NE(bar->widgetForAction(window.Action(id)), nullptr) << ActionInfo(id).Name;
}

TEST_F(MenusTest, EveryCommandSpeaksChinese)
{
    // No translation catalog is installed here, so every text must be a readable caption and must
    // contain Chinese.
    for (const auto& [where, text] : CommandTexts(window)) {
        EXPECT_FALSE(LooksLikeAnIdentifier(text)) << where.toStdString() << ": " << text.toStdString();
        EXPECT_TRUE(HasChinese(text)) << where.toStdString() << ": " << text.toStdString();
    }
    // The About box names the program and its version.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.0.7"));
    EXPECT_TRUE(window.AboutText().contains(QStringLiteral("1.4.0.7")));
    EXPECT_TRUE(window.AboutText().contains(QStringLiteral("户型图设计器")));
    QCoreApplication::setApplicationVersion(QString());
}

TEST(Menus, EveryCommandSpeaksEnglishInTheEnglishInterface)
{
    // The catalog has to be installed before the window is built, so that the window's captions
    // are looked up through it. It stays installed while translations is in scope.
    const TTranslations translations(QStringLiteral("domiplan"),
                                     QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(translations.CatalogLoaded());
    THouseDesigner window(DESIGNER_FOLDER);
    for (const auto& [where, text] : CommandTexts(window)) {
        EXPECT_FALSE(LooksLikeAnIdentifier(text)) << where.toStdString() << ": " << text.toStdString();
        EXPECT_FALSE(HasChinese(text)) << where.toStdString() << ": " << text.toStdString();
    }
    EXPECT_EQ(window.menuBar()->actions().value(2)->text(), QStringLiteral("&View"));
    EXPECT_EQ(window.Action(TActionId::actViewZoomFit)->text(), QStringLiteral("Zoom to Fit"));
    EXPECT_FALSE(HasChinese(window.AboutText()));
}

TEST_F(MenusTest, TheZoomBoxFollowsEveryWayOfZoomingAndTakesATypedPercentage)
{
    QComboBox* box = window.ZoomBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("100%"));
    // From 100%, one Zoom In gives 125%, and the box follows the change.
    window.Action(TActionId::actViewZoomIn)->trigger();
    EXPECT_EQ(Graph().Zoom(), 125);
    EXPECT_EQ(box->currentText(), QStringLiteral("125%"));
    // Two steps out from 125 land on 80, by way of 100.
    window.Action(TActionId::actViewZoomOut)->trigger();
    window.Action(TActionId::actViewZoomOut)->trigger();
    EXPECT_EQ(Graph().Zoom(), 80);
    EXPECT_EQ(box->currentText(), QStringLiteral("80%"));
    // The wheel with Ctrl.
    QWheelEvent wheel(QPointF(200, 200), canvas->mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    // An angle delta of 120 is one wheel notch away from the user. With Ctrl held it zooms in one
    // step, from 80 back to 100, and the box follows.
    QCoreApplication::sendEvent(canvas, &wheel);
    EXPECT_EQ(Graph().Zoom(), 100);
    EXPECT_EQ(box->currentText(), QStringLiteral("100%"));
    // Typed, with or without "%"; what cannot be shown is clamped and says so.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("250"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Graph().Zoom(), 250);
    box->lineEdit()->selectAll();
    // 3% is below TGraphControl::MinZoom, so the zoom is held at MinZoom and the box shows the
    // clamped value.
    QTest::keyClicks(box->lineEdit(), QStringLiteral("3%"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Graph().Zoom(), TGraphControl::MinZoom);
    EXPECT_EQ(box->currentText(), QStringLiteral("%1%").arg(TGraphControl::MinZoom));
    // So far out, the grid's dots would be a grey veil over the plan: hidden until they are three
    // pixels apart again.
    EXPECT_FALSE(Graph().ShowGrid());
    // Chosen from the list.
    box->setCurrentIndex(box->findData(50));
    // setCurrentIndex does not emit textActivated, because Qt emits it only for a user's choice,
    // so the signal is emitted by hand as a list choice would.
    emit box->textActivated(box->currentText());
    EXPECT_EQ(Graph().Zoom(), 50);
    // At 50% the grid's dots are far enough apart to be shown again.
    EXPECT_TRUE(Graph().ShowGrid());
    window.Action(TActionId::actViewZoom100)->trigger();
    EXPECT_EQ(Graph().Zoom(), 100);

    // Fit: a plan larger than the view comes whole into it, a small one is enlarged.
    Graph().InsertLink(TPoints{{0, 0}, {2000, 0}, {2000, 1500}});
    window.Action(TActionId::actViewZoomFit)->trigger();
    EXPECT_LT(Graph().Zoom(), 100);
    EXPECT_GT(Graph().Zoom(), 20);
    // The corners of the plan's bounds, mapped to canvas pixels, must lie inside the canvas, so
    // the whole plan is in view.
    const TRect plan = Graph().GraphBounds();
    const TPoint tl = Graph().GraphToClient(plan.Left, plan.Top);
    const TPoint br = Graph().GraphToClient(plan.Right, plan.Bottom);
    EXPECT_GE(tl.X, 0);
    EXPECT_GE(tl.Y, 0);
    EXPECT_LE(br.X, canvas->width());
    EXPECT_LE(br.Y, canvas->height());
    // The box shows whatever percentage Fit chose.
    EXPECT_EQ(box->currentText(), QStringLiteral("%1%").arg(Graph().Zoom()));
}

TEST_F(MenusTest, TheBasicToolsStayInSightWhicheverGroupIsOpen)
{
    auto* groups = window.findChild<QToolBox*>(QStringLiteral("LeftButtons"));
    ASSERT_NE(groups, nullptr);
    // Opens each page of the LeftButtons tool box in turn. The buttons of category 0 must stay
    // visible on every page.
    for (int page = 0; page < groups->count(); ++page) {
        groups->setCurrentIndex(page);
        // Lets the tool box finish laying out the newly opened page before visibility is checked.
        QTest::qWait(1);
        for (int i = 0; i < static_cast<int>(PaletteCategories()[0].Items.size()); ++i)
            EXPECT_TRUE(window.PaletteButton(0, i)->isVisible()) << "group " << page << ", tool " << i;
    }
    // Still the tools they were.
    window.PaletteButton(0, 2)->click();
    EXPECT_EQ(Graph().CommandMode(), TGraphCommandMode::cmInsertLink);
    window.PaletteButton(0, 1)->click();
    EXPECT_EQ(Graph().CommandMode(), TGraphCommandMode::cmEdit);
}

// Each palette caption whole at the palette's width: its button as wide as the caption needs.
void ExpectNoCaptionCut(THouseDesigner& window, const char* language)
{
    window.resize(900, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* groups = window.findChild<QToolBox*>(QStringLiteral("LeftButtons"));
    const auto categories = PaletteCategories();
    for (int c = 0; c < static_cast<int>(categories.size()); ++c) {
        // Category 0 sits outside the tool box; category c, for c above 0, is page c-1, which is
        // opened before its buttons are measured.
        if (c > 0)
            groups->setCurrentIndex(c - 1);
        QTest::qWait(1);
        for (int i = 0; i < static_cast<int>(categories[c].Items.size()); ++i) {
            QToolButton* b = window.PaletteButton(c, i);
            // The space a caption needs is the icon width plus the text's advance plus 8 pixels.
            // For example, a 16 px icon and 90 px of text need 114 px; the button must be at least
            // that wide and at least its size hint.
            const int needed = b->iconSize().width() + b->fontMetrics().horizontalAdvance(b->text()) + 8;
            EXPECT_GE(b->width(), std::max(needed, b->sizeHint().width()))
                << language << ": " << b->text().toStdString() << " is cut";
        }
    }
}

// The first window is built and destroyed before any catalog is installed, so it shows the
// captions as written; the second window is built under the English catalog.
TEST(Palette, NoCaptionIsCutInEitherLanguage)
{
    {
        THouseDesigner window(DESIGNER_FOLDER);
        ExpectNoCaptionCut(window, "Chinese");
    }
    const TTranslations translations(QStringLiteral("domiplan"),
                                     QLocale(QLocale::English, QLocale::UnitedStates));
    THouseDesigner window(DESIGNER_FOLDER);
    // Confirms that the English catalog is in effect before any widths are measured.
    ASSERT_EQ(window.PaletteButton(0, 4)->text(), QStringLiteral("Rounded rectangle"));
    ExpectNoCaptionCut(window, "English");
}

TEST(WindowTitle, ANewPlansFirstWallMarksTheTitleWithoutAWarning)
{
    // The list is static because only a lambda that captures nothing converts to a
    // QtMessageHandler. It is cleared first because it lives on from one run to the next.
    static QStringList messages;
    messages.clear();
    // The previous handler is put back after the window is destroyed, so messages from closing the
    // window are caught too.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    {
        THouseDesigner window(DESIGNER_FOLDER);
        window.resize(900, 640);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("[*]")));
        EXPECT_FALSE(window.isWindowModified());
        window.PaletteButton(0, 2)->click(); // 画线
        QWidget* canvas = window.Canvas().ClientWidget();
        // A press, a move and a release on the canvas draw one wall from (100,100) to (200,100).
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, {100, 100});
        QTest::mouseMove(canvas, {200, 100});
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, {200, 100});
        // QTRY_VERIFY runs the event loop until the modified mark appears, in case the mark is set
        // later than the release.
        QTRY_VERIFY(window.isWindowModified());
        // Answering No to the save prompt lets close() finish without a dialog. Scripted is
        // cleared right after, because answers is a local.
        THouseDesigner::TScriptedAnswers answers;
        answers.SaveChanges = TPlanPrompt::TAnswer::No;
        window.Scripted = &answers;
        window.close();
        window.Scripted = nullptr;
    }
    qInstallMessageHandler(previous);
    // Qt warns through the message handler, with a text that mentions the "[*]" placeholder, when
    // a window is marked modified while its title lacks that placeholder. The title has it, so no
    // such message may appear.
    EXPECT_FALSE(messages.join(QLatin1Char('\n')).contains(QStringLiteral("placeholder")))
        << messages.join(QLatin1Char('\n')).toStdString();
}
