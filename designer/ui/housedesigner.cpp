// SPDX-License-Identifier: Apache-2.0
#include "designer/ui/housedesigner.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "designer/dimensions.h"
#include "designer/planelements.h"
#include "designer/planscale.h"
#include "designer/roomlabels.h"
#include "designer/ui/planundo.h"
#include "designer/ui/recovery.h"
#include "designer/ui/texts.h"
#include "designer/ui/tools/cadtool.h"
#include "designer/ui/tools/underlaytool.h"
#include "designer/ui/tools/walltool.h"
#include "designer/ui/view3dwindow.h"
#include "designer/ui/windowtext.h"
#include "diagram/finally.h"
#include "diagram/graphcontrol.h"
#include "platform/debug.h"
#include "platform/qt/qtcanvas.h"
#include "widget/graphwidget.h"

namespace {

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
    resize(900, 640);

    fCanvas = new GraphWidget;
    fDocument = std::make_unique<TPlanDocument>(fCanvas->Graph(), fProgramFolder);
    fUndo = new TPlanUndo(fCanvas->Graph(), this);
    // The title holds its modified mark's place from the start: the first wall of a new plan marks it.
    UpdateTitle();

    BuildActions();
    BuildToolBar();
    BuildMenus();
    // 立体图 at the end of the View menu (the one with 缩放至适合): the plan in 3D, in a window of its own.
    for (QAction* menu : menuBar()->actions())
        if (menu->menu() && menu->menu()->actions().contains(Action(TActionId::actViewZoomFit)))
            TView3DWindow::AddCommand(*menu->menu(), *this, fCanvas->Graph());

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
    fWallTool = new TWallTool(*fCanvas, *statusBar(), this);
    BuildZoomBox();
    WireCanvas();
    fUnderlayTool = new TUnderlayTool(*this);
    fCadTool = new TCadTool(*this);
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
    // So does the zoom box, whose typed percentage would then be applied to a window half gone.
    fZoomBox->disconnect(this);
    fZoomBox->lineEdit()->disconnect(this);
    fIdle->stop();
    fCanvas->Graph().OnMouseDown = nullptr;
    fCanvas->Graph().OnObjectClick = nullptr;
    fCanvas->Graph().OnObjectDblClick = nullptr;
    fCanvas->Graph().OnZoomChange = nullptr;
    fCanvas->Graph().OnCommandModeChange = nullptr;
    fCanvas->Graph().OnMouseMove = nullptr;
    fCanvas->Graph().OnAfterDraw = nullptr;
    // A drag still under way ends as the canvas goes, after the document.
    fCanvas->Graph().OnObjectBeginDrag = nullptr;
    fCanvas->Graph().OnObjectEndDrag = nullptr;
    fRoomLabels.reset();
}

void THouseDesigner::ShowWhole(const TRect& b)
{
    // A little room around it, so that outer walls do not touch the window's edge.
    const int margin = std::max(b.Width(), b.Height()) / 20 + 8;
    fCanvas->Graph().ZoomRect({b.Left - margin, b.Top - margin, b.Right + margin, b.Bottom + margin});
}

void THouseDesigner::Guarded(const std::function<void()>& command)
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

void THouseDesigner::UpdateActions()
{
    TActionInput in = fDocument->ActionInput(ClipboardHasPlan());
    // Nothing to undo in the middle of a drag: it is not a step yet. A palette element waiting to be
    // placed is no drag: undoing drops it first, as Escape would.
    in.CanUndo = fUndo->CanUndo() && !Dragging();
    in.CanRedo = fUndo->CanRedo() && !Dragging();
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
    case TActionId::actViewZoomIn:
    case TActionId::actViewZoomOut:
        ZoomStep(id == TActionId::actViewZoomIn ? 1 : -1);
        return;
    case TActionId::actViewZoom100:
        fCanvas->Graph().ChangeZoom(100, TGraphZoomOrigin::zoCenter);
        return;
    case TActionId::actViewZoomFit:
        if (fCanvas->Graph().Objects().Count() > 0)
            ShowWhole(fCanvas->Graph().GraphBounds());
        return;
    case TActionId::actHelpContents:
        ShowHelp();
        return;
    case TActionId::actHelpAbout:
        ShowAbout();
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
    case TActionId::actEditFlipSwing:
    case TActionId::actEditFlipHinge:
        Guarded([&] {
            d.FlipDoors(id == TActionId::actEditFlipSwing ? TOpeningFlip::ofSwing : TOpeningFlip::ofHinge);
        });
        return;
    default:
        return;
    }
}

