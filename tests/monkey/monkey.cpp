// SPDX-License-Identifier: Apache-2.0
#include "tests/monkey/monkey.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "designer/listing/listing.h"
#include "designer/palette.h"
#include "designer/planelements.h"
#include "designer/roomlabels.h"
#include "designer/rooms.h"
#include "designer/ui/housedesigner.h"
#include "designer/ui/listingdialog.h"
#include "designer/ui/planundo.h"
#include "designer/ui/recovery.h"
#include "designer/ui/walldialog.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "diagram/stream/stream.h"
#include "widget/graphwidget.h"

namespace {

// --- Text form of the steps ---------------------------------------------------------------------

std::vector<std::string> Split(std::string_view s, std::string_view by)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(by, from);
        out.emplace_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return out;
        from = at + by.size();
    }
}

std::string Trim(std::string_view s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

Qt::KeyboardModifiers Mods(int m)
{
    Qt::KeyboardModifiers k;
    if (m & 1)
        k |= Qt::ShiftModifier;
    if (m & 2)
        k |= Qt::ControlModifier;
    if (m & 4)
        k |= Qt::AltModifier;
    return k;
}

Qt::MouseButton Button(int b)
{
    return b == 2 ? Qt::RightButton : b == 3 ? Qt::MiddleButton : Qt::LeftButton;
}

std::vector<uint8_t> SaveBytes(TGraphControl& g)
{
    TMemoryStream out;
    g.SaveToStream(out);
    return out.TakeBytes();
}

std::vector<uint8_t> FileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    return {all.begin(), all.end()};
}

std::string Fault(const char* kind, const std::string& what)
{
    return std::string("[") + kind + "] " + what;
}

std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return std::to_string(a.size()) + " bytes against " + std::to_string(b.size()) +
           ", first difference at " + std::to_string(i);
}

} // namespace

std::string FormatStep(const TMonkeyStep& step)
{
    std::string line;
    for (const TMonkeyEvent& e : step) {
        if (!line.empty())
            line += " ; ";
        line += e.Op;
        for (int a : e.Args)
            line += " " + std::to_string(a);
        if (!e.Text.isNull())
            line += " %" + e.Text.toUtf8().toPercentEncoding().toStdString();
    }
    return line;
}

TMonkeyStep ParseStep(std::string_view line)
{
    TMonkeyStep step;
    for (const std::string& part : Split(line, ";")) {
        std::istringstream words(Trim(part));
        TMonkeyEvent e;
        if (!(words >> e.Op))
            throw std::invalid_argument("empty event in: " + std::string(line));
        std::string word;
        while (words >> word) {
            if (word[0] == '%') {
                e.Text = QString::fromUtf8(
                    QByteArray::fromPercentEncoding(QByteArray::fromStdString(word.substr(1))));
                if (e.Text.isNull())
                    e.Text = QString(""); // empty, not absent
            } else {
                size_t used = 0;
                const int v = std::stoi(word, &used);
                if (used != word.size())
                    throw std::invalid_argument("not a number: " + word);
                e.Args.push_back(v);
            }
        }
        step.push_back(std::move(e));
    }
    return step;
}

std::string FormatSteps(const std::vector<TMonkeyStep>& steps)
{
    std::string text;
    for (const TMonkeyStep& s : steps)
        text += FormatStep(s) + "\n";
    return text;
}

std::vector<TMonkeyStep> ParseSteps(std::string_view text)
{
    std::vector<TMonkeyStep> steps;
    for (const std::string& line : Split(text, "\n")) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        steps.push_back(ParseStep(t));
    }
    return steps;
}

std::string FaultKind(const std::string& fault)
{
    const size_t end = fault.find(']');
    return end == std::string::npos ? fault : fault.substr(0, end + 1);
}

TMonkeyBudget& MonkeyBudget()
{
    static TMonkeyBudget budget;
    return budget;
}

// --- The run ---------------------------------------------------------------------------------------

struct TMonkeyRun::TAnswersHolder
{
    THouseDesigner::TScriptedAnswers Window;
    int WallChoice = 0; // the wall dialog: 0 cancel, 1 accept, 2 a width, 3 a segment's length
    int WallValue = 0;
};

