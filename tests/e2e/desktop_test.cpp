// SPDX-License-Identifier: Apache-2.0
// The real Domiplan on an X server of the test's own (Xvfb, no window manager), driven as a user
// drives it: xdotool moves the pointer, presses and releases buttons and types keys, and fpdtool reads
// back what the window saved.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support.h"

using namespace e2e;

namespace {

constexpr std::string_view kAppTitle = "户型图设计器";

// Where the controls are is asked of the window itself (DOMIPLAN_REPORT_LAYOUT): it reports, in window
// coordinates, the canvas's top-left and the centres of the palette's visible buttons and group
// headers, when it first shows and whenever another group opens. At zoom 100 a canvas pixel is a
// plan unit. Presses land on the grid (8 units), hence the tolerance of a placed element.
constexpr int kPlaceTolerance = 12;

constexpr int kWallTool = 2;     // 画线 in 基本工具
constexpr int kTextCategory = 1; // 文字
constexpr int kBedroom = 2;      // 卧

struct TPoint
{
    int X, Y;
    TPoint operator+(TPoint o) const { return {X + o.X, Y + o.Y}; }
};

// One report of the window's layout: places by name ("canvas", "tool 0-2", "group 1") and the
// palette group open when it was made.
struct TLayout
{
    std::map<std::string, TPoint> Places;
    int Open = -1;
};

// The reports on the designer's error output, in their order.
std::vector<TLayout> LayoutReports(const std::string& err)
{
    static const QRegularExpression place(QStringLiteral("^Domiplan: Layout: (.+) (-?\\d+) (-?\\d+)$"));
    static const QRegularExpression open(QStringLiteral("^Domiplan: Layout: open (\\d+)$"));
    std::vector<TLayout> reports;
    TLayout current;
    for (const QString& line : QString::fromStdString(err).split('\n')) {
        if (const auto m = open.match(line); m.hasMatch()) {
            current.Open = m.captured(1).toInt();
            reports.push_back(std::move(current));
            current = {};
        } else if (const auto p = place.match(line); p.hasMatch()) {
            current.Places[p.captured(1).toStdString()] = {p.captured(2).toInt(), p.captured(3).toInt()};
        }
    }
    return reports;
}

int Number(const QJsonValue& v)
{
    return v.toInt(-1000000);
}

class Desktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        fRoot = fs::canonical(fTemp.path().toStdString());
        fXvfb = std::make_unique<TXvfb>(fRoot);
        const auto failure = fXvfb->Start();
        ASSERT_FALSE(failure) << *failure;
        fDisplay = fXvfb->Display();

        MakeProgramFolder(fRoot / "program", "[Update]\nAppName=Domiplan\n");
        fPlan = fRoot / "我的 户型" / "plan.fpd";
        fs::create_directories(fPlan.parent_path());
        fs::copy_file(fs::path(DOMIPLAN_DATA_DIR) / "worked_example" / "input.fpd", fPlan);
        fOriginalBytes = Slurp(fPlan);
        std::string error;
        fOriginal = DumpObjects(fPlan, error);
        ASSERT_FALSE(fOriginal.isEmpty()) << error;

