// SPDX-License-Identifier: Apache-2.0
// THouseDesigner's commands as actions, in the tool bar and the menu bar, and the zoom.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <cmath>

#include "designer/ui/aboutdialog.h"
#include "designer/ui/designersettings.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/texts.h"
#include "designer/ui/windowtext.h"
#include "diagram/graphcontrol.h"
#include "widget/graphwidget.h"

namespace {

QKeySequence KeyOf(TStandardKey key)
{
    switch (key) {
    case TStandardKey::skNew:
        return QKeySequence::New;
    case TStandardKey::skOpen:
        return QKeySequence::Open;
    case TStandardKey::skSave:
        return QKeySequence::Save;
    case TStandardKey::skPrint:
        return QKeySequence::Print;
    case TStandardKey::skQuit:
        return QKeySequence::Quit;
    case TStandardKey::skUndo:
        return QKeySequence::Undo;
    case TStandardKey::skRedo:
        return QKeySequence::Redo;
    case TStandardKey::skCut:
        return QKeySequence::Cut;
    case TStandardKey::skCopy:
        return QKeySequence::Copy;
    case TStandardKey::skPaste:
        return QKeySequence::Paste;
    case TStandardKey::skDelete:
        return QKeySequence::Delete;
    case TStandardKey::skSelectAll:
        return QKeySequence::SelectAll;
    case TStandardKey::skZoomIn:
        return QKeySequence::ZoomIn;
    case TStandardKey::skZoomOut:
        return QKeySequence::ZoomOut;
    case TStandardKey::skHelp:
        return QKeySequence::HelpContents;
    case TStandardKey::skNone:
        break;
    }
    return {};
}

} // namespace

// --- Actions and tool bar ------------------------------------------------------------------------

void THouseDesigner::BuildActions()
{
    for (const TActionInfo& info : Actions()) {
        auto* action = new QAction(Icon(std::string(info.Icon)), ActionText(info.Caption), this);
        action->setObjectName(QString::fromLatin1(info.Name.data(), info.Name.size()));
        const QString hint = ActionText(info.Hint);
        action->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        action->setStatusTip(hint.section(QLatin1Char('|'), -1));
        action->setShortcut(
            info.Key != TStandardKey::skNone
                ? KeyOf(info.Key)
                : QKeySequence(QString::fromLatin1(info.Shortcut.data(), info.Shortcut.size())));
        // Shortcuts work wherever the window has the focus, but the caption editor keeps its own.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setCheckable(info.Checkable);
        const TActionId id = info.Id;
        connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
        addAction(action);
        fActions[id] = action;
    }
    // Redo also answers Ctrl+Y, as on the other desktop.
    fActions[TActionId::actEditRedo]->setShortcuts(
        {QKeySequence(QKeySequence::Redo), QKeySequence(Qt::CTRL | Qt::Key_Y)});
}

QAction* THouseDesigner::Action(TActionId id) const
{
    const auto it = fActions.find(id);
    return it == fActions.end() ? nullptr : it->second;
}

void THouseDesigner::BuildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    for (const TToolBarEntry& e : ToolBarLayout()) {
        if (e.Separator)
            bar->addSeparator();
        else
            bar->addAction(fActions[e.Id]);
    }
    // The help link at the right end of the bar.
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    fLinkLabel = new QLabel(QStringLiteral("<a href=\"help\">%1</a>").arg(tr("使用帮助")));
    fLinkLabel->setContentsMargins(8, 0, 8, 0);
    connect(fLinkLabel, &QLabel::linkActivated, this, [this] { ShowHelp(); });
    bar->addWidget(fLinkLabel);
    // A screen reader reads a button by its command's caption, not by the object's name.
    for (QAction* action : bar->actions())
        if (QWidget* button = bar->widgetForAction(action); button && !action->isSeparator())
            button->setAccessibleName(action->text());
}

// --- Menu bar ------------------------------------------------------------------------------------

