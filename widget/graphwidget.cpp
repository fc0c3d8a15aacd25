// SPDX-License-Identifier: Apache-2.0
// GraphWidget: event translation, painting, scroll bars and the rest of the window side of a graph.
#include "widget/graphwidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

#include "platform/qt/qtcanvas.h"
#include "widget/graphcursors.h"

namespace {

TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton)
{
    TShiftState s;
    if (mods & Qt::ShiftModifier)
        s += TShiftStateItem::ssShift;
    if (mods & Qt::AltModifier)
        s += TShiftStateItem::ssAlt;
    if (mods & Qt::ControlModifier)
        s += TShiftStateItem::ssCtrl;
    if (buttons & Qt::LeftButton)
        s += TShiftStateItem::ssLeft;
    if (buttons & Qt::RightButton)
        s += TShiftStateItem::ssRight;
    if (buttons & Qt::MiddleButton)
        s += TShiftStateItem::ssMiddle;
    return s;
}

std::optional<TMouseButton> ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return TMouseButton::mbLeft;
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    default:
        return std::nullopt;
    }
}

// The virtual key of a Qt key; 0 for keys the graph has no code for.
TVirtualKey VirtualKeyOf(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<TVirtualKey>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<TVirtualKey>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Clear:
        return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    default:
        return 0;
    }
}

TRect ToTRect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

int KindIndex(TScrollBarKind kind)
{
    return kind == TScrollBarKind::sbHorizontal ? 0 : 1;
}

} // namespace

// --- The client area -----------------------------------------------------------------------------------

class GraphWidget::TClient : public QWidget
{
public:
    explicit TClient(GraphWidget& owner) : QWidget(&owner), fOwner(owner)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAutoFillBackground(false);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    TGraphControl& Graph() { return *fOwner.fGraph; }

    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress: {
            // Before Qt's own handling, which would take Tab and Backtab for moving the focus.
            auto* k = static_cast<QKeyEvent*>(e);
            uint16_t key = VirtualKeyOf(k->key());
            TShiftState shift = ShiftOf(k->modifiers());
            if (k->key() == Qt::Key_Backtab)
                shift += TShiftStateItem::ssShift;
            if (key != 0 && Graph().KeyDown(key, shift)) {
                e->accept();
                return true;
            }
            break;
        }
        case QEvent::ShortcutOverride: {
            // The keys the graph edits with win over application shortcuts while it has the focus.
            auto* k = static_cast<QKeyEvent*>(e);
            switch (k->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Escape:
            case Qt::Key_Delete:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                e->accept();
                return true;
            default:
                break;
            }
            break;
        }
        case QEvent::ToolTip: {
            auto* h = static_cast<QHelpEvent*>(e);
            std::u16string text;
            TRect hot;
            if (Graph().InfoTip({h->pos().x(), h->pos().y()}, text, hot)) {
                const QRect area(hot.Left, hot.Top, hot.Right - hot.Left, hot.Bottom - hot.Top);
                QToolTip::showText(h->globalPos(), QString::fromStdU16String(text), this, area);
            } else {
                QToolTip::hideText();
                e->ignore();
            }
            return true;
        }
        default:
            break;
        }
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent* e) override
    {
        const QRect r = e->rect();
        if (r.isEmpty())
            return;
        QPainter painter(this);
        painter.setClipRegion(e->region());
        painter.translate(r.topLeft());
        TQtCanvas canvas(painter, r.size());
        Graph().PaintWindow(canvas, ToTRect(r));
    }

    void resizeEvent(QResizeEvent*) override { fOwner.ReportClientSize(); }

    void mousePressEvent(QMouseEvent* e) override
    {
        const auto button = ButtonOf(e->button());
        if (!button)
            return;
        if (*button == TMouseButton::mbLeft) {
            fOwner.SetCapture(true);
            fSinglePress = true;
        }
        const QPoint p = e->position().toPoint();
        Pointer scope(fOwner, e->globalPosition().toPoint());
        Graph().MouseDown(*button, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const auto button = ButtonOf(e->button());
        if (!button)
            return;
        const QPoint p = e->position().toPoint();
        Pointer scope(fOwner, e->globalPosition().toPoint());
        if (*button == TMouseButton::mbLeft) {
            fOwner.SetCapture(true);
            // The release of a double click's second press gives mouse up only, no click.
            fSinglePress = false;
            Graph().DoubleClick();
        }
        TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
        shift += TShiftStateItem::ssDouble;
        Graph().MouseDown(*button, shift, p.x(), p.y());
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        Pointer scope(fOwner, e->globalPosition().toPoint());
        Graph().MouseMove(ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const auto button = ButtonOf(e->button());
        if (!button)
            return;
        const QPoint p = e->position().toPoint();
        Pointer scope(fOwner, e->globalPosition().toPoint());
        // The order the graph relies on: the capture ends, then the click (a single press released
        // inside the client area), then mouse up.
        if (*button == TMouseButton::mbLeft) {
            fOwner.SetCapture(false);
            const bool click = fSinglePress && rect().contains(p);
            fSinglePress = false;
            if (click)
                Graph().Click();
        }
        Graph().MouseUp(*button, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
        // The menu comes after the right release, as the graph expects; the toolkit here would send
        // it on the press (see contextMenuEvent).
        if (*button == TMouseButton::mbRight)
            Graph().ContextPopup({p.x(), p.y()});
    }

    void leaveEvent(QEvent*) override { Graph().MouseLeave(); }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        // Releases reach the toolkit first, then the graph.
        QWidget::keyReleaseEvent(e);
        uint16_t key = VirtualKeyOf(e->key());
        if (key != 0)
            Graph().KeyUp(key, ShiftOf(e->modifiers()));
    }
    void focusInEvent(QFocusEvent*) override { Graph().FocusChanged(true); }
    void focusOutEvent(QFocusEvent*) override { Graph().FocusChanged(false); }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // Requests made with the mouse are raised after the right release instead; the keyboard's
        // menu key still asks here.
        if (e->reason() == QContextMenuEvent::Mouse) {
            e->accept();
            return;
        }
        if (Graph().ContextPopup({e->pos().x(), e->pos().y()}))
            e->accept();
        else
            e->ignore();
    }
    void wheelEvent(QWheelEvent* e) override { fOwner.Wheel(e); }

private:
    // While an input event is handled the graph reads the pointer where the event happened.
    class Pointer
    {
    public:
        Pointer(GraphWidget& w, QPoint global) : fW(w) { fW.fEventPointer = global; }
        ~Pointer() { fW.fEventPointer.reset(); }
        Pointer(const Pointer&) = delete;
        Pointer& operator=(const Pointer&) = delete;

    private:
        GraphWidget& fW;
    };

    GraphWidget& fOwner;
    bool fSinglePress = false; // the left button went down once, not as a double click
};