TMonkeyRun::TMonkeyRun() : fAnswers(std::make_unique<TAnswersHolder>())
{
    // Nothing of an earlier run may reach this one: settings, the clipboard, the pen.
    QSettings().clear();
    // A copy as often as the designer allows (the interval is held to at least a second); the
    // monkey also asks for one after every step, as a 0-second interval would.
    QSettings().setValue(QStringLiteral("Recovery/IntervalSeconds"), 0);
    QGuiApplication::clipboard()->clear();
    TPlanDocument::SetLineWidthButton(1);
    TPlanDocument::SetWallColor(0);

    fWindow = std::make_unique<THouseDesigner>(DESIGNER_FOLDER);
    fWindow->StartRecovery(fFolder.filePath(QStringLiteral("recovery")));
    fWindow->Scripted = &fAnswers->Window;
    fAnswers->Window.RestoreCopy = false;
    fAnswers->Window.PrintToPdf = fFolder.filePath(QStringLiteral("print.pdf")).toStdString();
    fAnswers->Window.PrintScale = std::optional<TScalePrintOptions>();
    fAnswers->Window.WallDialog = [this](TWallDialog& dialog) {
        switch (fAnswers->WallChoice) {
        case 0:
            dialog.reject();
            return;
        case 2:
            dialog.WidthBox()->setValue(fAnswers->WallValue);
            break;
        case 3:
            if (dialog.Table()->rowCount() > 1)
                if (QTableWidgetItem* item =
                        dialog.Table()->item(std::abs(fAnswers->WallValue) % (dialog.Table()->rowCount() - 1),
                                             TWallDialog::colLength))
                    item->setText(QString::number(fAnswers->WallValue / 100.0));
            break;
        default:
            break;
        }
        dialog.accept();
    };
    fWindow->resize(900, 640);
    fWindow->show();
    (void)QTest::qWaitForWindowExposed(fWindow.get());
    fWindow->activateWindow();
    Canvas()->setFocus();
    fScratch = std::make_unique<TGraphControl>();

    // Boxes the window shows are answered at once; an error box is a fault of the step.
    fWatchdog = new QTimer;
    fWatchdog->setInterval(10);
    QObject::connect(fWatchdog, &QTimer::timeout, [this] { CloseStrayWindows(); });
    fWatchdog->start();

    fWindow->UpdateActions();
    fEmptyBytes = Bytes();
    fSavedBytes = fEmptyBytes;
    fBaseBytes = fEmptyBytes;
}

TMonkeyRun::~TMonkeyRun()
{
    delete fWatchdog;
    fAnswers->Window.SaveChanges = TPlanPrompt::TAnswer::No;
    fWindow.reset();
    fScratch.reset();
}

TGraphControl& TMonkeyRun::Graph()
{
    return fWindow->Canvas().Graph();
}

QWidget* TMonkeyRun::Canvas()
{
    return fWindow->Canvas().ClientWidget();
}

std::vector<uint8_t> TMonkeyRun::Bytes()
{
    // Saving to memory marks nothing; keep the graph's flag as it was.
    const bool modified = Graph().Modified();
    std::vector<uint8_t> bytes = SaveBytes(Graph());
    Graph().SetModified(modified);
    return bytes;
}

std::string TMonkeyRun::SlotPath(int slot, bool opening) const
{
    switch (slot) {
    case 7:
        return fFolder.filePath(QStringLiteral("missing.fpd")).toStdString();
    case 8: {
        const QString junk = fFolder.filePath(QStringLiteral("junk.fpd"));
        if (!QFile::exists(junk)) {
            QFile f(junk);
            if (f.open(QIODevice::WriteOnly))
                f.write("0.GS\x01\x02 not really a plan");
        }
        return junk.toStdString();
    }
    default:
        // Saved under names without the extension too: the designer adds it.
        return fFolder
            .filePath(opening || slot % 2 ? QStringLiteral("plan%1.fpd").arg(slot)
                                          : QStringLiteral("plan%1").arg(slot))
            .toStdString();
    }
}