        // Recovery copies every second, so that a killed designer's test need not wait half a minute.
        fs::create_directories(fRoot / "home" / ".config" / "Domiplan");
        WriteFile(fRoot / "home" / ".config" / "Domiplan" / "Domiplan.conf",
                  "[Recovery]\nIntervalSeconds=1\n");
        ASSERT_NO_FATAL_FAILURE(StartDesigner());
    }

    // Starts the designer with the plan on the command line and waits for its window to show it.
    void StartDesigner()
    {
        QProcessEnvironment env = ProgramEnvironment(fRoot / "home");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", fDisplay);
        env.insert("DOMIPLAN_REPORT_LAYOUT", "1");
        // The sanitizer's options of the test environment, plus the X libraries' narrow suppressions.
        const QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS",
                   (asan.isEmpty() ? "" : asan + ":") + "suppressions=" XCB_ASAN_SUPPRESSIONS);
        fDomiplan = std::make_unique<TChild>("Domiplan", Q(fRoot / "program" / "Domiplan"),
                                             QStringList{Q(fPlan)}, env, fRoot);
        ASSERT_TRUE(fDomiplan->Started()) << fDomiplan->StartError();

        // The main window, once it shows the plan (a question box is titled with the program's name).
        const QString pattern = "^" + QRegularExpression::escape(QString::fromStdString(Title(false))) + "$";
        fWindow.clear();
        WaitUntil(
            [&] {
                const TRun search = Xdotool(fDisplay, {"search", "--onlyvisible", "--name", pattern});
                fWindow = QString::fromStdString(search.Out).split('\n', Qt::SkipEmptyParts).value(0);
                return !fWindow.isEmpty() || !fDomiplan->Running();
            },
            kStartTimeout);
        ASSERT_FALSE(fWindow.isEmpty()) << "no window showing the plan named on the command line appeared";
        const auto geometry = WindowGeometry(fDisplay, fWindow);
        ASSERT_TRUE(geometry);
        fHeight = geometry->Height;
        ASSERT_GE(geometry->Width, 600);
        ASSERT_GE(fHeight, 400);
        fLayoutsSeen = 0;
        ASSERT_NO_FATAL_FAILURE(WaitForLayout(-1));
    }

    // Waits for a report of the layout made after the last one seen, with the palette group open
    // (any for -1).
    void WaitForLayout(int open)
    {
        std::vector<TLayout> reports;
        const bool reported = WaitUntil(
            [&] {
                reports = LayoutReports(fDomiplan->Err());
                return reports.size() > fLayoutsSeen && (open < 0 || reports.back().Open == open);
            },
            kStepTimeout);
        ASSERT_TRUE(reported) << "the window did not report its layout";
        fLayoutsSeen = reports.size();
        fLayout = reports.back();
        ASSERT_TRUE(fLayout.Places.count("canvas")) << "the layout report has no canvas";
    }

    TPoint Place(const std::string& name) const
    {
        const auto it = fLayout.Places.find(name);
        EXPECT_NE(it, fLayout.Places.end()) << name << " is not in the layout report";
        return it == fLayout.Places.end() ? TPoint{-1, -1} : it->second;
    }
    TPoint Tool(int category, int item) const
    {
        return Place("tool " + std::to_string(category) + "-" + std::to_string(item));
    }
    // The window point over the plan point at zoom 100.
    TPoint OnCanvas(TPoint plan) const { return Place("canvas") + plan; }

    // Opens a palette group by its header, unless it is open already.
    void OpenGroup(int category)
    {
        if (fLayout.Open == category)
            return;
        ASSERT_NO_FATAL_FAILURE(Click(Place("group " + std::to_string(category))));
        ASSERT_NO_FATAL_FAILURE(WaitForLayout(category));
    }

    std::string Title(bool modified) const
    {
        return fPlan.string() + (modified ? "*" : "") + " - " + std::string(kAppTitle);
    }

    bool WaitForTitle(const std::string& title)
    {
        return WaitUntil([&] { return WindowName(fDisplay, fWindow) == title; }, kStepTimeout);
    }

    // Runs xdotool commands; the pointer positions are in the main window's coordinates.
    void Xdo(const QStringList& args)
    {
        const TRun run = Xdotool(fDisplay, args);
        ASSERT_EQ(run.ExitCode, 0) << "xdotool " << args.join(' ').toStdString() << ": " << run.Err;
    }

    QStringList MoveTo(TPoint p) const
    {
        return {"mousemove", "--window", fWindow, QString::number(p.X), QString::number(p.Y), "sleep", "0.1"};
    }

    void Click(TPoint p) { Xdo(MoveTo(p) + QStringList{"click", "1", "sleep", "0.1"}); }

    // Presses at one point, moves in steps to the other and releases there.
    void Drag(TPoint from, TPoint to)
    {
        QStringList args = MoveTo(from) + QStringList{"mousedown", "1", "sleep", "0.1"};
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i)
            args += MoveTo({from.X + (to.X - from.X) * i / kSteps, from.Y + (to.Y - from.Y) * i / kSteps});
        args += QStringList{"mouseup", "1", "sleep", "0.1"};
        Xdo(args);
    }

    // Keys go to the window with the input focus; without a window manager nobody gives it, so the
    // test does.
    void Keys(const QString& window, const QString& keys)
    {
        Xdo({"windowfocus", "--sync", window, "key", keys});
    }

    // Palette clicks report themselves on the debug channel as "<category>-<item>".
    void ClickPalette(TPoint p, int category, int item)
    {
        const std::string line = "Domiplan: " + std::to_string(category) + "-" + std::to_string(item);
        ASSERT_NO_FATAL_FAILURE(Click(p));
        ASSERT_TRUE(fDomiplan->WaitForErrLine(line, kStepTimeout))
            << "the palette item " << category << "-" << item << " was not hit at (" << p.X << ", " << p.Y
            << ")";
    }

    void DrawWall(TPoint from, TPoint to)
    {
        ASSERT_NO_FATAL_FAILURE(ClickPalette(Tool(0, kWallTool), 0, kWallTool));
        ASSERT_NO_FATAL_FAILURE(Drag(from, to));
        ASSERT_TRUE(WaitForTitle(Title(true)))
            << "drawing a wall did not mark the plan changed; title " << WindowName(fDisplay, fWindow);
    }

    // The question box: a window of its own titled with the program's name alone.
    QString QuestionBox(std::chrono::milliseconds wait)
    {
        const QString pattern = "^" + QString::fromUtf8(kAppTitle) + "$";
        QString box;
        WaitUntil(
            [&] {
                const TRun run = Xdotool(fDisplay, {"search", "--onlyvisible", "--name", pattern});
                box = QString::fromStdString(run.Out).split('\n', Qt::SkipEmptyParts).value(0);
                return !box.isEmpty();
            },
            wait);
        return box;
    }

    QTemporaryDir fTemp;
    fs::path fRoot;
    std::unique_ptr<TXvfb> fXvfb;
    QString fDisplay;
    fs::path fPlan;
    std::string fOriginalBytes;
    QJsonArray fOriginal;
    std::unique_ptr<TChild> fDomiplan;
    QString fWindow;
    int fHeight = 0;
    TLayout fLayout;
    size_t fLayoutsSeen = 0;
};