// --- Construction and layout ---------------------------------------------------------------------------

GraphWidget::GraphWidget(QWidget* parent) : GraphWidget(std::make_unique<TGraphControl>(), parent) {}

GraphWidget::GraphWidget(std::unique_ptr<TGraphControl> graph, QWidget* parent)
    : QWidget(parent), fGraph(std::move(graph))
{
    Init();
}

void GraphWidget::Init()
{
    fClient = new TClient(*this);
    setFocusProxy(fClient);
    for (auto kind : {TScrollBarKind::sbHorizontal, TScrollBarKind::sbVertical}) {
        auto* bar =
            new QScrollBar(kind == TScrollBarKind::sbHorizontal ? Qt::Horizontal : Qt::Vertical, this);
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
        fBars[KindIndex(kind)] = bar;
        ConnectBar(kind);
    }
    LayOut();
    fGraph->SetHost(this);
    fGraph->RecalcScrollRanges();
    fGraph->RefreshScrollBars();
}

QWidget* GraphWidget::ClientWidget() const
{
    return fClient;
}

GraphWidget::~GraphWidget()
{
    SetPointerOverride(crDefault);
    fGraph->SetHost(nullptr);
    // The client area goes first: losing it sends events (focus out, leave) that reach the graph.
    delete fClient;
    fClient = nullptr;
    fGraph.reset();
}

void GraphWidget::resizeEvent(QResizeEvent*)
{
    if (fClient)
        LayOut();
}

void GraphWidget::LayOut()
{
    const int h = fShown[0] ? ScrollBarThickness(TScrollBarKind::sbHorizontal) : 0;
    const int v = fShown[1] ? ScrollBarThickness(TScrollBarKind::sbVertical) : 0;
    const int cw = std::max(0, width() - v), ch = std::max(0, height() - h);
    fBars[0]->setGeometry(0, ch, cw, h);
    fBars[1]->setGeometry(cw, 0, v, ch);
    fBars[0]->setVisible(fShown[0]);
    fBars[1]->setVisible(fShown[1]);
    fClient->setGeometry(0, 0, cw, ch);
    ReportClientSize();
}