void TMonkeyRun::CloseStrayWindows()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // The interface is Chinese: a message without a Chinese word is one the user cannot read.
        const QString text = box->text();
        const bool chinese = std::any_of(
            text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
        if (!chinese && fBoxFault.empty())
            fBoxFault = Fault("language", "a box the user cannot read: " + box->text().toStdString());
        if (box->icon() == QMessageBox::Critical && fBoxFault.empty() && !fErrorExpected)
            fBoxFault = Fault("error box", box->text().toStdString());
        box->reject();
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

void TMonkeyRun::StartAgain()
{
    // A started designer shows a new plan: the one closed is in its file or was let go.
    THouseDesigner::TScriptedAnswers& a = fAnswers->Window;
    const std::optional<TPlanPrompt::TAnswer> answer = a.SaveChanges;
    a.SaveChanges = TPlanPrompt::TAnswer::No;
    fWindow->FileNew();
    a.SaveChanges = answer;
    fWindow->show();
    (void)QTest::qWaitForWindowExposed(fWindow.get());
    fWindow->activateWindow();
    Canvas()->setFocus();
    Settle();
}

void TMonkeyRun::Settle()
{
    // The window's zero-time timers (the end of a gesture, the wall dialog), then what its idle timer
    // does: whatever changed is a step, the actions follow.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    CloseStrayWindows();
    fWindow->CommitEdit(QStringLiteral("编辑"));
    fWindow->UpdateActions();
    // A recovery copy after every step.
    fWindow->Autosave();
}

void TMonkeyRun::Run(const TMonkeyEvent& e)
{
    QWidget* canvas = Canvas();
    // The widget under a point of a target: the canvas, the canvas with its scroll bars, the window.
    auto target = [&](int t, QPoint& p) -> QWidget* {
        if (t == 0)
            return canvas;
        QWidget* outer = t == 1 ? static_cast<QWidget*>(&fWindow->Canvas()) : fWindow.get();
        QWidget* child = outer->childAt(p);
        if (!child)
            return outer;
        // Menus would wait for a choice; the menu bar's commands are the actions.
        if (qobject_cast<QMenuBar*>(child) || qobject_cast<QMenu*>(child))
            return nullptr;
        p = child->mapFrom(outer, p);
        return child;
    };
    const std::string& op = e.Op;
    auto mouse = [&](QEvent::Type type) {
        QPoint p(e.Arg(1), e.Arg(2));
        QWidget* w = target(e.Arg(0), p);
        // A drag that leaves the widget it started on (a wall drawn from the canvas onto the
        // palette) still ends there: the moves with the button held and the release go to the
        // widget that took the press.
        if (fGrab && (type == QEvent::MouseButtonRelease || (type == QEvent::MouseMove && e.Arg(3)))) {
            QWidget* outer = e.Arg(0) == 0   ? canvas
                             : e.Arg(0) == 1 ? static_cast<QWidget*>(&fWindow->Canvas())
                                             : fWindow.get();
            p = fGrab->mapFromGlobal(outer->mapToGlobal(QPoint(e.Arg(1), e.Arg(2))));
            w = fGrab;
        }
        if (type == QEvent::MouseButtonPress)
            fGrab = w;
        else if (type == QEvent::MouseButtonRelease)
            fGrab = nullptr;
        if (!w)
            return;
        const Qt::MouseButton b = Button(e.Arg(3));
        const Qt::KeyboardModifiers m = Mods(e.Arg(4));
        if (type == QEvent::MouseButtonPress)
            QTest::mousePress(w, b, m, p);
        else if (type == QEvent::MouseButtonRelease)
            QTest::mouseRelease(w, b, m, p);
        else if (type == QEvent::MouseButtonDblClick) {
            // QTest's double click ends with the button down (press, double click); a mouse lets go
            // of it. Without the release Qt reports the button held, and the window rightly waits
            // for the gesture to end before it commits a step or takes a recovery copy.
            QTest::mouseDClick(w, b, m, p);
            QTest::mouseRelease(w, b, m, p);
        } else if (type == QEvent::MouseMove) {
            // The buttons held, as during a drag (QTest's own move carries none).
            QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton,
                             e.Arg(3) ? Qt::MouseButtons(b) : Qt::NoButton, m);
            QCoreApplication::sendEvent(w, &move);
        } else
            QTest::mouseClick(w, b, m, p);
    };
    if (op == "press")
        mouse(QEvent::MouseButtonPress);
    else if (op == "release")
        mouse(QEvent::MouseButtonRelease);
    else if (op == "move")
        mouse(QEvent::MouseMove);
    else if (op == "click")
        mouse(QEvent::None);
    else if (op == "dbl")
        mouse(QEvent::MouseButtonDblClick);
    else if (op == "rclick") {
        // A right click while the left button is held: a corner of the wall being drawn.
        const QPoint p(e.Arg(0), e.Arg(1));
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(p), canvas->mapToGlobal(QPointF(p)),
                         Qt::RightButton, Qt::LeftButton | Qt::RightButton, Mods(e.Arg(2)));
        QCoreApplication::sendEvent(canvas, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(p), canvas->mapToGlobal(QPointF(p)),
                       Qt::RightButton, Qt::LeftButton, Mods(e.Arg(2)));
        QCoreApplication::sendEvent(canvas, &up);
    } else if (op == "wheel") {
        const QPointF p(e.Arg(0), e.Arg(1));
        QWheelEvent wheel(p, canvas->mapToGlobal(p), QPoint(), QPoint(0, e.Arg(2)), Qt::NoButton,
                          Mods(e.Arg(3)), Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas, &wheel);
    } else if (op == "key") {
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : canvas;
        QTest::keyClick(w, static_cast<Qt::Key>(e.Arg(0)), Mods(e.Arg(1)));
    } else if (op == "type") {
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : canvas;
        // QTest types ASCII only; anything else comes as the text of a key without a code, as an
        // input method gives it.
        for (const QChar c : e.Text) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
                QTest::keyClicks(w, QString(c));
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &release);
        }
    } else if (op == "caption") {
        QLineEdit* editor = fWindow->CaptionEditor();
        if (!editor->isVisible())
            return;
        editor->setText(e.Text);
        if (e.Arg(0) == 0)
            QTest::keyClick(editor, Qt::Key_Return);
        else if (e.Arg(0) == 1)
            QTest::keyClick(editor, Qt::Key_Escape);
        else
            canvas->setFocus(); // the editor loses its focus without Enter
    } else if (op == "palette") {
        if (QToolButton* b = fWindow->PaletteButton(e.Arg(0), e.Arg(1)))
            b->click();
    } else if (op == "action") {
        fWindow->UpdateActions();
        if (QAction* a = fWindow->Action(static_cast<TActionId>(e.Arg(0))); a && a->isEnabled())
            a->trigger();
    } else if (op == "lengths") {
        fWindow->SetShowLengths(!fWindow->ShowLengths());
    } else if (op == "areas") {
        fWindow->SetShowAreas(!fWindow->ShowAreas());
    } else if (op == "pen") {
        if (QAbstractButton* b = fWindow->LineWidthButton(e.Arg(0)))
            b->click();
    } else if (op == "undo" || op == "redo") {
        const TActionId id = op == "undo" ? TActionId::actEditUndo : TActionId::actEditRedo;
        for (int i = 0; i < e.Arg(0); ++i) {
            fWindow->UpdateActions();
            if (QAction* a = fWindow->Action(id); a->isEnabled())
                a->trigger();
        }
    } else if (op == "zoom") {
        QComboBox* box = fWindow->ZoomBox();
        if (e.Text.isNull()) {
            box->setCurrentIndex(std::abs(e.Arg(0)) % std::max(1, box->count()));
        } else {
            box->lineEdit()->setText(e.Text);
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        }
    } else if (op == "wall") {
        fAnswers->WallChoice = e.Arg(0);
        fAnswers->WallValue = e.Arg(1);
    } else if (op == "save" || op == "open" || op == "new") {
        THouseDesigner::TScriptedAnswers& a = fAnswers->Window;
        a.SaveChanges = static_cast<TPlanPrompt::TAnswer>(std::clamp(e.Arg(1), 0, 2));
        a.SavePath = e.Arg(0) == 9 ? std::optional<std::filesystem::path>()
                                   : std::optional<std::filesystem::path>(SlotPath(e.Arg(0)));
        if (op == "save") {
            fWindow->FileSave();
        } else if (op == "open") {
            const int slot = e.Arg(2);
            // A missing file and one that is no plan are refused with a box saying so.
            fErrorExpected = fErrorExpected || slot == 7 || slot == 8 ||
                             !QFile::exists(QString::fromStdString(SlotPath(slot, true)));
            a.OpenPath = slot == 9
                             ? std::optional<std::pair<std::filesystem::path, bool>>()
                             : std::make_pair(std::filesystem::path(SlotPath(slot, true)), e.Arg(3) != 0);
            fWindow->FileOpen();
            // The file chosen is this step's answer: an open dialog reached later by a key or the
            // tool bar is cancelled (reopening a file that is not there is an error no step expects).
            a.OpenPath = std::optional<std::pair<std::filesystem::path, bool>>();
        } else {
            fWindow->FileNew();
        }
    } else if (op == "export") {
        // A plan too large for one picture is refused with a box saying so.
        fErrorExpected = true;
        fAnswers->Window.ExportPath = std::make_pair(
            std::filesystem::path(fFolder.filePath(QStringLiteral("export%1").arg(e.Arg(0))).toStdString()),
            e.Arg(1));
        fWindow->FileExport();
        fAnswers->Window.ExportPath = std::optional<std::pair<std::filesystem::path, int>>();
    } else if (op == "print") {
        fWindow->FilePrint();
    } else if (op == "listing") {
        const int seed = e.Arg(0);
        const bool exportOne = e.Arg(1) != 0;
        const QString file = fFolder.filePath(QStringLiteral("listing"));
        fAnswers->Window.ListingDialog = [seed, exportOne, file](TListingDialog& dialog) {
            std::mt19937_64 rng(static_cast<uint64_t>(seed));
            TListingOptions o = dialog.Options();
            o.Preset = static_cast<TListingPreset>(MonkeyPick(rng, 0, 3));
            o.CustomSize =
                MonkeyChance(rng, 50) ? QSize(MonkeyPick(rng, 50, 3000), MonkeyPick(rng, 50, 3000)) : QSize();
            o.Dpi = MonkeyPick(rng, 0, 600);
            o.Title = MonkeyText(rng);
            o.Legend = MonkeyChance(rng, 50);
            o.ScaleBar = MonkeyChance(rng, 50);
            o.NorthArrow = MonkeyChance(rng, 50);
            o.Furniture = MonkeyChance(rng, 50);
            o.Branded = MonkeyChance(rng, 50);
            o.Style = static_cast<TListingStyle>(MonkeyPick(rng, 0, 2));
            o.Format = static_cast<TListingFormat>(MonkeyPick(rng, 0, 3));
            o.JpegQuality = MonkeyPick(rng, 1, 100);
            o.BuildingArea = MonkeyText(rng);
            dialog.SetOptions(o);
            dialog.UpdatePreview();
            if (exportOne) {
                TListingDialog::TScriptedAnswers answers;
                answers.SavePath = std::optional<std::filesystem::path>(file.toStdString());
                dialog.Scripted = &answers;
                dialog.ExportOne();
                dialog.Scripted = nullptr;
            }
        };
        fWindow->FileListing();
        fAnswers->Window.ListingDialog = nullptr;
    } else if (op == "autosave") {
        fWindow->Autosave();
    } else if (op == "focusout") {
        // Another program takes the focus: the window keeps a copy.
        QEvent leave(QEvent::ActivationChange);
        QCoreApplication::sendEvent(fWindow.get(), &leave);
    } else {
        throw std::invalid_argument("unknown event " + op);
    }
}