TEST_F(Desktop, DrawsAWallNamesARoomSavesAndQuitsWithoutAQuestion)
{
    const TPoint wallFrom{300, 300}, wallTo{500, 300};
    ASSERT_NO_FATAL_FAILURE(DrawWall(wallFrom, wallTo));

    ASSERT_NO_FATAL_FAILURE(OpenGroup(kTextCategory));
    ASSERT_NO_FATAL_FAILURE(ClickPalette(Tool(kTextCategory, kBedroom), kTextCategory, kBedroom));
    const TPoint roomAt{600, 200};
    ASSERT_NO_FATAL_FAILURE(Click(roomAt));

    // The plan has a name: Ctrl+S saves without asking, and the title loses its mark.
    ASSERT_NO_FATAL_FAILURE(Keys(fWindow, "ctrl+s"));
    ASSERT_TRUE(WaitForTitle(Title(false))) << "Ctrl+S did not save; title " << WindowName(fDisplay, fWindow);

    ASSERT_NO_FATAL_FAILURE(Keys(fWindow, "ctrl+q"));
    if (!fDomiplan->WaitForExit(kStepTimeout)) {
        const QString box = QuestionBox(1s);
        FAIL() << (box.isEmpty() ? "Ctrl+Q did not close the window"
                                 : "closing a saved plan asked a question");
    }
    EXPECT_EQ(fDomiplan->ExitCode(), 0)
        << "Domiplan did not end cleanly (a sanitizer's report is shown below)";

    std::string error;
    const QJsonArray saved = DumpObjects(fPlan, error);
    ASSERT_FALSE(saved.isEmpty()) << error;
    EXPECT_EQ(saved.size(), fOriginal.size() + 2);
    std::map<int, QJsonObject> byId;
    for (const QJsonValue& o : saved)
        byId[o.toObject().value("id").toInt()] = o.toObject();
    for (const QJsonValue& o : fOriginal) {
        const int id = o.toObject().value("id").toInt();
        ASSERT_TRUE(byId.count(id)) << "object " << id << " was lost";
        EXPECT_EQ(byId[id], o.toObject()) << "object " << id << " changed";
    }

    std::vector<QJsonObject> walls, texts;
    for (const QJsonValue& v : saved) {
        const QString cls = v.toObject().value("class").toString();
        if (cls == "TWallLine")
            walls.push_back(v.toObject());
        else if (cls == "TFPTextBoxNode")
            texts.push_back(v.toObject());
    }
    ASSERT_EQ(walls.size(), 1u);
    const QJsonArray points = walls[0].value("points").toArray();
    ASSERT_EQ(points.size(), 2) << "a straight wall has two points";
    const auto near = [](const QJsonValue& value, int expected) {
        return std::abs(Number(value) - expected) <= kPlaceTolerance;
    };
    const TPoint canvas = Place("canvas");
    EXPECT_TRUE(near(points[0].toArray()[0], wallFrom.X - canvas.X) &&
                near(points[0].toArray()[1], wallFrom.Y - canvas.Y) &&
                near(points[1].toArray()[0], wallTo.X - canvas.X) &&
                near(points[1].toArray()[1], wallTo.Y - canvas.Y))
        << "the wall does not run where the pointer dragged it: "
        << QJsonDocument(points).toJson(QJsonDocument::Compact).toStdString();

    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].value("text").toString(), QStringLiteral("卧"));
    EXPECT_TRUE(texts[0].value("visible").toBool()) << "the room name was not placed";
    EXPECT_TRUE(near(texts[0].value("left"), roomAt.X - canvas.X) &&
                near(texts[0].value("top"), roomAt.Y - canvas.Y))
        << "the room name is not where the canvas was pressed: left " << Number(texts[0].value("left"))
        << ", top " << Number(texts[0].value("top"));
}

