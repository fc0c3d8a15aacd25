#include "designer/ui/housedesigner.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

#include "designer/dimensions.h"
#include "designer/palette.h"
#include "designer/planelements.h"
#include "designer/planscale.h"
#include "designer/roomlabels.h"
#include "designer/ui/listingdialog.h"
#include "designer/ui/planundo.h"
#include "designer/ui/recovery.h"
#include "designer/ui/texts.h"
#include "diagram/finally.h"
#include "diagram/graphcontrol.h"
#include "diagram/stream/stream.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/qt/qtcanvas.h"
#include "widget/graphwidget.h"

namespace {

QString Q(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

QString Q(const std::u16string& s)
{
    return Q(std::u16string_view(s));
}

QString PathQ(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

std::filesystem::path PathOf(const QString& s)
{
    return std::filesystem::path(s.toStdString());
}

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
    case TStandardKey::skNone:
        break;
    }
    return {};
}

// 0xBBGGRR as the plan stores colours.
QColor ColorOf(uint32_t bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

uint32_t BgrOf(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

bool ClipboardHasPlan()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QString::fromLatin1(TGraphControl::NativeClipboardFormat.data(),
                                                       TGraphControl::NativeClipboardFormat.size()));
}

} // namespace

THouseDesigner::THouseDesigner(std::filesystem::path programFolder, QWidget* parent)
    : QMainWindow(parent), fProgramFolder(std::move(programFolder)), fIconFolder(fProgramFolder / "icons")
{
    setWindowTitle(AppTitleText());
    resize(900, 640);

    fCanvas = new GraphWidget;
    fDocument = std::make_unique<TPlanDocument>(fCanvas->Graph(), fProgramFolder);
    fUndo = new TPlanUndo(fCanvas->Graph(), this);

    BuildActions();
    BuildToolBar();

    auto* central = new QWidget;
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(BuildPalette());
    auto* right = new QWidget; // the right panel: pen bar above the canvas
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildPenBar());
    column->addWidget(fCanvas, 1);
    row->addWidget(right, 1);
    setCentralWidget(central);

    // The caption editor lives on the canvas, hidden until a room name is clicked.
    fLabelEdit = new QLineEdit(fCanvas->ClientWidget());
    fLabelEdit->setFrame(false);
    fLabelEdit->resize(49, 21);
    fLabelEdit->hide();
    connect(fLabelEdit, &QLineEdit::returnPressed, this, [this] {
        fUndo->EnsureReady();
        Guarded([this] { fDocument->ApplyCaption(fLabelEdit->text().toStdU16String()); });
        CommitEdit(tr("修改文字"));
        HideCaptionEditor();
    });
    connect(fLabelEdit, &QLineEdit::editingFinished, this, [this] {
        if (!fLabelEdit->hasFocus())
            HideCaptionEditor();
    });

    statusBar()->setSizeGripEnabled(true);
    WireCanvas();
    // Presses, releases and keys on the canvas end the steps of the undo history.
    fCanvas->ClientWidget()->installEventFilter(this);
    StartRecovery(TRecoveryKeeper::DefaultFolder());

    // The update rules run when the window is idle, as the toolkit's action lists do.
    fIdle = new QTimer(this);
    fIdle->setInterval(100);
    connect(fIdle, &QTimer::timeout, this, [this] {
        // Whatever changed outside a command or a gesture (a handler, a key the graph took) still
        // becomes a step of its own.
        CommitEdit(tr("编辑"));
        UpdateActions();
        setWindowModified(fCanvas->Graph().Modified());
    });
    fIdle->start();
    UpdateActions();
}

THouseDesigner::~THouseDesigner()
{
    // An orderly end (the close asked about the plan already): no copy stays to be offered.
    if (fRecovery)
        fRecovery->Remove();
    fCanvas->ClientWidget()->removeEventFilter(this);
    // The caption editor loses its focus while the widgets are torn down; the window is gone by then.
    fLabelEdit->disconnect(this);
    fIdle->stop();
    fCanvas->Graph().OnMouseDown = nullptr;
    fCanvas->Graph().OnObjectClick = nullptr;
    fCanvas->Graph().OnCommandModeChange = nullptr;
    fCanvas->Graph().OnMouseMove = nullptr;
    fCanvas->Graph().OnAfterDraw = nullptr;
}

template <class F> void THouseDesigner::Guarded(F&& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        QMessageBox::critical(this, AppTitleText(), QString::fromUtf8(e.what()));
    }
    UpdateActions();
}

QIcon THouseDesigner::Icon(const std::string& name) const
{
    return name.empty() ? QIcon() : QIcon(PathQ(fIconFolder / name));
}

// --- Actions and tool bar ------------------------------------------------------------------------

