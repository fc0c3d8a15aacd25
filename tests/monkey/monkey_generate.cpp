// SPDX-License-Identifier: Apache-2.0
// The monkey's steps: what a user may do next in the window as it stands.
#include <QLineEdit>
#include <QString>

#include <random>

#include "designer/palette.h"
#include "designer/ui/housedesigner.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"
#include "tests/monkey/monkey.h"
#include "widget/graphwidget.h"

// Draws the monkey's random choices and builds each step from the window as it stands. Small
// helpers turn one shared mt19937_64 into numbers, percent chances and hostile room-name texts.
// Generate reads the live window (canvas size, objects and their points, whether the caption
// editor is open, palette categories) and turns it into a list of text events carrying only
// coordinates, indexes and text, so a step can be formatted and replayed. Every choice comes from
// the same generator in a fixed order, so a seed gives the same steps only while the window
// answers the same way at each step.
int MonkeyPick(std::mt19937_64& rng, int lo, int hi) // lo..hi inclusive
{
    return lo + static_cast<int>(rng() % static_cast<uint64_t>(hi - lo + 1));
}

bool MonkeyChance(std::mt19937_64& rng, int percent)
{
    // A draw in 0..99 is below percent in exactly percent of 100 cases: 0 never passes, 100 always
    // does, and 30 passes for draws 0 to 29.
    return MonkeyPick(rng, 0, 99) < percent;
}