TEST_F(Desktop, QuittingAChangedPlanAsksAndKeepsThePlanUnlessSaved)
{
    ASSERT_NO_FATAL_FAILURE(DrawWall({300, 300}, {500, 360}));

    // Cancel keeps the window and the plan as they are.
    ASSERT_NO_FATAL_FAILURE(Keys(fWindow, "ctrl+q"));
    QString box = QuestionBox(kStepTimeout);
    ASSERT_FALSE(box.isEmpty()) << "Ctrl+Q on a changed plan asked nothing";
    ASSERT_NO_FATAL_FAILURE(Keys(box, "Escape"));
    EXPECT_TRUE(WaitUntil([&] { return QuestionBox(0ms).isEmpty(); }, kStepTimeout));
    EXPECT_TRUE(fDomiplan->Running()) << "Cancel closed the window";
    EXPECT_EQ(WindowName(fDisplay, fWindow), Title(true));

    // No closes without saving.
    ASSERT_NO_FATAL_FAILURE(Keys(fWindow, "ctrl+q"));
    box = QuestionBox(kStepTimeout);
    ASSERT_FALSE(box.isEmpty()) << "the second Ctrl+Q asked nothing";
    ASSERT_NO_FATAL_FAILURE(Keys(box, "n"));
    ASSERT_TRUE(fDomiplan->WaitForExit(kStepTimeout)) << "No did not close the window";
    EXPECT_EQ(fDomiplan->ExitCode(), 0)
        << "Domiplan did not end cleanly (a sanitizer's report is shown below)";
    EXPECT_EQ(Slurp(fPlan), fOriginalBytes) << "the plan was written though the user said No";
}