void THouseDesigner::BuildMenus()
{
    const std::pair<TActionMenu, const char*> menus[] = {
        {TActionMenu::amFile, QT_TR_NOOP("文件(&F)")},
        {TActionMenu::amEdit, QT_TR_NOOP("编辑(&E)")},
        {TActionMenu::amView, QT_TR_NOOP("视图(&V)")},
        {TActionMenu::amHelp, QT_TR_NOOP("帮助(&H)")},
    };
    for (const auto& [which, source] : menus) {
        QMenu* menu = menuBar()->addMenu(tr(source));
        // Named by the Chinese title in every language: the tools find the menus they add to by it.
        menu->setObjectName(QString::fromUtf8(source).section(QLatin1Char('('), 0, 0));
        int group = -1;
        for (const TActionInfo* info : MenuActions(which)) {
            if (group >= 0 && info->Order / 10 != group)
                menu->addSeparator();
            group = info->Order / 10;
            menu->addAction(fActions[info->Id]);
        }
    }
}

// --- Zoom ----------------------------------------------------------------------------------------

void THouseDesigner::BuildZoomBox()
{
    fZoomBox = new QComboBox;
    fZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    fZoomBox->setEditable(true);
    fZoomBox->setInsertPolicy(QComboBox::NoInsert);
    fZoomBox->setToolTip(tr("缩放比例"));
    fZoomBox->setAccessibleName(tr("缩放比例"));
    for (const int percent : {25, 50, 75, 100, 150, 200, 400})
        fZoomBox->addItem(QStringLiteral("%1%").arg(percent), percent);
    // A number typed with or without its "%".
    fZoomBox->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{1,5}\\s*%?")), fZoomBox));
    auto apply = [this] {
        bool ok = false;
        const int percent = fZoomBox->currentText().remove(QLatin1Char('%')).trimmed().toInt(&ok);
        if (ok && percent > 0)
            fCanvas->Graph().ChangeZoom(percent, TGraphZoomOrigin::zoCenter);
        ShowZoom(); // a zoom out of range shows what it was clamped to
    };
    connect(fZoomBox, &QComboBox::textActivated, this, apply);
    connect(fZoomBox->lineEdit(), &QLineEdit::editingFinished, this, apply);
    statusBar()->addPermanentWidget(fZoomBox);
    // Every change of zoom (the wheel, the commands, opening a plan) shows in the box.
    fCanvas->Graph().OnZoomChange = [this](TGraphControl*) { ShowZoom(); };
    ShowZoom();
}

void THouseDesigner::ShowZoom()
{
    const QString text = QStringLiteral("%1%").arg(fCanvas->Graph().Zoom());
    if (fZoomBox->currentText() != text)
        fZoomBox->setEditText(text);
    // Zoomed far out, the grid's dots would crowd into a grey veil over the plan and its underlay:
    // the grid shows while its dots are at least three pixels apart.
    TGraphControl& g = fCanvas->Graph();
    const bool grid = g.GridSize() * g.Zoom() >= 300;
    if (g.ShowGrid() != grid)
        g.SetShowGrid(grid);
}

void THouseDesigner::ZoomStep(int direction)
{
    TGraphControl& g = fCanvas->Graph();
    const double factor = direction > 0 ? GraphWidget::WheelZoomFactor : 1 / GraphWidget::WheelZoomFactor;
    const int zoom = static_cast<int>(std::lround(g.Zoom() * factor));
    g.ChangeZoom(zoom == g.Zoom() ? zoom + direction : zoom, TGraphZoomOrigin::zoCenter);
}

// --- Help ----------------------------------------------------------------------------------------

void THouseDesigner::ShowHelp()
{
    // The maker's help page is a setting of the deployed program.
    QDesktopServices::openUrl(HelpUrlSetting(QSettings()));
}

QString THouseDesigner::AboutText() const
{
    const QString version = QCoreApplication::applicationVersion();
    return tr("%1\n版本 %2\n\n为房产经纪人绘制户型图：画墙、放门窗和家具，导出房源图片。")
        .arg(AppTitleText(), version.isEmpty() ? tr("未知") : version);
}

void THouseDesigner::ShowAbout()
{
    if (Scripted)
        return;
    TAboutDialog(AboutText(), this).exec();
}