void THouseDesigner::BuildActions()
{
    for (const TActionInfo& info : Actions()) {
        auto* action = new QAction(Icon(std::string(info.Icon)), ActionText(info.Caption), this);
        action->setObjectName(QString::fromLatin1(info.Name.data(), info.Name.size()));
        const QString hint = ActionText(info.Hint);
        action->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        action->setStatusTip(hint.section(QLatin1Char('|'), -1));
        action->setShortcut(KeyOf(info.Key));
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
    connect(fLinkLabel, &QLabel::linkActivated, this, [] {
        // The maker's help page is a setting of the deployed program.
        const QString url =
            QSettings()
                .value(QStringLiteral("HelpUrl"), QStringLiteral("https://domiplan.example/help"))
                .toString();
        QDesktopServices::openUrl(QUrl(url));
    });
    bar->addWidget(fLinkLabel);
}

void THouseDesigner::UpdateActions()
{
    TActionInput in = fDocument->ActionInput(ClipboardHasPlan());
    // Nothing to undo in the middle of a drag: it is not a step yet.
    in.CanUndo = fUndo->CanUndo() && !GestureUnderWay();
    in.CanRedo = fUndo->CanRedo() && !GestureUnderWay();
    // "撤销 移动": the tool tip names the step.
    auto named = [](const TActionInfo& info, const QString& step) {
        return (ActionText(info.Hint).section(QLatin1Char('|'), 0, 0) + QLatin1Char(' ') + step).trimmed();
    };
    fActions[TActionId::actEditUndo]->setToolTip(
        named(ActionInfo(TActionId::actEditUndo), fUndo->UndoText()));
    fActions[TActionId::actEditRedo]->setToolTip(
        named(ActionInfo(TActionId::actEditRedo), fUndo->RedoText()));
    for (auto& [id, action] : fActions) {
        const TActionState s = ActionState(id, in);
        action->setEnabled(s.Enabled);
        if (action->isCheckable())
            action->setChecked(s.Checked);
    }
}

void THouseDesigner::Execute(TActionId id)
{
    HideCaptionEditor();
    fUndo->EnsureReady();
    TPlanDocument& d = *fDocument;
    switch (id) {
    case TActionId::actFileNew:
        FileNew();
        return;
    case TActionId::actFileOpen:
        FileOpen();
        return;
    case TActionId::actFileSave:
        FileSave();
        return;
    case TActionId::actFileSaveAs:
        FileExport();
        return;
    case TActionId::actFilePrint:
        FilePrint();
        return;
    case TActionId::actFileListing:
        FileListing();
        return;
    case TActionId::actFileExit:
        close();
        return;
    case TActionId::actEditUndo:
        UndoOrRedo(false);
        return;
    case TActionId::actEditRedo:
        UndoOrRedo(true);
        return;
    default:
        break;
    }
    // The editing commands: one step each, named by the command.
    const QString name = ActionText(ActionInfo(id).Hint).section(QLatin1Char('|'), 0, 0);
    TFinally step([&] { CommitEdit(name); });
    switch (id) {
    case TActionId::actEditCut:
        Guarded([&] { d.Cut(); });
        return;
    case TActionId::actEditCopy:
        Guarded([&] { d.Copy(); });
        return;
    case TActionId::actEditPaste:
        Guarded([&] { d.Paste(); });
        return;
    case TActionId::actEditDelete:
        Guarded([&] { d.Delete(); });
        return;
    case TActionId::actEditSelectAll:
        Guarded([&] { d.SelectAll(); });
        return;
    case TActionId::actEditBringToFront:
        Guarded([&] { d.BringToFront(); });
        return;
    case TActionId::actEditSendToBack:
        Guarded([&] { d.SendToBack(); });
        return;
    case TActionId::actEditLockNodes:
        Guarded([&] { d.ToggleLockNodes(); });
        fUndo->PushToggle(name, [this] { fDocument->ToggleLockNodes(); });
        return;
    case TActionId::actEditLockLinks:
        Guarded([&] { d.ToggleLockLinks(); });
        fUndo->PushToggle(name, [this] { fDocument->ToggleLockLinks(); });
        return;
    case TActionId::actEditRotate:
        Guarded([&] { d.Rotate(); });
        return;
    case TActionId::actEditFlipHorizontal:
    case TActionId::actEditFlipVertical:
        Guarded([&] { d.Flip(id == TActionId::actEditFlipHorizontal); });
        return;
    default:
        return;
    }
}

// --- Undo --------------------------------------------------------------------------------------------

bool THouseDesigner::GestureUnderWay() const
{
    const TGraphControl& g = fCanvas->Graph();
    return g.DragSource() != nullptr || fDocument->PendingElement() != nullptr ||
           QGuiApplication::mouseButtons() != Qt::NoButton;
}

void THouseDesigner::CommitEdit(const QString& name)
{
    if (!GestureUnderWay())
        fUndo->Commit(name);
}

void THouseDesigner::CommitGesture()
{
    if (GestureUnderWay())
        return;
    fUndo->Commit(fGestureName.isEmpty() ? tr("编辑") : fGestureName);
    fGestureName.clear();
}

void THouseDesigner::UndoOrRedo(bool redo)
{
    if (fCanvas->Graph().DragSource())
        return;
    // A palette element not yet placed is dropped, as Escape would; what changed before is a step.
    fDocument->DropPending();
    fUndo->Commit(tr("编辑"));
    Guarded([&] { redo ? fUndo->Redo() : fUndo->Undo(); });
}

bool THouseDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != fCanvas->ClientWidget())
        return QMainWindow::eventFilter(watched, event);
    TGraphControl& g = fCanvas->Graph();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        fUndo->EnsureReady();
        // Named by what the press starts: placing a palette element, drawing a wall, or editing.
        if (fDocument->PendingElement())
            fGestureName = tr("插入");
        else if (g.CommandMode() == TGraphCommandMode::cmInsertLink)
            fGestureName = tr("画线");
        else if (g.CommandMode() == TGraphCommandMode::cmInsertNode)
            fGestureName = tr("插入");
        break;
    case QEvent::MouseButtonRelease:
        // A drag ends with this release: what it did to which part names the step.
        if (g.DragSource() && fGestureName.isEmpty()) {
            const THitCode ht = g.DragHitTest();
            fGestureName = g.DragSource()->IsLink() && (ht & hitPoint)                   ? tr("编辑线条")
                           : (ht & (hitBody | hitCaption | hitSegment)) || ht == hitNone ? tr("移动")
                                                                                         : tr("调整大小");
        }
        // After the graph has handled the release.
        QTimer::singleShot(0, this, [this] {
            if (!fCanvas->Graph().DragSource())
                HideDraggedLength();
            CommitGesture();
        });
        break;
    case QEvent::KeyPress:
        fUndo->EnsureReady();
        if (TypeLength(static_cast<QKeyEvent*>(event)))
            return true;
        // Arrow keys step the selection; a run of them on the same objects is one step.
        QTimer::singleShot(0, this, [this] {
            if (!GestureUnderWay())
                fUndo->Commit(tr("移动"), TPlanUndo::TMerge::KeySteps);
        });
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Palette -------------------------------------------------------------------------------------------