TEST_F(Desktop, AKilledDesignerLosesAtMostItsLastSecondsOfWork)
{
    ASSERT_NO_FATAL_FAILURE(DrawWall({300, 300}, {500, 300}));
    // The copy follows within the interval (one second here, thirty by default).
    const QDir recovery(Q(fRoot / "home" / ".local/share" / "Domiplan" / "Domiplan" / "recovery"));
    ASSERT_TRUE(
        WaitUntil([&] { return !recovery.entryList({"*.ini"}, QDir::Files).isEmpty(); }, kStepTimeout))
        << "no recovery copy was written";
    ::kill(static_cast<pid_t>(fDomiplan->Pid()), SIGKILL);
    ASSERT_TRUE(fDomiplan->WaitForExit(kStepTimeout));

    // The next start offers the copy; 恢复 is the default button.
    ASSERT_NO_FATAL_FAILURE(StartDesigner());
    const QString box = QuestionBox(kStepTimeout);
    ASSERT_FALSE(box.isEmpty()) << "the recovery copy was not offered";
    ASSERT_NO_FATAL_FAILURE(Keys(box, "Return"));
    ASSERT_TRUE(WaitForTitle(Title(true)))
        << "the restored plan is not the changed plan under its name; title "
        << WindowName(fDisplay, fWindow);
    // Saved where the user had it, and gone from the recovery folder.
    ASSERT_NO_FATAL_FAILURE(Keys(fWindow, "ctrl+s"));
    ASSERT_TRUE(WaitForTitle(Title(false)));
    ASSERT_NO_FATAL_FAILURE(Keys(fWindow, "ctrl+q"));
    ASSERT_TRUE(fDomiplan->WaitForExit(kStepTimeout));
    EXPECT_EQ(fDomiplan->ExitCode(), 0);
    EXPECT_TRUE(recovery.entryList({"*.fpd"}, QDir::Files).isEmpty());

    std::string error;
    const QJsonArray saved = DumpObjects(fPlan, error);
    ASSERT_FALSE(saved.isEmpty()) << error;
    int walls = 0;
    for (const QJsonValue& v : saved)
        walls += v.toObject().value("class").toString() == "TWallLine";
    EXPECT_EQ(saved.size(), fOriginal.size() + 1);
    EXPECT_EQ(walls, 1) << "the wall drawn before the kill was lost";
}

TEST_F(Desktop, DrawsAFiveByFourMetreRoomByTypedLengths)
{
    ASSERT_NO_FATAL_FAILURE(ClickPalette(Tool(0, kWallTool), 0, kWallTool));
    // One wall drawn round the room: each side's direction by the pointer, its length typed. The
    // press lands on the grid at plan (168, 136); each side is drawn straight from the corner before
    // it, so its direction is exact.
    const TPoint start = OnCanvas({168, 136});
    QStringList args = QStringList{"windowfocus", "--sync", fWindow} + MoveTo(start) +
                       QStringList{"mousedown", "1", "sleep", "0.2"};
    args += MoveTo(start + TPoint{43, 0}) + MoveTo(start + TPoint{83, 0}) +
            QStringList{"key", "5", "Return", "sleep", "0.2"};
    args += MoveTo(start + TPoint{250, 62}) + MoveTo(start + TPoint{250, 102}) +
            QStringList{"key", "4", "Return", "sleep", "0.2"};
    args += MoveTo(start + TPoint{183, 200}) + MoveTo(start + TPoint{103, 200}) +
            QStringList{"key", "5", "Return", "sleep", "0.2"};
    args += MoveTo(start + TPoint{0, 102}) + MoveTo(start) + QStringList{"mouseup", "1", "sleep", "0.2"};
    ASSERT_NO_FATAL_FAILURE(Xdo(args));
    ASSERT_TRUE(WaitForTitle(Title(true)));
    ASSERT_NO_FATAL_FAILURE(Keys(fWindow, "ctrl+s"));
    ASSERT_TRUE(WaitForTitle(Title(false)));
    ASSERT_NO_FATAL_FAILURE(Keys(fWindow, "ctrl+q"));
    ASSERT_TRUE(fDomiplan->WaitForExit(kStepTimeout));

    std::string error;
    const QJsonArray saved = DumpObjects(fPlan, error);
    ASSERT_FALSE(saved.isEmpty()) << error;
    QJsonArray points;
    for (const QJsonValue& v : saved)
        if (v.toObject().value("class").toString() == "TWallLine")
            points = v.toObject().value("points").toArray();
    ASSERT_EQ(points.size(), 5) << QJsonDocument(points).toJson(QJsonDocument::Compact).toStdString();
    auto at = [&](int i) { return TPoint{Number(points[i].toArray()[0]), Number(points[i].toArray()[1])}; };
    // 5 m is 250 units and 4 m 200, exactly; the room closes where it began.
    EXPECT_EQ(at(1).X - at(0).X, 250);
    EXPECT_EQ(at(1).Y, at(0).Y);
    EXPECT_EQ(at(2).X, at(1).X);
    EXPECT_EQ(at(2).Y - at(1).Y, 200);
    EXPECT_EQ(at(2).X - at(3).X, 250);
    EXPECT_EQ(at(3).Y, at(2).Y);
    EXPECT_EQ(at(4).X, at(0).X);
    EXPECT_EQ(at(4).Y, at(0).Y);
}

} // namespace