std::string TMonkeyRun::Apply(const TMonkeyStep& step, bool full)
{
    fBoxFault.clear();
    fErrorExpected = false;
    try {
        for (const TMonkeyEvent& e : step) {
            Run(e);
            QCoreApplication::processEvents();
        }
        Settle();
        // The exit button closed the window (its plan saved or let go, as the user answered): the
        // session is over, and the user starts the designer again.
        if (!fWindow->isVisible())
            StartAgain();
    } catch (const std::invalid_argument&) {
        throw;
    } catch (const std::exception& ex) {
        return Fault("exception", ex.what());
    }
    if (!fBoxFault.empty())
        return fBoxFault;
    if (std::string fault = CheckQuick(); !fault.empty())
        return fault;
    return full ? CheckFull() : std::string();
}

std::string TMonkeyRun::CheckQuick()
{
    TGraphControl& g = Graph();
    if (std::string fault = g.CheckIndexes(); !fault.empty())
        return Fault("indexes", fault);
    // What is saved reads back as it was written.
    const std::vector<uint8_t> bytes = Bytes();
    try {
        TMemoryStream in(bytes);
        fScratch->LoadFromStream(in);
    } catch (const std::exception& ex) {
        return Fault("round trip", std::string("the saved plan does not read back: ") + ex.what());
    }
    if (const std::vector<uint8_t> again = SaveBytes(*fScratch); again != bytes)
        return Fault("round trip", "the plan read back saves differently: " + FirstDifference(again, bytes));
    if (std::string fault = fScratch->CheckIndexes(); !fault.empty())
        return Fault("indexes", "in the plan read back: " + fault);
    // The modified mark: a plan shown as unmodified is the one in its file. (The other way round is
    // no fault: a wall moved and moved back is a change the user made, as in every editor.)
    const std::filesystem::path& file = fWindow->Document().FileName();
    fSavedBytes = file.empty() ? fEmptyBytes : FileBytes(QString::fromStdString(file.string()));
    if (!g.Modified() && bytes != fSavedBytes)
        return Fault("modified", "the plan shows no changes but is not the one in its file: " +
                                     FirstDifference(bytes, fSavedBytes));
    // With nothing to undo, the plan as it stands is where the history starts.
    if (fWindow->Undo().Stack().count() == 0)
        fBaseBytes = bytes;
    return {};
}