QWidget* THouseDesigner::BuildPalette()
{
    auto* box = new QToolBox;
    box->setObjectName(QStringLiteral("LeftButtons"));
    box->setFixedWidth(129);
    auto* group = new QButtonGroup(box);
    group->setExclusive(true);
    const auto categories = PaletteCategories();
    for (int c = 0; c < static_cast<int>(categories.size()); ++c) {
        const TPaletteCategory& cat = categories[c];
        auto* page = new QWidget;
        const QColor tint = ColorOf(cat.Color);
        page->setAutoFillBackground(true);
        page->setStyleSheet(
            QStringLiteral("QWidget { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, "
                           "stop:1 white); } QToolButton { background: white; border: none; "
                           "text-align: left; padding: 2px; } QToolButton:checked { background: "
                           "#E6E6E6; } QToolButton:hover { background: #F2F2F2; }")
                .arg(tint.name()));
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(2);
        for (int i = 0; i < static_cast<int>(cat.Items.size()); ++i) {
            const TPaletteItem& item = cat.Items[i];
            auto* button = new QToolButton;
            button->setText(PaletteText(item.Caption));
            button->setToolTip(PaletteText(item.Hint));
            button->setStatusTip(PaletteText(item.Hint));
            button->setIcon(Icon("palette_" + std::to_string(c) + "_" + std::to_string(i) + ".png"));
            button->setIconSize(QSize(16, 16));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setCheckable(true);
            group->addButton(button);
            connect(button, &QToolButton::clicked, this, [this, c, i] { PaletteClicked(c, i); });
            column->addWidget(button);
            fPaletteButtons[{c, i}] = button;
        }
        column->addStretch(1);
        box->addItem(page, PaletteText(cat.Caption));
    }
    // Long captions are cut by the column, never scrolled sideways.
    for (auto* area : box->findChildren<QScrollArea*>())
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return box;
}

QToolButton* THouseDesigner::PaletteButton(int category, int item) const
{
    const auto it = fPaletteButtons.find({category, item});
    return it == fPaletteButtons.end() ? nullptr : it->second;
}

void THouseDesigner::PaletteClicked(int category, int item)
{
    HideCaptionEditor();
    fUndo->EnsureReady();
    Guarded([&] { fDocument->PaletteClick(category, item); });
    fCanvas->ClientWidget()->setFocus();
}

// --- Pen bar ---------------------------------------------------------------------------------------

