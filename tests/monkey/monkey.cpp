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

// --- Choices --------------------------------------------------------------------------------------

int Pick(std::mt19937_64& rng, int lo, int hi) // lo..hi inclusive
{
    return lo + static_cast<int>(rng() % static_cast<uint64_t>(hi - lo + 1));
}

bool Chance(std::mt19937_64& rng, int percent)
{
    return Pick(rng, 0, 99) < percent;
}

// Texts a user may type into a room name: ordinary, long, empty, right to left, emoji, control
// characters, lone surrogates.
QString RandomText(std::mt19937_64& rng)
{
    switch (Pick(rng, 0, 9)) {
    case 0:
        return {};
    case 1:
        return QString(Pick(rng, 100, 3000), QChar(0x623F)); // 房房房...
    case 2:
        return QStringLiteral("غرفة النوم \u202Eabc\u202C");
    case 3:
        return QString::fromUtf8(
            "\xF0\x9F\x8F\xA0\xF0\x9F\x9B\x81 \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9");
    case 4: {
        QString s;
        for (int i = 0; i < 12; ++i)
            s += QChar(static_cast<char16_t>(Pick(rng, 0, 31)));
        return s;
    }
    case 5:
        return QString(QChar(static_cast<char16_t>(0xD800 + Pick(rng, 0, 0x7FF)))) + QStringLiteral("卧");
    case 6:
        return QStringLiteral("主卧\n次卧\t\r阳台");
    case 7: {
        QString s;
        const int n = Pick(rng, 1, 40);
        for (int i = 0; i < n; ++i)
            s += QChar(static_cast<char16_t>(Pick(rng, 0x20, 0x9FFF)));
        return s;
    }
    default: {
        static const char16_t* names[] = {u"厅", u"卧室", u"厨房", u"卫生间", u"阳台", u"储藏室", u"餐厅"};
        return QString::fromUtf16(names[Pick(rng, 0, 6)]);
    }
    }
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
        if (!w)
            return;
        const Qt::MouseButton b = Button(e.Arg(3));
        const Qt::KeyboardModifiers m = Mods(e.Arg(4));
        if (type == QEvent::MouseButtonPress)
            QTest::mousePress(w, b, m, p);
        else if (type == QEvent::MouseButtonRelease)
            QTest::mouseRelease(w, b, m, p);
        else if (type == QEvent::MouseButtonDblClick)
            QTest::mouseDClick(w, b, m, p);
        else if (type == QEvent::MouseMove) {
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
        } else {
            fWindow->FileNew();
        }
    } else if (op == "export") {
        fAnswers->Window.ExportPath = std::make_pair(
            std::filesystem::path(fFolder.filePath(QStringLiteral("export%1").arg(e.Arg(0))).toStdString()),
            e.Arg(1));
        fWindow->FileExport();
    } else if (op == "print") {
        fWindow->FilePrint();
    } else if (op == "listing") {
        const int seed = e.Arg(0);
        const bool exportOne = e.Arg(1) != 0;
        const QString file = fFolder.filePath(QStringLiteral("listing"));
        fAnswers->Window.ListingDialog = [seed, exportOne, file](TListingDialog& dialog) {
            std::mt19937_64 rng(static_cast<uint64_t>(seed));
            TListingOptions o = dialog.Options();
            o.Preset = static_cast<TListingPreset>(Pick(rng, 0, 3));
            o.CustomSize = Chance(rng, 50) ? QSize(Pick(rng, 50, 3000), Pick(rng, 50, 3000)) : QSize();
            o.Dpi = Pick(rng, 0, 600);
            o.Title = RandomText(rng);
            o.Legend = Chance(rng, 50);
            o.ScaleBar = Chance(rng, 50);
            o.NorthArrow = Chance(rng, 50);
            o.Furniture = Chance(rng, 50);
            o.Branded = Chance(rng, 50);
            o.Style = static_cast<TListingStyle>(Pick(rng, 0, 2));
            o.Format = static_cast<TListingFormat>(Pick(rng, 0, 3));
            o.JpegQuality = Pick(rng, 1, 100);
            o.BuildingArea = RandomText(rng);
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
    const std::vector<uint8_t> end = Bytes();
    QUndoStack& stack = fWindow->Undo().Stack();
    const int steps = stack.index();
    auto trigger = [&](TActionId id) {
        fWindow->UpdateActions();
        QAction* a = fWindow->Action(id);
        if (a->isEnabled())
            a->trigger();
        else
            id == TActionId::actEditUndo ? fWindow->Undo().Undo() : fWindow->Undo().Redo();
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < steps && stack.canUndo(); ++i)
        trigger(TActionId::actEditUndo);
    if (stack.canUndo())
        return Fault("undo-all", "steps are left to undo after undoing " + std::to_string(steps));
    if (const std::vector<uint8_t> start = Bytes(); start != fBaseBytes)
        return Fault("undo-all",
                     "undoing every step does not give the start: " + FirstDifference(start, fBaseBytes));
    if (std::string fault = CheckQuick(); !fault.empty())
        return "[undo-all] " + fault;
    for (int i = 0; i < steps; ++i)
        trigger(TActionId::actEditRedo);
    if (const std::vector<uint8_t> again = Bytes(); again != end)
        return Fault("redo-all", "redoing every step does not give the end: " + FirstDifference(again, end));
    if (std::string fault = CheckQuick(); !fault.empty())
        return "[redo-all] " + fault;
    // Steps undone before stay to be redone: all of them, and back again to where the user was.
    const int ahead = stack.count() - stack.index();
    for (int i = 0; i < ahead; ++i)
        trigger(TActionId::actEditRedo);
    for (int i = 0; i < ahead; ++i)
        trigger(TActionId::actEditUndo);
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
    if (fWindow->Document().PendingElement())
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

// --- Generating steps ----------------------------------------------------------------------------

TMonkeyStep TMonkeyRun::Generate(std::mt19937_64& rng)
{
    TGraphControl& g = Graph();
    const QSize size = Canvas()->size();
    auto ev = [](std::string op, std::vector<int> args, QString text = QString()) {
        return TMonkeyEvent{std::move(op), std::move(args), std::move(text)};
    };
    // A point of the canvas: anywhere (a little outside too), or on an object's body, corner or point.
    auto point = [&]() -> QPoint {
        const int n = g.Objects().Count();
        if (n == 0 || Chance(rng, 30))
            return {Pick(rng, -30, size.width() + 30), Pick(rng, -30, size.height() + 30)};
        TGraphObject* o = g.Objects().Items(Pick(rng, 0, n - 1));
        const TRect b = o->BoundsRect();
        TPoint p{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
        if (auto* link = dynamic_cast<TGraphLink*>(o); link && link->PointCount() > 0 && Chance(rng, 60))
            p = link->Points(Pick(rng, 0, link->PointCount() - 1));
        else if (Chance(rng, 40))
            p = {Chance(rng, 50) ? b.Left : b.Right, Chance(rng, 50) ? b.Top : b.Bottom};
        const TPoint c = g.GraphToClient(p.X, p.Y);
        return {c.X + Pick(rng, -3, 3), c.Y + Pick(rng, -3, 3)};
    };
    auto mods = [&] { return Chance(rng, 70) ? 0 : Pick(rng, 1, 7); };
    auto keyCode = [&]() -> int {
        static const int keys[] = {
            Qt::Key_Left,   Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down,  Qt::Key_Escape,
            Qt::Key_Delete, Qt::Key_Tab,   Qt::Key_Return, Qt::Key_F,     Qt::Key_Backspace,
            Qt::Key_Z,      Qt::Key_Y,     Qt::Key_C,      Qt::Key_V,     Qt::Key_X,
            Qt::Key_A,      Qt::Key_Shift, Qt::Key_Alt,    Qt::Key_Space, Qt::Key_1,
            Qt::Key_Period, Qt::Key_Home,  Qt::Key_PageUp, Qt::Key_Plus,  Qt::Key_Minus};
        return keys[Pick(rng, 0, static_cast<int>(std::size(keys)) - 1)];
    };
    // A drag from a to b in a few moves, maybe with Escape or keys in the middle.
    auto drag = [&](TMonkeyStep& s, QPoint a, QPoint b, int m) {
        s.push_back(ev("press", {0, a.x(), a.y(), 1, m}));
        const int moves = Pick(rng, 1, 5);
        for (int i = 1; i <= moves; ++i) {
            const QPoint p = a + (b - a) * i / moves;
            s.push_back(ev("move", {0, p.x(), p.y(), 1, Chance(rng, 85) ? m : mods()}));
            if (Chance(rng, 6))
                s.push_back(ev("key", {Qt::Key_Escape, 0}));
            else if (Chance(rng, 5))
                s.push_back(ev("key", {keyCode(), mods()}));
        }
        s.push_back(ev("release", {0, b.x(), b.y(), 1, m}));
    };

    TMonkeyStep s;
    // With the caption editor open, the user mostly types into it.
    if (fWindow->CaptionEditor()->isVisible() && Chance(rng, 70)) {
        s.push_back(ev("caption", {Pick(rng, 0, 2)}, RandomText(rng)));
        return s;
    }
    // Big plans slow every check down: thin them out now and then.
    const int objects = g.Objects().Count();
    if (objects > 120 && Chance(rng, 30)) {
        s.push_back(ev("new", {9, 1}));
        return s;
    }
    const int kind = Pick(rng, 0, 99);
    if (kind < 12) { // a wall, with corners, typed lengths, Escape
        s.push_back(ev("palette", {0, 2}));
        if (Chance(rng, 20))
            s.push_back(ev("pen", {Pick(rng, 0, 2)}));
        const QPoint a = point();
        s.push_back(ev("press", {0, a.x(), a.y(), 1, mods()}));
        QPoint p = a;
        const int corners = Pick(rng, 0, 4);
        for (int c = 0; c <= corners; ++c) {
            p = Chance(rng, 50) ? point()
                                : QPoint(p.x() + Pick(rng, -200, 200), p.y() + Pick(rng, -200, 200));
            const int m = Chance(rng, 80) ? 0 : Pick(rng, 1, 7);
            s.push_back(ev("move", {0, (a.x() + p.x()) / 2, (a.y() + p.y()) / 2, 1, m}));
            s.push_back(ev("move", {0, p.x(), p.y(), 1, m}));
            if (Chance(rng, 15)) {
                s.push_back(ev("type", {}, QString::number(Pick(rng, 0, 900) / 100.0)));
                s.push_back(ev("key", {Qt::Key_Return, 0}));
            } else if (Chance(rng, 6)) {
                s.push_back(ev("key", {Chance(rng, 50) ? Qt::Key_Tab : Qt::Key_Return, 0}));
                s.push_back(
                    ev("type", {},
                       Chance(rng, 70) ? QString::number(Pick(rng, -50, 900) / 100.0) : RandomText(rng)));
                s.push_back(ev("key", {Chance(rng, 80) ? Qt::Key_Return : Qt::Key_Escape, 0}));
            }
            if (Chance(rng, 5))
                s.push_back(ev("key", {Qt::Key_Escape, 0}));
            if (c < corners)
                s.push_back(ev("rclick", {p.x(), p.y(), 0}));
        }
        s.push_back(ev("release", {0, p.x(), p.y(), 1, 0}));
    } else if (kind < 17) { // a closed room, its corners right-clicked, and a name in it
        const int w = Pick(rng, 40, 260), h = Pick(rng, 40, 220);
        const QPoint a(Pick(rng, 0, std::max(1, size.width() - w)),
                       Pick(rng, 0, std::max(1, size.height() - h)));
        const QPoint corners[] = {a, a + QPoint(w, 0), a + QPoint(w, h), a + QPoint(0, h), a};
        s.push_back(ev("palette", {0, 2}));
        s.push_back(ev("press", {0, a.x(), a.y(), 1, 0}));
        for (int c = 1; c < 5; ++c) {
            s.push_back(ev("move", {0, corners[c].x(), corners[c].y(), 1, 0}));
            if (c < 4)
                s.push_back(ev("rclick", {corners[c].x(), corners[c].y(), 0}));
        }
        s.push_back(ev("release", {0, a.x(), a.y(), 1, 0}));
        s.push_back(
            ev("palette", {1, Pick(rng, 0, static_cast<int>(PaletteCategories()[1].Items.size()) - 1)}));
        s.push_back(ev("click", {0, a.x() + w / 3, a.y() + h / 3, 1, 0}));
    } else if (kind < 22) { // a room name, door, window or piece of furniture from the palette
        const auto categories = PaletteCategories();
        const int c = Pick(rng, 1, static_cast<int>(categories.size()) - 1);
        s.push_back(ev("palette", {c, Pick(rng, 0, static_cast<int>(categories[c].Items.size()) - 1)}));
        if (Chance(rng, 8))
            s.push_back(ev("key", {Qt::Key_Escape, 0}));
        const QPoint p = point();
        s.push_back(ev("click", {0, p.x(), p.y(), 1, 0}));
    } else if (kind < 37) { // a drag of an object, a marker or a wall point
        if (Chance(rng, 15))
            s.push_back(ev("palette", {0, 1}));
        const QPoint a = point();
        const QPoint b = Chance(rng, 50) ? point() : a + QPoint(Pick(rng, -120, 120), Pick(rng, -120, 120));
        drag(s, a, b, mods());
    } else if (kind < 42) { // a rubber band
        const QPoint a(Pick(rng, -20, size.width() + 20), Pick(rng, -20, size.height() + 20));
        const QPoint b(Pick(rng, -20, size.width() + 20), Pick(rng, -20, size.height() + 20));
        drag(s, a, b, Chance(rng, 70) ? 0 : 1);
    } else if (kind < 45) { // the other tools of 基本工具
        s.push_back(ev("palette", {0, Chance(rng, 50) ? 0 : Pick(rng, 3, 4)}));
        drag(s, point(), point(), mods());
    } else if (kind < 53) { // a click: select, deselect, open a room name's editor
        const QPoint p = point();
        s.push_back(ev("click", {0, p.x(), p.y(), Chance(rng, 90) ? 1 : Pick(rng, 2, 3), mods()}));
    } else if (kind < 55) { // a double click, a wall's dialog
        s.push_back(ev("wall", {Pick(rng, 0, 3), Pick(rng, -100, 2000)}));
        const QPoint p = point();
        s.push_back(ev("dbl", {0, p.x(), p.y(), 1, 0}));
    } else if (kind < 63) { // keys
        const int n = Pick(rng, 1, 6);
        for (int i = 0; i < n; ++i)
            s.push_back(ev("key", {keyCode(), mods()}));
    } else if (kind < 75) { // a command of the tool bar or the menus
        static const TActionId commands[] = {
            TActionId::actEditCut,        TActionId::actEditCopy,           TActionId::actEditPaste,
            TActionId::actEditDelete,     TActionId::actEditSelectAll,      TActionId::actEditBringToFront,
            TActionId::actEditSendToBack, TActionId::actEditLockNodes,      TActionId::actEditLockLinks,
            TActionId::actEditRotate,     TActionId::actEditFlipHorizontal, TActionId::actEditFlipVertical,
            TActionId::actViewZoomIn,     TActionId::actViewZoomOut,        TActionId::actViewZoom100,
            TActionId::actViewZoomFit,    TActionId::actEditFlipSwing,      TActionId::actEditFlipHinge,
            TActionId::actEditUndo,       TActionId::actEditRedo,           TActionId::actEditPaste,
            TActionId::actHelpAbout};
        s.push_back(ev(
            "action", {static_cast<int>(commands[Pick(rng, 0, static_cast<int>(std::size(commands)) - 1)])}));
    } else if (kind < 78) {
        s.push_back(ev(Chance(rng, 50) ? "lengths" : "areas", {}));
    } else if (kind < 83) {
        s.push_back(ev(Chance(rng, 60) ? "undo" : "redo", {Pick(rng, 1, 12)}));
    } else if (kind < 86) {
        const QPoint p = point();
        s.push_back(ev("wheel", {p.x(), p.y(), Chance(rng, 50) ? 120 : -120, Chance(rng, 60) ? 2 : mods()}));
    } else if (kind < 87) {
        if (Chance(rng, 50))
            s.push_back(ev("zoom", {Pick(rng, 0, 20)}));
        else
            s.push_back(ev("zoom", {}, QString::number(Pick(rng, 0, 99999)) + (Chance(rng, 50) ? "%" : "")));
    } else if (kind < 89) {
        s.push_back(ev("pen", {Pick(rng, 0, 2)}));
    } else if (kind < 92) { // presses elsewhere: scroll bars, palette, pen bar, tool bar
        const int t = Pick(rng, 1, 2);
        const QSize area = t == 1 ? fWindow->Canvas().size() : fWindow->size();
        const QPoint p(Pick(rng, 0, area.width() - 1), Pick(rng, 0, area.height() - 1));
        if (Chance(rng, 50)) {
            s.push_back(ev("click", {t, p.x(), p.y(), 1, 0}));
        } else {
            const QPoint q(Pick(rng, 0, area.width() - 1), Pick(rng, 0, area.height() - 1));
            s.push_back(ev("press", {t, p.x(), p.y(), 1, 0}));
            s.push_back(ev("move", {t, q.x(), q.y(), 1, 0}));
            s.push_back(ev("release", {t, q.x(), q.y(), 1, 0}));
        }
    } else if (kind < 98) { // files, through the dialogs' answers
        const int answer = Pick(rng, 0, 2);
        switch (Pick(rng, 0, 7)) {
        case 0:
        case 1:
            s.push_back(ev("save", {Chance(rng, 10) ? 9 : Pick(rng, 0, 3), answer}));
            break;
        case 2:
        case 3: {
            const int slot = Chance(rng, 80) ? Pick(rng, 0, 3) : Pick(rng, 7, 9);
            s.push_back(ev("open", {Pick(rng, 0, 3), answer, slot, Chance(rng, 20) ? 1 : 0}));
            break;
        }
        case 4:
            s.push_back(ev("new", {Pick(rng, 0, 3), answer}));
            break;
        case 5:
            s.push_back(ev("export", {Pick(rng, 0, 3), Pick(rng, 0, 2)}));
            break;
        case 6:
            s.push_back(ev("listing", {Pick(rng, 0, 1 << 30), Chance(rng, 30) ? 1 : 0}));
            break;
        default:
            s.push_back(ev(Chance(rng, 50) ? "focusout" : "autosave", {}));
            break;
        }
    } else {
        s.push_back(ev("print", {}));
    }
    return s;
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
    // Then the events inside each step, one at a time.
    for (size_t i = 0; i < steps.size() && std::chrono::steady_clock::now() < deadline; ++i)
        for (size_t j = 0;
             j < steps[i].size() && steps[i].size() > 1 && std::chrono::steady_clock::now() < deadline;) {
            std::vector<TMonkeyStep> candidate = steps;
            candidate[i].erase(candidate[i].begin() + static_cast<ptrdiff_t>(j));
            if (fails(candidate))
                steps = std::move(candidate);
            else
                ++j;
        }
    return steps;
}