std::string TMonkeyRun::CheckFull()
{
    if (std::string fault = CheckQuick(); !fault.empty())
        return fault;
    if (std::string fault = CheckRecovery(); !fault.empty())
        return fault;
    if (std::string fault = CheckAreas(); !fault.empty())
        return fault;
    return CheckUndoAll();
}

std::string TMonkeyRun::CheckUndoAll()
{
    // A plan opened read-only takes no commands that change it.
    if (fWindow->Document().IsReadonly())
        return {};
    // A drag still under way (a wall being drawn, the button let go) is ended first with Escape, as
    // the user would end it before undoing.
    if (Graph().DragSource()) {
        QTest::keyClick(Canvas(), Qt::Key_Escape);
        Settle();
        if (std::string fault = CheckQuick(); !fault.empty())
            return "[escape] " + fault;
    }
    QUndoStack& stack = fWindow->Undo().Stack();
    // Only through the commands, as the user undoes: a step the window does not let the user undo
    // is a fault of its own.
    std::string unavailable;
    auto trigger = [&](TActionId id) {
        fWindow->UpdateActions();
        QAction* a = fWindow->Action(id);
        if (!a->isEnabled()) {
            unavailable = id == TActionId::actEditUndo ? "undo is not available" : "redo is not available";
            return false;
        }
        a->trigger();
        QCoreApplication::processEvents();
        return true;
    };
    // A palette element waiting to be placed is dropped by the first undo; the plan the redo-all
    // comes back to is the one without it.
    if (fWindow->Document().PendingElement() && stack.canUndo()) {
        if (!trigger(TActionId::actEditUndo) || !trigger(TActionId::actEditRedo))
            return Fault("undo-all", unavailable + " with a palette element waiting to be placed");
        if (fWindow->Document().PendingElement())
            return Fault("undo-all", "undoing leaves the palette element waiting to be placed");
    }
    const std::vector<uint8_t> end = Bytes();
    const int steps = stack.index();
    for (int i = 0; i < steps && stack.canUndo(); ++i)
        if (!trigger(TActionId::actEditUndo))
            return Fault("undo-all",
                         unavailable + " with " + std::to_string(stack.index()) + " steps to undo");
    if (stack.canUndo())
        return Fault("undo-all", "steps are left to undo after undoing " + std::to_string(steps));
    if (const std::vector<uint8_t> start = Bytes(); start != fBaseBytes)
        return Fault("undo-all",
                     "undoing every step does not give the start: " + FirstDifference(start, fBaseBytes));
    if (std::string fault = CheckQuick(); !fault.empty())
        return "[undo-all] " + fault;
    for (int i = 0; i < steps; ++i)
        if (!trigger(TActionId::actEditRedo))
            return Fault("redo-all", unavailable + " after redoing " + std::to_string(i) + " steps");
    if (const std::vector<uint8_t> again = Bytes(); again != end)
        return Fault("redo-all", "redoing every step does not give the end: " + FirstDifference(again, end));
    if (std::string fault = CheckQuick(); !fault.empty())
        return "[redo-all] " + fault;
    // Steps undone before stay to be redone: all of them, and back again to where the user was.
    const int ahead = stack.count() - stack.index();
    for (int i = 0; i < ahead; ++i)
        if (!trigger(TActionId::actEditRedo))
            return Fault("redo-all", unavailable + " with steps undone before");
    for (int i = 0; i < ahead; ++i)
        if (!trigger(TActionId::actEditUndo))
            return Fault("redo-all", unavailable + " after redoing the steps undone before");
    if (const std::vector<uint8_t> again = Bytes(); again != end)
        return Fault("redo-all",
                     "redoing the steps undone before and undoing them again does not give the plan: " +
                         FirstDifference(again, end));
    return CheckQuick();
}