QWidget* THouseDesigner::BuildPenBar()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("TopPanel"));
    panel->setFixedHeight(31);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    auto* pen = new QLabel;
    pen->setPixmap(QPixmap(PathQ(fIconFolder / "pen.png")));
    pen->setFixedSize(24, 24);
    row->addWidget(pen);

    fLineWidth = new QButtonGroup(panel);
    fLineWidth->setExclusive(true);
    const char* captions[] = {QT_TR_NOOP("细"), QT_TR_NOOP("中"), QT_TR_NOOP("粗")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton;
        b->setText(tr(captions[i]));
        b->setToolTip(tr("划线的粗细"));
        b->setCheckable(true);
        b->setFixedHeight(25);
        b->setMinimumWidth(26);
        fLineWidth->addButton(b, i);
        row->addWidget(b);
    }
    fLineWidth->button(WallPenWidth <= 1 ? 0 : WallPenWidth >= 8 ? 2 : 1)->setChecked(true);
    connect(fLineWidth, &QButtonGroup::idClicked, this,
            [](int id) { TPlanDocument::SetLineWidthButton(id); });

    fPenColor = new QComboBox;
    fPenColor->setToolTip(tr("划线的颜色"));
    fPenColor->setFixedHeight(22);
    const std::pair<const char*, QColor> colors[] = {
        {QT_TR_NOOP("黑色"), Qt::black},
        {QT_TR_NOOP("深灰"), QColor(64, 64, 64)},
        {QT_TR_NOOP("灰色"), Qt::gray},
        {QT_TR_NOOP("红色"), Qt::red},
        {QT_TR_NOOP("深红"), Qt::darkRed},
        {QT_TR_NOOP("绿色"), Qt::darkGreen},
        {QT_TR_NOOP("蓝色"), Qt::blue},
        {QT_TR_NOOP("深蓝"), Qt::darkBlue},
        {QT_TR_NOOP("棕色"), QColor(128, 64, 0)},
        {QT_TR_NOOP("橙色"), QColor(255, 128, 0)},
        {QT_TR_NOOP("紫色"), QColor(128, 0, 128)},
        {QT_TR_NOOP("白色"), Qt::white},
    };
    for (const auto& [name, color] : colors) {
        QPixmap swatch(12, 12);
        swatch.fill(color);
        fPenColor->addItem(QIcon(swatch), tr(name), color);
    }
    fPenColor->addItem(tr("自定义..."));
    connect(fPenColor, &QComboBox::activated, this, [this](int index) {
        QColor c = fPenColor->itemData(index).value<QColor>();
        if (!fPenColor->itemData(index).isValid()) {
            c = QColorDialog::getColor(ColorOf(static_cast<uint32_t>(WallPenColor)), this);
            if (!c.isValid())
                return;
        }
        TPlanDocument::SetWallColor(BgrOf(c));
    });
    row->addWidget(fPenColor);
    // A view option, not a property of the plan: nothing of it is stored.
    fLengthsButton = new QToolButton;
    fLengthsButton->setText(tr("尺寸"));
    fLengthsButton->setToolTip(tr("显示每段墙的长度"));
    fLengthsButton->setCheckable(true);
    fLengthsButton->setFixedHeight(25);
    connect(fLengthsButton, &QToolButton::toggled, this, [this](bool on) { SetShowLengths(on); });
    row->addWidget(fLengthsButton);
    fAreasButton = new QToolButton;
    fAreasButton->setText(tr("面积"));
    fAreasButton->setToolTip(tr("在房间名称下显示使用面积"));
    fAreasButton->setCheckable(true);
    fAreasButton->setFixedHeight(25);
    connect(fAreasButton, &QToolButton::toggled, this, [this](bool on) { SetShowAreas(on); });
    row->addWidget(fAreasButton);
    row->addStretch(1);
    return panel;
}

QAbstractButton* THouseDesigner::LineWidthButton(int index) const
{
    return fLineWidth->button(index);
}

// --- Canvas ----------------------------------------------------------------------------------------

void THouseDesigner::WireCanvas()
{
    TGraphControl& g = fCanvas->Graph();
    fRoomLabels = std::make_unique<TRoomLabels>(g);
    g.OnMouseDown = [this](TGraphControl* graph, TMouseButton, TShiftState, int x, int y) {
        HideCaptionEditor();
        // The press places the element the palette made, before the graph handles the press.
        fDocument->PlacePending(graph->ClientToGraph(x, y));
    };
    g.OnObjectClick = [this](TGraphControl*, TGraphObject* o) {
        if (o->InheritsFrom(&TFPTextBoxNode::ClassInfo))
            ShowCaptionEditor(o);
    };
    // The "尺寸" view option writes every wall's lengths over the plan, in exports and prints too.
    g.OnAfterDraw = [this](TGraphControl* graph, TCanvas& canvas) {
        if (fShowLengths)
            DrawWallLengths(*graph, canvas);
        // Room areas (面积) and sizes (尺寸) under the names; when they change, the whole plan is
        // repainted, since the room a moved wall bounds may lie outside the repainted area.
        if ((fShowAreas || fShowLengths) && fRoomLabels->Draw(canvas, fShowAreas, fShowLengths))
            QTimer::singleShot(0, this, [this] {
                fCanvas->Graph().Invalidate();
                const QString problems = fShowAreas ? ProblemsText(fRoomLabels->Areas().Problems) : QString();
                if (!problems.isEmpty())
                    statusBar()->showMessage(problems);
                else if (!fRoomProblems.isEmpty() && statusBar()->currentMessage() == fRoomProblems)
                    statusBar()->clearMessage();
                fRoomProblems = problems;
            });
    };
    // The length of the wall segment being drawn or dragged, beside the pointer and in the status bar.
    g.OnMouseMove = [this](TGraphControl* graph, TShiftState, int x, int y) {
        fDocument->DragMoved();
        ShowDraggedLength(*graph, x, y);
    };
    // Doors and windows go into the walls they are dragged to and follow the walls they sit in.
    g.OnObjectBeginDrag = [this](TGraphControl*, TGraphObject*, THitCode ht) { fDocument->DragBegan(ht); };
    g.OnObjectEndDrag = [this](TGraphControl*, TGraphObject*, THitCode, bool cancelled) {
        fDocument->DragEnded(cancelled);
    };
    // The palette shows the tool in use: a finished wall or rectangle hands back to 选择.
    g.OnCommandModeChange = [this](TGraphControl* graph) {
        const TGraphCommandMode mode = graph->CommandMode();
        const int item = mode == TGraphCommandMode::cmPan ? 0 : mode == TGraphCommandMode::cmEdit ? 1 : -1;
        if (QToolButton* b = item >= 0 ? PaletteButton(0, item) : nullptr)
            b->setChecked(true);
    };
}