void GraphWidget::ReportClientSize()
{
    if (!fClient || !fGraph || fClient->size() == fReportedSize)
        return;
    fReportedSize = fClient->size();
    fGraph->ClientResized();
}

void GraphWidget::ConnectBar(TScrollBarKind kind)
{
    QScrollBar* bar = fBars[KindIndex(kind)];
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, kind, bar](int action) {
        TScrollCode code;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            code = TScrollCode::scLineDown;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            code = TScrollCode::scLineUp;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = TScrollCode::scPageDown;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = TScrollCode::scPageUp;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = TScrollCode::scTop;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = TScrollCode::scBottom;
            break;
        case QAbstractSlider::SliderMove:
            code = TScrollCode::scTrack;
            break;
        default:
            return;
        }
        fGraph->ScrollRequest(kind, code, bar->sliderPosition() & 0xFFFF);
        const TGraphScrollBar& ours =
            kind == TScrollBarKind::sbHorizontal ? fGraph->HorzScrollBar() : fGraph->VertScrollBar();
        // The bar takes the position the graph chose, not the one it computed itself; a thumb being
        // dragged without tracking stays where the pointer has it.
        if (code != TScrollCode::scTrack || ours.Tracking())
            bar->setSliderPosition(ours.Position());
    });
    connect(bar, &QAbstractSlider::sliderReleased, this, [this, kind, bar] {
        fGraph->ScrollRequest(kind, TScrollCode::scPosition, bar->sliderPosition() & 0xFFFF);
        fGraph->ScrollRequest(kind, TScrollCode::scEndScroll, 0);
    });
}

// --- Wheel --------------------------------------------------------------------------------------------

void GraphWidget::Wheel(QWheelEvent* e)
{
    const QPoint delta = e->angleDelta();
    if (delta.isNull()) {
        e->ignore();
        return;
    }
    fEventPointer = e->globalPosition().toPoint();
    struct Reset
    {
        GraphWidget* w;
        ~Reset() { w->fEventPointer.reset(); }
    } reset{this};
    if (e->modifiers() & Qt::ControlModifier) {
        const double notches = (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
        const int zoom = static_cast<int>(std::lround(fGraph->Zoom() * std::pow(WheelZoomFactor, notches)));
        fGraph->ChangeZoom(zoom == fGraph->Zoom() ? zoom + (notches > 0 ? 1 : -1) : zoom,
                           TGraphZoomOrigin::zoCursor);
        e->accept();
        return;
    }
    // Three lines a notch, as text views scroll; Shift or a sideways wheel scrolls horizontally.
    const bool sideways = delta.y() == 0 || (e->modifiers() & Qt::ShiftModifier);
    TGraphScrollBar& bar = sideways ? fGraph->HorzScrollBar() : fGraph->VertScrollBar();
    const int d = sideways && delta.x() != 0 ? delta.x() : delta.y();
    if (!bar.IsScrollBarVisible()) {
        e->ignore();
        return;
    }
    bar.SetPosition(bar.Position() - d * 3 * bar.Increment() / 120);
    e->accept();
}

// --- TControlHost ----------------------------------------------------------------------------------------

void GraphWidget::InvalidateClientRect(const TRect* rect)
{
    if (!rect) {
        fClient->update();
        return;
    }
    // The engine may ask for a rectangle as large as its coordinates go: the part on the client is
    // what needs painting, and its size is taken in 64 bits so the subtraction cannot overflow.
    const int64_t left = std::max<int64_t>(rect->Left, 0), top = std::max<int64_t>(rect->Top, 0);
    const int64_t right = std::min<int64_t>(rect->Right, fClient->width());
    const int64_t bottom = std::min<int64_t>(rect->Bottom, fClient->height());
    if (right <= left || bottom <= top)
        return;
    fClient->update(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                          static_cast<int>(bottom - top)));
}

TSize GraphWidget::ClientSize() const
{
    return {fClient->width(), fClient->height()};
}

void GraphWidget::SetPointerOverride(TCursor cursor)
{
    if (cursor == crDefault) {
        if (fOverride != crDefault)
            QGuiApplication::restoreOverrideCursor();
        fOverride = crDefault;
        return;
    }
    if (fOverride == crDefault)
        QGuiApplication::setOverrideCursor(ToQCursor(cursor));
    else if (cursor != fOverride)
        QGuiApplication::changeOverrideCursor(ToQCursor(cursor));
    fOverride = cursor;
}