std::string TMonkeyRun::CheckAreas()
{
    if (!fWindow->ShowAreas())
        return {};
    // The screen measures on its thread: paint until the measure of this plan is shown.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        Canvas()->repaint();
        QCoreApplication::processEvents();
        QTest::qSleep(1);
    } while (fWindow->RoomLabels().Measuring() && std::chrono::steady_clock::now() < deadline);
    Canvas()->repaint();
    if (fWindow->RoomLabels().Measuring())
        return Fault("areas", "the measure of a small plan did not end in 20 s");
    const TPlanAreas& shown = fWindow->RoomLabels().Areas();
    const TPlanAreas fresh = MeasurePlan(Graph());
    // The measure's budget is time: a loaded machine (the sanitizers, other work) may run out of it
    // on one side only, and then says so.
    auto tooComplex = [](const TPlanAreas& a) {
        return std::any_of(a.Problems.begin(), a.Problems.end(),
                           [](const TPlanProblem& p) { return p.Kind == TPlanProblem::TKind::pkTooComplex; });
    };
    if (tooComplex(shown) || tooComplex(fresh))
        return {};
    auto near = [](double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b)); };
    auto problems = [](const TPlanAreas& a) {
        std::string kinds;
        for (const TPlanProblem& p : a.Problems)
            kinds += " " + std::to_string(static_cast<int>(p.Kind));
        return "problems [" + kinds + " ]";
    };
    if (shown.Rooms.size() != fresh.Rooms.size())
        return Fault("areas", "the screen shows " + std::to_string(shown.Rooms.size()) + " rooms, " +
                                  problems(shown) + ", a fresh measure finds " +
                                  std::to_string(fresh.Rooms.size()) + ", " + problems(fresh));
    for (size_t i = 0; i < shown.Rooms.size(); ++i)
        if (shown.Rooms[i].Name != fresh.Rooms[i].Name || !near(shown.Rooms[i].Area, fresh.Rooms[i].Area) ||
            !near(shown.Rooms[i].Width, fresh.Rooms[i].Width) ||
            !near(shown.Rooms[i].Depth, fresh.Rooms[i].Depth))
            return Fault("areas", "room " + std::to_string(i) + " shows " +
                                      std::to_string(shown.Rooms[i].Area) + " m², a fresh measure gives " +
                                      std::to_string(fresh.Rooms[i].Area));
    if (!near(shown.UsableArea, fresh.UsableArea) || !near(shown.WallArea, fresh.WallArea) ||
        !near(shown.UnassignedArea, fresh.UnassignedArea) || shown.Layout != fresh.Layout)
        return Fault("areas", "the totals shown (" + std::to_string(shown.UsableArea) +
                                  " m²) differ from a fresh measure (" + std::to_string(fresh.UsableArea) +
                                  " m²)");
    if (shown.Problems.size() != fresh.Problems.size())
        return Fault("areas", "the screen lists " + std::to_string(shown.Problems.size()) +
                                  " problems, a fresh measure " + std::to_string(fresh.Problems.size()));
    return {};
}