void THouseDesigner::ShowDraggedLength(TGraphControl& graph, int x, int y)
{
    auto* link = graph.DragSource() && graph.DragSource()->IsLink()
                     ? static_cast<TGraphLink*>(graph.DragSource())
                     : nullptr;
    fLastPointer = QPoint(x, y);
    QString text = link ? Q(DraggedPointText(link->Polyline(), link->MovingPoint())) : QString();
    // While a length is typed, the label shows what was typed.
    if (!text.isEmpty() && !fTypedLength.isEmpty())
        text = tr("长度: %1 m (Enter 确定)").arg(fTypedLength);
    if (text.isEmpty()) {
        HideDraggedLength();
        return;
    }
    if (!fLengthLabel) {
        fLengthLabel = new QLabel(fCanvas->ClientWidget());
        fLengthLabel->setStyleSheet(
            QStringLiteral("QLabel { background: #FFFFE1; border: 1px solid #767676; padding: 1px 3px; }"));
        fLengthLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    fLengthLabel->setText(text);
    fLengthLabel->adjustSize();
    // Below right of the pointer, kept inside the canvas.
    const QSize room = fCanvas->ClientWidget()->size() - fLengthLabel->size();
    fLengthLabel->move(std::clamp(x + 16, 0, std::max(0, room.width())),
                       std::clamp(y + 20, 0, std::max(0, room.height())));
    fLengthLabel->show();
    fLengthLabel->raise();
    statusBar()->showMessage(text);
}

void THouseDesigner::SetShowLengths(bool on)
{
    if (fShowLengths == on)
        return;
    fShowLengths = on;
    fLengthsButton->setChecked(on);
    // Exports and prints carry the lengths too: room for them beside the walls.
    fCanvas->Graph().SetPictureMargin(on ? 40 : 0);
    fCanvas->Graph().Invalidate();
}

void THouseDesigner::SetShowAreas(bool on)
{
    if (fShowAreas == on)
        return;
    fShowAreas = on;
    fAreasButton->setChecked(on);
    fCanvas->Graph().Invalidate();
}

TGraphLink* THouseDesigner::WallBeingDrawn() const
{
    // Drawn anew or drawn on (a corner added ends the insert mode; the drag of the end goes on).
    const TGraphControl& g = fCanvas->Graph();
    TGraphObject* source = g.DragSource();
    auto* link =
        source && source->InheritsFrom(&TWallLine::ClassInfo) ? static_cast<TGraphLink*>(source) : nullptr;
    return link && link->PointCount() >= 2 && link->MovingPoint() == link->PointCount() - 1 &&
                   link->ChangeMode() == TLinkChangeMode::lcmMovePoint
               ? link
               : nullptr;
}

bool THouseDesigner::TypeLength(QKeyEvent* key)
{
    TGraphLink* wall = WallBeingDrawn();
    if (!wall) {
        fTypedLength.clear();
        return false;
    }
    const QString text = key->text();
    if (text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('.'))) {
        fTypedLength += text;
    } else if (key->key() == Qt::Key_Backspace && !fTypedLength.isEmpty()) {
        fTypedLength.chop(1);
    } else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !fTypedLength.isEmpty()) {
        bool ok = false;
        const double metres = fTypedLength.toDouble(&ok);
        fTypedLength.clear();
        if (ok && metres > 0)
            FixSegmentLength(*wall, metres);
        return true;
    } else {
        // Escape and the rest go to the graph as ever; what was typed is dropped.
        fTypedLength.clear();
        return false;
    }
    ShowDraggedLength(fCanvas->Graph(), fLastPointer.x(), fLastPointer.y());
    return true;
}