void GraphWidget::RepaintNow()
{
    fClient->repaint();
}

TPoint GraphWidget::ClientToScreen(TPoint p) const
{
    const QPoint s = fClient->mapToGlobal(QPoint(p.X, p.Y));
    return {s.x(), s.y()};
}

TPoint GraphWidget::ScreenToClient(TPoint p) const
{
    const QPoint c = fClient->mapFromGlobal(QPoint(p.X, p.Y));
    return {c.x(), c.y()};
}

TPoint GraphWidget::PointerPos() const
{
    const QPoint p = fEventPointer ? *fEventPointer : QCursor::pos();
    return {p.x(), p.y()};
}

void GraphWidget::SetPointerPos(TPoint screen)
{
    QCursor::setPos(screen.X, screen.Y);
    if (fEventPointer)
        fEventPointer = QPoint(screen.X, screen.Y);
}

void GraphWidget::SetCapture(bool capture)
{
    // Qt keeps sending a pressed button's moves and release to the widget it was pressed in, so
    // capture is bookkeeping only.
    fCaptured = capture;
}

bool GraphWidget::HasFocus() const
{
    return fClient->hasFocus();
}

void GraphWidget::SetFocus()
{
    fClient->setFocus(Qt::MouseFocusReason);
}

void GraphWidget::SetScrollInfo(TScrollBarKind kind, const TScrollInfo& info)
{
    const int k = KindIndex(kind);
    QScrollBar* bar = fBars[k];
    {
        const QSignalBlocker block(bar);
        // A window bar scrolls from Min to Max - Page + 1.
        bar->setRange(info.Min, std::max(info.Min, info.Max - info.Page + 1));
        bar->setPageStep(std::max(1, info.Page));
        bar->setSingleStep(std::max(
            1, (kind == TScrollBarKind::sbHorizontal ? fGraph->HorzScrollBar() : fGraph->VertScrollBar())
                   .Increment()));
        bar->setValue(info.Position);
    }
    const bool shown = info.Max - info.Min + 1 > info.Page;
    if (shown != fShown[k]) {
        fShown[k] = shown;
        LayOut();
    }
}

void GraphWidget::SetScrollBarAppearance(TScrollBarKind kind, const TScrollBarAppearance& looks)
{
    const int k = KindIndex(kind);
    QScrollBar* bar = fBars[k];
    fBarSize[k] = looks.Size;
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window,
                     QColor(GetRValue(looks.Color), GetGValue(looks.Color), GetBValue(looks.Color)));
    bar->setPalette(palette);
    if (fShown[k])
        LayOut();
}

bool GraphWidget::ScrollBarShown(TScrollBarKind kind) const
{
    return fShown[KindIndex(kind)];
}

int GraphWidget::ScrollTrackPos(TScrollBarKind kind) const
{
    return fBars[KindIndex(kind)]->sliderPosition();
}

int GraphWidget::ScrollBarThickness(TScrollBarKind kind) const
{
    const int k = KindIndex(kind);
    return fBarSize[k] > 0 ? fBarSize[k]
                           : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, fBars[k]);
}

void GraphWidget::SetOpaque(bool opaque)
{
    fClient->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    fClient->setAttribute(Qt::WA_NoSystemBackground, opaque);
}

bool GraphWidget::PaintParentBackground(TCanvas& canvas, int dX, int dY)
{
    QWidget* parent = parentWidget();
    auto* qt = dynamic_cast<TQtCanvas*>(&canvas);
    if (!parent || !qt)
        return false;
    QPainter& painter = qt->Painter();
    // Where the client area's (dX, dY) lies in the parent.
    const QPoint at = fClient->mapTo(parent, QPoint(dX, dY));
    painter.save();
    parent->render(&painter, -at, QRegion(parent->rect()), QWidget::DrawWindowBackground);
    // Siblings below this widget that overlap it, each shifted into place.
    for (QObject* child : parent->children()) {
        if (child == this)
            break;
        auto* sibling = qobject_cast<QWidget*>(child);
        if (!sibling || !sibling->isVisible() || sibling->isWindow() ||
            !sibling->geometry().intersects(geometry()))
            continue;
        sibling->render(&painter, sibling->pos() - at, QRegion(sibling->rect()),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    painter.restore();
    return true;
}