std::string TMonkeyRun::CheckRecovery()
{
    // A palette element waiting for its place is a gesture under way: no copy is taken then.
    if (fWindow->Document().PendingElement() || Graph().DragSource())
        return {};
    fWindow->Autosave();
    TRecoveryKeeper* keeper = fWindow->Recovery();
    keeper->Flush();
    const QDir folder(keeper->Folder());
    const QStringList copies = folder.entryList({QStringLiteral("*.fpd")}, QDir::Files);
    if (!Graph().Modified()) {
        if (!copies.isEmpty())
            return Fault("recovery", "a copy stays of a plan without unsaved changes");
        return {};
    }
    if (copies.size() != 1)
        return Fault("recovery", std::to_string(copies.size()) + " copies of a plan with unsaved changes");
    const std::vector<uint8_t> copy = FileBytes(folder.filePath(copies.front()));
    if (const std::vector<uint8_t> bytes = Bytes(); copy != bytes)
        return Fault("recovery", "the copy is not the plan: " + FirstDifference(copy, bytes));
    return {};
}

// --- Replays and shrinking -----------------------------------------------------------------------

TMonkeyOutcome ReplayMonkey(const std::vector<TMonkeyStep>& steps, int fullEvery,
                            const std::function<void(size_t)>& beforeStep)
{
    TMonkeyRun run;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (beforeStep)
            beforeStep(i);
        const bool full = fullEvery > 0 && (i + 1) % static_cast<size_t>(fullEvery) == 0;
        if (std::string fault = run.Apply(steps[i], full); !fault.empty())
            return {fault, i};
    }
    if (std::string fault = run.CheckFull(); !fault.empty())
        return {fault, steps.empty() ? 0 : steps.size() - 1};
    return {};
}