void THouseDesigner::FixSegmentLength(TGraphLink& wall, double metres)
{
    TGraphControl& g = fCanvas->Graph();
    const TPoints& p = wall.Polyline();
    const TPoint from = p[p.size() - 2], to = p.back();
    const double length = SegmentLength(from, to);
    if (length < 1)
        return; // no direction yet
    const double units = metres * 100.0 / CentimetresPerUnit;
    const TPoint end{static_cast<int32_t>(std::lround(from.X + (to.X - from.X) / length * units)),
                     static_cast<int32_t>(std::lround(from.Y + (to.Y - from.Y) / length * units))};
    // The end goes exactly there (the grid would move it: Ctrl turns snapping the other way), and a
    // right click there starts the next segment, as with the mouse.
    const TPoint at = g.GraphToClient(end.X, end.Y);
    TShiftState keys{TShiftStateItem::ssLeft};
    if (g.SnapToGrid())
        keys += TShiftStateItem::ssCtrl;
    g.MouseMove(keys, at.X, at.Y);
    g.MouseDown(TMouseButton::mbRight, keys + TShiftStateItem::ssRight, at.X, at.Y);
    g.MouseUp(TMouseButton::mbRight, keys, at.X, at.Y);
    statusBar()->showMessage(Q(LengthText(units)), 3000);
}

void THouseDesigner::HideDraggedLength()
{
    if (!fLengthLabel || !fLengthLabel->isVisible())
        return;
    fLengthLabel->hide();
    statusBar()->clearMessage();
}

void THouseDesigner::ShowCaptionEditor(TGraphObject* object)
{
    // Placed over the box wherever the view is zoomed or scrolled to.
    const TRect v = object->VisualRect();
    TGraphControl& g = fCanvas->Graph();
    const TPoint tl = g.GraphToClient(v.Left, v.Top);
    const TPoint br = g.GraphToClient(v.Right, v.Bottom);
    const int w = fLabelEdit->width(), h = fLabelEdit->height();
    fLabelEdit->move((tl.X + br.X) / 2 - w / 2, (tl.Y + br.Y) / 2 - h / 2);
    const QString text = Q(object->Text());
    fLabelEdit->setText(text);
    fLabelEdit->show();
    fLabelEdit->raise();
    fLabelEdit->setFocus();
    const int count = static_cast<int>(text.size()) - 2;
    fLabelEdit->setSelection(0, count < 0 ? static_cast<int>(text.size()) : count);
}

void THouseDesigner::HideCaptionEditor()
{
    if (!fLabelEdit || !fLabelEdit->isVisible())
        return;
    fLabelEdit->hide();
    fCanvas->ClientWidget()->setFocus();
}

// --- Files ---------------------------------------------------------------------------------------

namespace {

// The largest plan the window reads: Documents/MaxSizeMB in the settings, 1024 MB unless set there.
// Read at each opening, so a changed setting needs no restart.
void ApplyDocumentSizeLimit(TGraphControl& graph)
{
    const qlonglong mb = QSettings().value(QStringLiteral("Documents/MaxSizeMB"), 1024).toLongLong();
    graph.DocumentSizeLimit = static_cast<uint64_t>(std::clamp<qlonglong>(mb, 1, qlonglong{1} << 20)) << 20;
}

} // namespace