// --- Undo --------------------------------------------------------------------------------------------

bool THouseDesigner::Dragging() const
{
    return fCanvas->Graph().DragSource() != nullptr || QGuiApplication::mouseButtons() != Qt::NoButton;
}

bool THouseDesigner::GestureUnderWay() const
{
    return Dragging() || fDocument->PendingElement() != nullptr;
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
            fWallTool->Released();
            CommitGesture();
        });
        break;
    case QEvent::KeyPress:
        fUndo->EnsureReady();
        if (fWallTool->Key(static_cast<QKeyEvent*>(event)))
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

// --- Canvas ----------------------------------------------------------------------------------------

void THouseDesigner::WireCanvas()
{
    TGraphControl& g = fCanvas->Graph();
    // Rooms are measured on a thread of their own; a measure done asks for a repaint, which shows it.
    fRoomLabels = std::make_unique<TRoomLabels>(g, [this] {
        QMetaObject::invokeMethod(
            this, [this] { fCanvas->Graph().Invalidate(); }, Qt::QueuedConnection);
    });
    g.OnMouseDown = [this](TGraphControl* graph, TMouseButton, TShiftState, int x, int y) {
        HideCaptionEditor();
        // The press places the element the palette made, before the graph handles the press.
        fDocument->PlacePending(graph->ClientToGraph(x, y));
    };
    g.OnObjectClick = [this](TGraphControl*, TGraphObject* o) {
        if (o->InheritsFrom(&TFPTextBoxNode::ClassInfo))
            ShowCaptionEditor(o);
    };
    // A double click on a wall opens its dialog once the click is done with.
    g.OnObjectDblClick = [this](TGraphControl*, TGraphObject* o) {
        if (!o->InheritsFrom(&TWallLine::ClassInfo))
            return;
        const uint32_t id = o->ID();
        QTimer::singleShot(0, this, [this, id] {
            if (auto* wall = dynamic_cast<TWallLine*>(fCanvas->Graph().FindObjectByID(id)))
                EditWall(*wall);
        });
    };
    // The "尺寸" view option writes every wall's lengths over the plan, in exports and prints too.
    g.OnAfterDraw = [this](TGraphControl* graph, TCanvas& canvas) {
        if (fShowLengths)
            DrawWallLengths(*graph, canvas);
        // Room areas (面积) and sizes (尺寸) under the names; when they change, the whole plan is
        // repainted, since the room a moved wall bounds may lie outside the repainted area. The
        // screen shows the last measure done while the next runs; prints and exports wait for it.
        auto* qtCanvas = dynamic_cast<TQtCanvas*>(&canvas);
        const bool onScreen = qtCanvas && qtCanvas->Painter().device() == fCanvas->ClientWidget();
        if ((fShowAreas || fShowLengths) && fRoomLabels->Draw(canvas, fShowAreas, fShowLengths, !onScreen))
            QTimer::singleShot(0, this, [this] {
                fCanvas->Graph().Invalidate();
                const QString problems = fShowAreas ? ProblemsText(fRoomLabels->Areas().Problems) : QString();
                if (!problems.isEmpty())
                    statusBar()->showMessage(problems);
                else if (!fRoomProblems.isEmpty() && statusBar()->currentMessage() == fRoomProblems)
                    statusBar()->clearMessage();
                fRoomProblems = problems;
            });
        // What the dragged wall point snapped to, over everything; never in exports (no drag then).
        fWallTool->DrawMarker(canvas);
    };
    // The length of the wall segment being drawn or dragged, beside the pointer and in the status bar.
    g.OnMouseMove = [this](TGraphControl*, TShiftState, int x, int y) {
        fDocument->DragMoved();
        fWallTool->PointerMoved(x, y);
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
        fWallTool->ModeChanged();
    };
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