std::vector<TMonkeyStep> ShrinkMonkey(std::vector<TMonkeyStep> steps, const std::string& kind,
                                      std::chrono::steady_clock::time_point deadline)
{
    auto fails = [&](const std::vector<TMonkeyStep>& candidate) {
        const TMonkeyOutcome outcome = ReplayMonkey(candidate, MonkeyBudget().FullEvery);
        return !outcome.Fault.empty() && FaultKind(outcome.Fault) == kind;
    };
    // Classic delta debugging over whole steps: drop chunks, halving the chunk when nothing drops.
    size_t chunk = std::max<size_t>(1, steps.size() / 2);
    while (chunk >= 1 && std::chrono::steady_clock::now() < deadline) {
        bool dropped = false;
        for (size_t from = 0; from < steps.size() && std::chrono::steady_clock::now() < deadline;) {
            std::vector<TMonkeyStep> candidate;
            candidate.reserve(steps.size());
            candidate.insert(candidate.end(), steps.begin(), steps.begin() + static_cast<ptrdiff_t>(from));
            candidate.insert(candidate.end(),
                             steps.begin() + static_cast<ptrdiff_t>(std::min(steps.size(), from + chunk)),
                             steps.end());
            if (!candidate.empty() && fails(candidate)) {
                steps = std::move(candidate);
                dropped = true;
            } else {
                from += chunk;
            }
        }
        if (!dropped) {
            if (chunk == 1)
                break;
            chunk /= 2;
        }
    }
    // Then the events inside each step, one at a time; a press and its release stay (a user cannot
    // double-click or drag elsewhere while holding the button, so a list without them says nothing).
    for (size_t i = 0; i < steps.size() && std::chrono::steady_clock::now() < deadline; ++i)
        for (size_t j = 0;
             j < steps[i].size() && steps[i].size() > 1 && std::chrono::steady_clock::now() < deadline;) {
            if (steps[i][j].Op == "press" || steps[i][j].Op == "release") {
                ++j;
                continue;
            }
            std::vector<TMonkeyStep> candidate = steps;
            candidate[i].erase(candidate[i].begin() + static_cast<ptrdiff_t>(j));
            if (fails(candidate))
                steps = std::move(candidate);
            else
                ++j;
        }
    return steps;
}