TPlanPrompt::TAnswer THouseDesigner::AskSaveChanges()
{
    if (Scripted && Scripted->SaveChanges)
        return *Scripted->SaveChanges;
    const auto button = QMessageBox::question(this, AppTitleText(), tr("设计已被修改, 是否保存?"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return button == QMessageBox::Yes  ? TAnswer::Yes
           : button == QMessageBox::No ? TAnswer::No
                                       : TAnswer::Cancel;
}

std::optional<std::filesystem::path> THouseDesigner::AskSavePath()
{
    if (Scripted && Scripted->SavePath)
        return *Scripted->SavePath;
    const QString name = QFileDialog::getSaveFileName(this, tr("保存户型图为"), tr("未命名.fpd"),
                                                      tr("户型图文件 (*.fpd);;All Files (*)"));
    if (name.isEmpty())
        return std::nullopt;
    return PathOf(name);
}

void THouseDesigner::UpdateTitle()
{
    // The modified mark follows the plan's name ("卧室.fpd* - 户型图设计器").
    QString title = TitleText(*fDocument);
    const qsizetype nameEnd = title.lastIndexOf(QStringLiteral(" - "));
    title.insert(nameEnd > 0 ? nameEnd : title.size(), QStringLiteral("[*]"));
    setWindowTitle(title);
    setWindowModified(fCanvas->Graph().Modified());
}

bool THouseDesigner::KeepWork()
{
    fUndo->Commit(tr("编辑"));
    if (!fDocument->IsGraphSaved(*this))
        return false;
    // Saved just now, or unchanged: the stack's place is the plan on disk.
    if (!fCanvas->Graph().Modified())
        fUndo->SetSaved();
    return true;
}

void THouseDesigner::LoadDocument(const std::filesystem::path& path, bool readOnly)
{
    fUndo->Commit(tr("编辑"));
    fUndo->Suspend();
    ApplyDocumentSizeLimit(fCanvas->Graph());
    try {
        fDocument->Load(path, readOnly);
    } catch (const std::exception& e) {
        // The plan came back as it was; its steps still hold.
        fUndo->Rebase();
        // Which file, what is wrong with it and that nothing changed, in the interface language.
        throw std::runtime_error(OpenErrorText(e, path).toStdString());
    } catch (...) {
        fUndo->Rebase();
        throw;
    }
    fUndo->Reset();
    Autosave(); // the plan on disk needs no copy
    UpdateTitle();
}

void THouseDesigner::FileNew()
{
    Guarded([this] {
        fUndo->Commit(tr("编辑"));
        if (fDocument->New(*this)) {
            fUndo->Reset();
            Autosave();
            UpdateTitle();
        }
    });
}

void THouseDesigner::FileOpen()
{
    Guarded([this] {
        if (!KeepWork())
            return;
        std::optional<std::pair<std::filesystem::path, bool>> chosen;
        if (Scripted && Scripted->OpenPath) {
            chosen = *Scripted->OpenPath;
        } else {
            // The platform dialog has no read-only choice; ours carries one.
            QFileDialog dialog(this, tr("Open Graph"), QString(), tr("户型图 (*.fpd);;All Files (*)"));
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            auto* readOnly = new QCheckBox(tr("以只读方式打开"));
            if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
                grid->addWidget(readOnly, grid->rowCount(), 0, 1, -1);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return;
            chosen = std::make_pair(PathOf(dialog.selectedFiles().front()), readOnly->isChecked());
        }
        if (!chosen)
            return;
        LoadDocument(chosen->first, chosen->second);
    });
}

void THouseDesigner::FileSave()
{
    // When writing fails the error shows and the title stays as it was.
    Guarded([this] {
        fUndo->Commit(tr("编辑"));
        if (fDocument->Save(*this)) {
            fUndo->SetSaved();
            Autosave(); // removes the copy
        }
        UpdateTitle();
    });
}

void THouseDesigner::FileExport()
{
    Guarded([this] {
        std::optional<std::pair<std::filesystem::path, int>> chosen;
        if (Scripted && Scripted->ExportPath) {
            chosen = *Scripted->ExportPath;
        } else {
            const QStringList filters = {tr("JPEG 文件 (*.jpg)"), tr("位图文件 (*.bmp)"),
                                         tr("All Files (*)")};
            QString selected = filters.front();
            const QString name = QFileDialog::getSaveFileName(this, tr("保存户型图为"), tr("未命名.jpg"),
                                                              filters.join(QStringLiteral(";;")), &selected);
            if (name.isEmpty())
                return;
            chosen = std::make_pair(PathOf(name), static_cast<int>(filters.indexOf(selected)) + 1);
        }
        if (!chosen)
            return;
        const std::filesystem::path written = fDocument->Export(chosen->first, chosen->second);
        statusBar()->showMessage(tr("已导出 %1").arg(PathQ(written)), 5000);
    });
}

void THouseDesigner::FileListing()
{
    Guarded([this] {
        const std::filesystem::path file = fDocument->FileName();
        TListingDialog dialog(fCanvas->Graph(), file.empty() ? QString() : PathQ(file.stem()), this);
        if (Scripted && Scripted->ListingDialog)
            Scripted->ListingDialog(dialog);
        else
            dialog.exec();
    });
}

void THouseDesigner::FilePrint()
{
    Guarded([this] {
        // Fitted to the page, as ever, or to scale over as many sheets as it takes.
        std::optional<TScalePrintOptions> scale;
        const std::filesystem::path file = fDocument->FileName();
        if (Scripted && Scripted->PrintScale) {
            scale = *Scripted->PrintScale;
        } else if (!Scripted) {
            const QStringList choices = {tr("适合页面"), tr("1:50，A4"), tr("1:50，A3"), tr("1:100，A4"),
                                         tr("1:100，A3")};
            bool ok = false;
            const QString choice =
                QInputDialog::getItem(this, tr("打印"), tr("比例"), choices, 0, false, &ok);
            if (!ok)
                return;
            const auto i = choices.indexOf(choice);
            if (i > 0)
                scale = TScalePrintOptions{i <= 2 ? 50 : 100, i % 2 == 1 ? QPageSize::A4 : QPageSize::A3, {}};
        }
        if (scale && !file.empty())
            scale->Title = PathQ(file.filename());
        QPrinter printer(QPrinter::HighResolution);
        if (Scripted && Scripted->PrintToPdf) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(PathQ(*Scripted->PrintToPdf));
        } else {
            QPrintDialog dialog(&printer, this);
            if (dialog.exec() != QDialog::Accepted)
                return;
        }
        if (scale)
            PrintToScale(fCanvas->Graph(), printer, *scale);
        else
            PrintOn(printer);
    });
}

void THouseDesigner::PrintOn(QPrinter& printer)
{
    printer.setDocName(AppTitleText());
    QPainter painter(&printer);
    if (!painter.isActive())
        throw std::runtime_error("The printer could not start the page");
    // The painter's origin is the top-left of the printable area.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    TQtCanvas canvas(painter, page.size());
    // The page less 50 pixels on every side.
    fCanvas->Graph().Print(canvas, {50, 50, page.width() - 50, page.height() - 50});
}

void THouseDesigner::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (fShownOnce)
        return;
    fShownOnce = true;
    DebugOutput(u"FormShow: FileToLoad=" + fFileToLoad.u16string());
    if (!fFileToLoad.empty())
        Guarded([this] { LoadDocument(fFileToLoad, false); });
    // Offered once the window stands on the screen.
    QTimer::singleShot(0, this, [this] { OfferRecovery(); });
}