QString MonkeyText(std::mt19937_64& rng)
{
    // Cases 0 to 7 each come one time in ten; the default takes draws 8 and 9, so ordinary names
    // come one time in five.
    switch (MonkeyPick(rng, 0, 9)) {
    case 0:
        return {};
    case 1:
        // Between 100 and 3000 copies of one character, the long name.
        return QString(MonkeyPick(rng, 100, 3000), QChar(0x623F)); // 房房房...
    case 2:
        return QStringLiteral("غرفة النوم \u202Eabc\u202C");
    case 3:
        return QString::fromUtf8(
            "\xF0\x9F\x8F\xA0\xF0\x9F\x9B\x81 \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9");
    case 4: {
        QString s;
        // Twelve code units from 0 to 31, all control characters.
        for (int i = 0; i < 12; ++i)
            s += QChar(static_cast<char16_t>(MonkeyPick(rng, 0, 31)));
        return s;
    }
    case 5:
        // 0xD800 plus 0..0x7FF covers 0xD800..0xDFFF, so one unpaired surrogate, high or low,
        // comes before an ordinary character.
        return QString(QChar(static_cast<char16_t>(0xD800 + MonkeyPick(rng, 0, 0x7FF)))) +
               QStringLiteral("卧");
    case 6:
        return QStringLiteral("主卧\n次卧\t\r阳台");
    case 7: {
        QString s;
        const int n = MonkeyPick(rng, 1, 40);
        for (int i = 0; i < n; ++i)
            s += QChar(static_cast<char16_t>(MonkeyPick(rng, 0x20, 0x9FFF)));
        return s;
    }
    default: {
        static const char16_t* names[] = {u"厅", u"卧室", u"厨房", u"卫生间", u"阳台", u"储藏室", u"餐厅"};
        // The index range 0..6 matches the seven names in the table.
        return QString::fromUtf16(names[MonkeyPick(rng, 0, 6)]);
    }
    }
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
        if (n == 0 || MonkeyChance(rng, 30))
            return {MonkeyPick(rng, -30, size.width() + 30), MonkeyPick(rng, -30, size.height() + 30)};
        TGraphObject* o = g.Objects().Items(MonkeyPick(rng, 0, n - 1));
        const TRect b = o->BoundsRect();
        TPoint p{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
        if (auto* link = dynamic_cast<TGraphLink*>(o);
            link && link->PointCount() > 0 && MonkeyChance(rng, 60))
            p = link->Points(MonkeyPick(rng, 0, link->PointCount() - 1));
        else if (MonkeyChance(rng, 40))
            p = {MonkeyChance(rng, 50) ? b.Left : b.Right, MonkeyChance(rng, 50) ? b.Top : b.Bottom};
        const TPoint c = g.GraphToClient(p.X, p.Y);
        return {c.X + MonkeyPick(rng, -3, 3), c.Y + MonkeyPick(rng, -3, 3)};
    };
    // Seven times in ten no modifiers, otherwise a nonzero code from 1 to 7.
    auto mods = [&] { return MonkeyChance(rng, 70) ? 0 : MonkeyPick(rng, 1, 7); };
    auto keyCode = [&]() -> int {
        static const int keys[] = {
            Qt::Key_Left,   Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down,  Qt::Key_Escape,
            Qt::Key_Delete, Qt::Key_Tab,   Qt::Key_Return, Qt::Key_F,     Qt::Key_Backspace,
            Qt::Key_Z,      Qt::Key_Y,     Qt::Key_C,      Qt::Key_V,     Qt::Key_X,
            Qt::Key_A,      Qt::Key_Shift, Qt::Key_Alt,    Qt::Key_Space, Qt::Key_1,
            Qt::Key_Period, Qt::Key_Home,  Qt::Key_PageUp, Qt::Key_Plus,  Qt::Key_Minus};
        // The index runs over the whole table, so adding a key needs no other change.
        return keys[MonkeyPick(rng, 0, static_cast<int>(std::size(keys)) - 1)];
    };
    // A drag from a to b in a few moves, maybe with Escape or keys in the middle.
    auto drag = [&](TMonkeyStep& s, QPoint a, QPoint b, int m) {
        s.push_back(ev("press", {0, a.x(), a.y(), 1, m}));
        const int moves = MonkeyPick(rng, 1, 5);
        for (int i = 1; i <= moves; ++i) {
            // The moves step evenly from a to b and the last one always lands on b: a=(0,0),
            // b=(100,40) with 4 moves gives (25,10), (50,20), (75,30), (100,40).
            const QPoint p = a + (b - a) * i / moves;
            s.push_back(ev("move", {0, p.x(), p.y(), 1, MonkeyChance(rng, 85) ? m : mods()}));
            // Six times in ten per move an Escape interrupts the drag; otherwise one time in
            // twenty another key, with its own modifiers.
            if (MonkeyChance(rng, 6))
                s.push_back(ev("key", {Qt::Key_Escape, 0}));
            else if (MonkeyChance(rng, 5))
                s.push_back(ev("key", {keyCode(), mods()}));
        }
        // The release carries the press's modifiers even when the moves changed them.
        s.push_back(ev("release", {0, b.x(), b.y(), 1, m}));
    };

    TMonkeyStep s;
    // With the caption editor open, the user mostly types into it.
    if (fWindow->CaptionEditor()->isVisible() && MonkeyChance(rng, 70)) {
        s.push_back(ev("caption", {MonkeyPick(rng, 0, 2)}, MonkeyText(rng)));
        return s;
    }
    // Big plans slow every check down: thin them out now and then.
    const int objects = g.Objects().Count();
    // The arguments are passed through as they stand, as the "new" commands among the file steps
    // are.
    if (objects > 120 && MonkeyChance(rng, 30)) {
        s.push_back(ev("new", {9, 1}));
        return s;
    }
    // One draw in 0..99 picks the kind; each branch's share is the width of its range, from 15 for
    // drags down to 1 for zoom, and the shares add up to 100.
    const int kind = MonkeyPick(rng, 0, 99);
    if (kind < 12) { // a wall, with corners, typed lengths, Escape
        s.push_back(ev("palette", {0, 2}));
        if (MonkeyChance(rng, 20))
            s.push_back(ev("pen", {MonkeyPick(rng, 0, 2)}));
        const QPoint a = point();
        s.push_back(ev("press", {0, a.x(), a.y(), 1, mods()}));
        QPoint p = a;
        const int corners = MonkeyPick(rng, 0, 4);
        // The loop runs corners + 1 times, and the right-click between segments is left out after
        // the last one.
        for (int c = 0; c <= corners; ++c) {
            p = MonkeyChance(rng, 50)
                    ? point()
                    : QPoint(p.x() + MonkeyPick(rng, -200, 200), p.y() + MonkeyPick(rng, -200, 200));
            const int m = MonkeyChance(rng, 80) ? 0 : MonkeyPick(rng, 1, 7);
            // The midway move is taken from the start point a, not from the previous corner.
            s.push_back(ev("move", {0, (a.x() + p.x()) / 2, (a.y() + p.y()) / 2, 1, m}));
            s.push_back(ev("move", {0, p.x(), p.y(), 1, m}));
            if (MonkeyChance(rng, 15)) {
                // Hundredths from 0 to 900 give lengths from 0 to 9: a draw of 457 types "4.57".
                s.push_back(ev("type", {}, QString::number(MonkeyPick(rng, 0, 900) / 100.0)));
                s.push_back(ev("key", {Qt::Key_Return, 0}));
            } else if (MonkeyChance(rng, 6)) {
                s.push_back(ev("key", {MonkeyChance(rng, 50) ? Qt::Key_Tab : Qt::Key_Return, 0}));
                s.push_back(ev("type", {},
                               MonkeyChance(rng, 70) ? QString::number(MonkeyPick(rng, -50, 900) / 100.0)
                                                     : MonkeyText(rng)));
                s.push_back(ev("key", {MonkeyChance(rng, 80) ? Qt::Key_Return : Qt::Key_Escape, 0}));
            }
            if (MonkeyChance(rng, 5))
                s.push_back(ev("key", {Qt::Key_Escape, 0}));
            if (c < corners)
                s.push_back(ev("rclick", {p.x(), p.y(), 0}));
        }
        s.push_back(ev("release", {0, p.x(), p.y(), 1, 0}));
    } else if (kind < 17) { // a closed room, its corners right-clicked, and a name in it
        const int w = MonkeyPick(rng, 40, 260), h = MonkeyPick(rng, 40, 220);
        // max(1, ...) keeps the range's top at or above 0 when the room is bigger than the canvas;
        // the room then overhangs the canvas.
        const QPoint a(MonkeyPick(rng, 0, std::max(1, size.width() - w)),
                       MonkeyPick(rng, 0, std::max(1, size.height() - h)));
        // The fifth corner repeats a, so the last move closes the outline where it started.
        const QPoint corners[] = {a, a + QPoint(w, 0), a + QPoint(w, h), a + QPoint(0, h), a};
        s.push_back(ev("palette", {0, 2}));
        s.push_back(ev("press", {0, a.x(), a.y(), 1, 0}));
        for (int c = 1; c < 5; ++c) {
            s.push_back(ev("move", {0, corners[c].x(), corners[c].y(), 1, 0}));
            if (c < 4)
                s.push_back(ev("rclick", {corners[c].x(), corners[c].y(), 0}));
        }
        s.push_back(ev("release", {0, a.x(), a.y(), 1, 0}));
        // A name from category 1, clicked a third of the way into the room, so it lands inside the
        // outline.
        s.push_back(ev("palette",
                       {1, MonkeyPick(rng, 0, static_cast<int>(PaletteCategories()[1].Items.size()) - 1)}));
        s.push_back(ev("click", {0, a.x() + w / 3, a.y() + h / 3, 1, 0}));
    } else if (kind < 22) { // a room name, door, window or piece of furniture from the palette
        const auto categories = PaletteCategories();
        // Categories start at 1: category 0's tools are chosen by the other branches.
        const int c = MonkeyPick(rng, 1, static_cast<int>(categories.size()) - 1);
        s.push_back(ev("palette", {c, MonkeyPick(rng, 0, static_cast<int>(categories[c].Items.size()) - 1)}));
        if (MonkeyChance(rng, 8))
            s.push_back(ev("key", {Qt::Key_Escape, 0}));
        const QPoint p = point();
        s.push_back(ev("click", {0, p.x(), p.y(), 1, 0}));
    } else if (kind < 37) { // a drag of an object, a marker or a wall point
        if (MonkeyChance(rng, 15))
            s.push_back(ev("palette", {0, 1}));
        const QPoint a = point();
        const QPoint b = MonkeyChance(rng, 50)
                             ? point()
                             : a + QPoint(MonkeyPick(rng, -120, 120), MonkeyPick(rng, -120, 120));
        drag(s, a, b, mods());
    } else if (kind < 42) { // a rubber band
        const QPoint a(MonkeyPick(rng, -20, size.width() + 20), MonkeyPick(rng, -20, size.height() + 20));
        const QPoint b(MonkeyPick(rng, -20, size.width() + 20), MonkeyPick(rng, -20, size.height() + 20));
        // Both ends are any points near the canvas, not object points; three times in ten the band
        // is dragged with modifier code 1.
        drag(s, a, b, MonkeyChance(rng, 70) ? 0 : 1);
    } else if (kind < 45) { // the other tools of 基本工具
        // Items 0, 3 and 4 of category 0; the wall and drag branches pick items 2 and 1
        // themselves.
        s.push_back(ev("palette", {0, MonkeyChance(rng, 50) ? 0 : MonkeyPick(rng, 3, 4)}));
        drag(s, point(), point(), mods());
    } else if (kind < 53) { // a click: select, deselect, open a room name's editor
        const QPoint p = point();
        s.push_back(
            ev("click", {0, p.x(), p.y(), MonkeyChance(rng, 90) ? 1 : MonkeyPick(rng, 2, 3), mods()}));
    } else if (kind < 55) { // a double click, a wall's dialog
        // The answer for the wall dialog comes before the double click that may open it, so it is
        // ready when the dialog asks.
        s.push_back(ev("wall", {MonkeyPick(rng, 0, 3), MonkeyPick(rng, -100, 2000)}));
        const QPoint p = point();
        s.push_back(ev("dbl", {0, p.x(), p.y(), 1, 0}));
    } else if (kind < 63) { // keys
        const int n = MonkeyPick(rng, 1, 6);
        for (int i = 0; i < n; ++i)
            s.push_back(ev("key", {keyCode(), mods()}));
    } else if (kind < 75) { // a command of the tool bar or the menus
        // Paste is listed twice, so it is drawn twice as often as each other command.
        static const TActionId commands[] = {
            TActionId::actEditCut,        TActionId::actEditCopy,           TActionId::actEditPaste,
            TActionId::actEditDelete,     TActionId::actEditSelectAll,      TActionId::actEditBringToFront,
            TActionId::actEditSendToBack, TActionId::actEditLockNodes,      TActionId::actEditLockLinks,
            TActionId::actEditRotate,     TActionId::actEditFlipHorizontal, TActionId::actEditFlipVertical,
            TActionId::actViewZoomIn,     TActionId::actViewZoomOut,        TActionId::actViewZoom100,
            TActionId::actViewZoomFit,    TActionId::actEditFlipSwing,      TActionId::actEditFlipHinge,
            TActionId::actEditUndo,       TActionId::actEditRedo,           TActionId::actEditPaste,
            TActionId::actHelpAbout};
        s.push_back(
            ev("action",
               {static_cast<int>(commands[MonkeyPick(rng, 0, static_cast<int>(std::size(commands)) - 1)])}));
    } else if (kind < 78) {
        s.push_back(ev(MonkeyChance(rng, 50) ? "lengths" : "areas", {}));
    } else if (kind < 83) {
        // Undo six times in ten, redo otherwise, each by 1 to 12 steps.
        s.push_back(ev(MonkeyChance(rng, 60) ? "undo" : "redo", {MonkeyPick(rng, 1, 12)}));
    } else if (kind < 86) {
        const QPoint p = point();
        s.push_back(ev(
            "wheel", {p.x(), p.y(), MonkeyChance(rng, 50) ? 120 : -120, MonkeyChance(rng, 60) ? 2 : mods()}));
    } else if (kind < 87) {
        if (MonkeyChance(rng, 50))
            s.push_back(ev("zoom", {MonkeyPick(rng, 0, 20)}));
        else
            s.push_back(ev("zoom", {},
                           QString::number(MonkeyPick(rng, 0, 99999)) + (MonkeyChance(rng, 50) ? "%" : "")));
    } else if (kind < 89) {
        s.push_back(ev("pen", {MonkeyPick(rng, 0, 2)}));
    } else if (kind < 92) { // presses elsewhere: scroll bars, palette, pen bar, tool bar
        const int t = MonkeyPick(rng, 1, 2);
        // Target 1 takes its coordinates from the canvas area, target 2 from the whole window;
        // both ranges stay inside the widget.
        const QSize area = t == 1 ? fWindow->Canvas().size() : fWindow->size();
        const QPoint p(MonkeyPick(rng, 0, area.width() - 1), MonkeyPick(rng, 0, area.height() - 1));
        if (MonkeyChance(rng, 50)) {
            s.push_back(ev("click", {t, p.x(), p.y(), 1, 0}));
        } else {
            const QPoint q(MonkeyPick(rng, 0, area.width() - 1), MonkeyPick(rng, 0, area.height() - 1));
            s.push_back(ev("press", {t, p.x(), p.y(), 1, 0}));
            s.push_back(ev("move", {t, q.x(), q.y(), 1, 0}));
            s.push_back(ev("release", {t, q.x(), q.y(), 1, 0}));
        }
    } else if (kind < 98) { // files, through the dialogs' answers
        const int answer = MonkeyPick(rng, 0, 2);
        switch (MonkeyPick(rng, 0, 7)) {
        case 0:
        case 1:
            // Slots 0 to 3 nine times in ten, slot 9 otherwise; the answer drawn above goes with
            // every file step.
            s.push_back(ev("save", {MonkeyChance(rng, 10) ? 9 : MonkeyPick(rng, 0, 3), answer}));
            break;
        case 2:
        case 3: {
            // Slots 7 to 9 come one time in five.
            const int slot = MonkeyChance(rng, 80) ? MonkeyPick(rng, 0, 3) : MonkeyPick(rng, 7, 9);
            s.push_back(ev("open", {MonkeyPick(rng, 0, 3), answer, slot, MonkeyChance(rng, 20) ? 1 : 0}));
            break;
        }
        case 4:
            s.push_back(ev("new", {MonkeyPick(rng, 0, 3), answer}));
            break;
        case 5:
            s.push_back(ev("export", {MonkeyPick(rng, 0, 3), MonkeyPick(rng, 0, 2)}));
            break;
        case 6:
            // The first number is drawn from 0 to 2^30.
            s.push_back(ev("listing", {MonkeyPick(rng, 0, 1 << 30), MonkeyChance(rng, 30) ? 1 : 0}));
            break;
        default:
            s.push_back(ev(MonkeyChance(rng, 50) ? "focusout" : "autosave", {}));
            break;
        }
    } else {
        s.push_back(ev("print", {}));
    }
    return s;
}