void THouseDesigner::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Leaving the window for another program is a moment to keep a copy.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        Autosave();
}

// --- Recovery copies --------------------------------------------------------------------------------

void THouseDesigner::StartRecovery(const QString& folder)
{
    delete fRecovery;
    delete fAutosave;
    fAutosavedGeneration = 0;
    fRecovery = new TRecoveryKeeper(folder, this);
    fRecovery->OnWriteFailed = [this](const QString& reason) {
        const QString text = tr("无法写入恢复副本：%1\n设计仍在内存中，请尽快保存。").arg(reason);
        statusBar()->showMessage(text.section(QLatin1Char('\n'), 0, 0), 10000);
        if (Scripted)
            return;
        // Not in the way of the work: the box does not block the window.
        auto* box = new QMessageBox(QMessageBox::Warning, AppTitleText(), text, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    };
    fAutosave = new QTimer(this);
    const int seconds =
        std::clamp(QSettings().value(QStringLiteral("Recovery/IntervalSeconds"), 30).toInt(), 1, 3600);
    fAutosave->setInterval(seconds * 1000);
    connect(fAutosave, &QTimer::timeout, this, [this] { Autosave(); });
    fAutosave->start();
}

void THouseDesigner::Autosave()
{
    if (!fRecovery)
        return;
    TGraphControl& g = fCanvas->Graph();
    if (!g.Modified()) {
        // Saved, or undone back to what is saved: no copy is needed.
        if (fAutosavedGeneration != 0)
            fRecovery->Remove();
        fAutosavedGeneration = 0;
        return;
    }
    if (GestureUnderWay() || (fAutosavedGeneration == fUndo->Generation() && !fUndo->Pending()))
        return;
    // The bytes are taken here, where the plan lives; the file is written on the keeper's thread.
    TMemoryStream bytes;
    g.SaveToStream(bytes);
    g.SetModified(true); // saving to memory is not saving the plan
    fAutosavedGeneration = fUndo->Generation();
    fRecovery->Write(bytes.TakeBytes(), PathQ(fDocument->FileName()));
}

void THouseDesigner::OfferRecovery()
{
    if (!fRecovery)
        return;
    for (const TRecoveryKeeper::TLeftCopy& copy : fRecovery->LeftCopies()) {
        const QString name = copy.DocumentPath.isEmpty() ? tr("未命名") : copy.DocumentPath;
        const QString when = QLocale().toString(copy.SavedAt.toLocalTime(), QLocale::ShortFormat);
        bool restore = false;
        if (Scripted && Scripted->RestoreCopy) {
            restore = *Scripted->RestoreCopy;
        } else {
            QMessageBox box(QMessageBox::Question, AppTitleText(),
                            tr("户型图设计器上次没有正常退出。\n找到“%1”的恢复副本（%2）。").arg(name, when),
                            QMessageBox::NoButton, this);
            QPushButton* yes = box.addButton(tr("恢复"), QMessageBox::AcceptRole);
            box.addButton(tr("放弃"), QMessageBox::RejectRole);
            box.setDefaultButton(yes);
            box.exec();
            restore = box.clickedButton() == yes;
        }
        if (!restore) {
            fRecovery->Discard(copy);
            continue;
        }
        try {
            ApplyDocumentSizeLimit(fCanvas->Graph());
            fDocument->Recover(
                TGraphControl::ReadDocumentFile(PathOf(copy.CopyPath), fCanvas->Graph().DocumentSizeLimit),
                PathOf(copy.DocumentPath));
        } catch (const std::exception& e) {
            const QString aside = fRecovery->MoveAside(copy);
            if (!Scripted)
                QMessageBox::warning(this, AppTitleText(),
                                     tr("恢复副本无法读取：%1\n它已移到 %2")
                                         .arg(ReadErrorText(e, PathOf(copy.CopyPath)), aside));
            continue;
        }
        fRecovery->Discard(copy);
        fUndo->Reset();
        fUndo->MarkUnsaved();
        UpdateTitle();
        // This run keeps its own copy of the recovered plan from now on.
        Autosave();
        // One plan at a time: copies of other runs wait for the next start.
        break;
    }
}

void THouseDesigner::closeEvent(QCloseEvent* event)
{
    HideCaptionEditor();
    // Closing asks about unsaved changes as opening does: an afternoon's plan is not lost to a click.
    bool mayClose = true;
    Guarded([&] { mayClose = KeepWork(); });
    if (mayClose) {
        // A clean end: the copy goes with the plan.
        if (fRecovery)
            fRecovery->Remove();
        event->accept();
    } else {
        event->ignore();
    }
}
