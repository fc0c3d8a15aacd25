// SPDX-License-Identifier: Apache-2.0
// The update window and the program flow, driven under the offscreen platform against a real HTTP
// server on 127.0.0.1; and the Novelta program itself for the cases that show no window.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "fixture.h"
#include "updater/noveltaform.h"

namespace {

using ::testing::HasSubstr;

struct TBoxSeen
{
    bool seen = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the next modal message box with button, recording what it said.
std::shared_ptr<TBoxSeen> AnswerNextBox(QMessageBox::StandardButton button)
{
    auto seen = std::make_shared<TBoxSeen>();
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen->seen = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        timer->deleteLater();
        timer->stop();
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    });
    timer->start();
    return seen;
}

bool IsRed(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

// An engine past its check, and its window with the download under way.
struct TWindow
{
    explicit TWindow(TUpdateSite& site) : updater(site.Setup())
    {
        updater.Init(site.ConfigPath());
        updater.SetTimeout(2000);
        checked = updater.CheckUpdate();
        form = std::make_unique<TNoveltaForm>(updater);
        form->show();
    }
    bool DownloadOver()
    {
        return WaitFor([this] { return !form->tmr1()->isActive() && form->btn2()->isEnabled(); });
    }
    TUpdater updater;
    bool checked = false;
    std::unique_ptr<TNoveltaForm> form;
};

TEST(NoveltaForm, DownloadsShowsProgressAndInstallsOnStart)
{
    TUpdateSite site;
    TWindow w(site);
    ASSERT_TRUE(w.checked);
    TNoveltaForm& form = *w.form;
    EXPECT_EQ(form.windowTitle(), "自动升级");
    EXPECT_EQ(form.size(), QSize(359, 93));
    EXPECT_EQ(form.lbl1()->text(), "");
    EXPECT_EQ(form.pb1()->value(), 0);
    EXPECT_FALSE(form.btn1()->isEnabled());
    EXPECT_FALSE(form.btn2()->isEnabled());
    EXPECT_EQ(form.btn1()->text(), "开始升级&I");
    EXPECT_EQ(form.btn2()->text(), "取消&C");
    EXPECT_TRUE(form.tmr1()->isActive());
    EXPECT_EQ(form.tmr1()->interval(), 500);
    EXPECT_TRUE(form.tmr2()->isActive());
    EXPECT_EQ(form.tmr2()->interval(), 10000);

    // The label and the bar as the transfer goes.
    QStringList labels;
    QList<int> values;
    QObject::connect(form.pb1(), &QProgressBar::valueChanged, &form, [&](int value) {
        labels << form.lbl1()->text();
        if (values.isEmpty() || values.back() != value)
            values << value;
    });
    ASSERT_TRUE(w.DownloadOver());
    EXPECT_TRUE(labels.contains("下载新版本程序..."));
    EXPECT_GE(values.size(), 3) << "a few steps, not one jump";
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(form.TrayIcon()->toolTip(), "100.00%");
    EXPECT_EQ(form.lbl1()->text(), "下载完成，请点击开始升级");
    EXPECT_EQ(form.pb1()->value(), form.pb1()->maximum());
    EXPECT_TRUE(form.btn1()->isEnabled());
    EXPECT_TRUE(form.btn2()->isEnabled());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(site.InstallerRuns().isEmpty()) << "nothing runs before the start button";

    QTest::mouseClick(form.btn1(), Qt::LeftButton);
    EXPECT_EQ(site.InstallerRuns(), QStringList{"/S"});
    EXPECT_EQ(form.lbl1()->text(), "升级程序成功！");
    EXPECT_EQ(form.pb1()->value(), 99);
    EXPECT_FALSE(form.btn1()->isEnabled());
    EXPECT_TRUE(form.btn2()->isEnabled());
    EXPECT_EQ(form.btn2()->text(), "确定&O");

    QTest::mouseClick(form.btn2(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST(NoveltaForm, TrayHintIsThePercentageWithTwoDecimals)
{
    TUpdateSite site;
    TUpdater updater(site.Setup());
    updater.Init(site.ConfigPath());
    TNoveltaForm form(updater);
    form.tmr1()->stop();
    const qint64 gib = qint64(1) << 30;
    const struct
    {
        qint64 max, count;
        const char* hint;
    } cases[] = {
        {1000, 452, "45.20%"},
        {1000, 0, "0.00%"},
        {1000, 1000, "100.00%"},
        {3, 1, "33.33%"},
        {5 * gib, 5 * gib / 4, "25.00%"}, // past what the bar's int holds
        {0, 2048, "2.00 KB"},             // no announced length: the bytes so far
    };
    for (const auto& c : cases) {
        form.IdHTTPWorkBegin(c.max);
        EXPECT_EQ(form.lbl1()->text(), "下载新版本程序...");
        EXPECT_EQ(form.pb1()->value(), 0);
        form.IdHTTPWork(c.count);
        EXPECT_EQ(form.TrayIcon()->toolTip(), c.hint) << c.max << " " << c.count;
    }
}

TEST(NoveltaForm, ARunningDesignerStopsTheInstallWithANotice)
{
    TUpdateSite site;
    TWindow w(site);
    ASSERT_TRUE(w.DownloadOver());
    QProcess designer;
    designer.start(site.DesignerFolder() + site.designerName, {"60"});
    ASSERT_TRUE(designer.waitForStarted());

    const auto box = AnswerNextBox(QMessageBox::Ok);
    QTest::mouseClick(w.form->btn1(), Qt::LeftButton);
    designer.kill();
    designer.waitForFinished();
    ASSERT_TRUE(box->seen);
    EXPECT_EQ(box->title, "提示");
    EXPECT_EQ(box->text, "Domiplan已运行，请关闭后执行安装更新！");
    EXPECT_EQ(box->icon, QMessageBox::Information);
    EXPECT_TRUE(site.InstallerRuns().isEmpty());
    EXPECT_EQ(w.form->lbl1()->text(), "下载完成，请点击开始升级");
    EXPECT_TRUE(w.form->btn1()->isEnabled());
    EXPECT_EQ(w.form->btn2()->text(), "取消&C");

    // With the designer closed the same button installs.
    QTest::mouseClick(w.form->btn1(), Qt::LeftButton);
    EXPECT_EQ(site.InstallerRuns(), QStringList{"/S"});
}

TEST(NoveltaForm, FailuresShowInRedAndLeaveNothingToStart)
{
    const struct
    {
        const char* name;
        std::function<void(TUpdateSite&)> arrange;
        const char* label;
    } cases[] = {
        {"404",
         [](TUpdateSite& s) {
             s.server.Set("/setup.sh", {404, "gone"});
         },
         "无法下载安装程序!"},
        {"refused",
         [](TUpdateSite& s) {
             s.WriteConfig({{"SetupFileUrl",
                             QString("http://127.0.0.1:%1/setup.sh").arg(TTestHttpServer::ClosedPort())}});
         },
         "无法下载安装程序!"},
        {"server never answers",
         [](TUpdateSite& s) {
             s.server.Set("/setup.sh", {200, {}, TRoute::TMode::Silent});
         },
         "无法下载安装程序!"},
        {"bad signature",
         [](TUpdateSite& s) {
             s.PublishVersion("1.0.0.10", {}, {{"Signature", QString(88, 'A')}});
         },
         "安装程序校验失败!"},
        {"a byte now and then",
         [](TUpdateSite& s) {
             s.server.Set("/setup.sh", {200, "#!/bin/sh\nexit 0\n# padding\n", TRoute::TMode::Drip});
             s.WriteConfig({{"DownloadTimeLimit", "1"}});
         },
         "无法下载安装程序!"},
        {"far too large",
         [](TUpdateSite& s) {
             s.server.Set("/setup.sh", {200, {}, TRoute::TMode::Generated, qint64(1000) << 20, false});
             s.WriteConfig({{"MaxSetupSizeMB", "1"}});
         },
         "无法下载安装程序!"},
    };
    for (const auto& c : cases) {
        TUpdateSite site;
        c.arrange(site);
        TWindow w(site);
        ASSERT_TRUE(w.checked) << c.name;
        ASSERT_TRUE(WaitFor([&] { return !w.form->lbl1()->text().isEmpty() && IsRed(w.form->lbl1()); }))
            << c.name;
        EXPECT_EQ(w.form->lbl1()->text(), c.label) << c.name;
        EXPECT_FALSE(w.form->btn1()->isEnabled()) << c.name;
        EXPECT_TRUE(w.form->btn2()->isEnabled()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(site.Setup() + "setup.sh")) << c.name;
        EXPECT_TRUE(site.InstallerRuns().isEmpty());
    }
}

TEST(NoveltaForm, AnInstallerThatFailsIsShownAsAFailureNotASuccess)
{
    const struct
    {
        const char* name;
        QByteArray installer;
    } cases[] = {
        {"ends with status 2", "#!/bin/sh\nexit 2\n"},
        {"cannot start", "#!/no/such/interpreter\n"},
    };
    for (const auto& c : cases) {
        TUpdateSite site;
        site.SetInstaller(c.installer);
        TWindow w(site);
        ASSERT_TRUE(w.DownloadOver()) << c.name;
        ASSERT_TRUE(w.form->btn1()->isEnabled()) << c.name;
        QTest::mouseClick(w.form->btn1(), Qt::LeftButton);
        EXPECT_EQ(w.form->lbl1()->text(), "安装程序运行失败!") << c.name;
        EXPECT_TRUE(IsRed(w.form->lbl1())) << c.name;
        EXPECT_NE(w.form->pb1()->value(), 99) << c.name;
        EXPECT_FALSE(w.form->btn1()->isEnabled()) << c.name;
        EXPECT_TRUE(w.form->btn2()->isEnabled()) << c.name;
    }
}

TEST(NoveltaForm, WindowPlaceKeepsTheWindowWholeInTheAvailableArea)
{
    const QPoint wanted(731, 250);
    const QSize window(359, 93);
    const struct
    {
        const char* name;
        QRect available;
        QSize size;
        QPoint place;
    } cases[] = {
        {"full HD", {0, 0, 1920, 1040}, window, wanted},
        {"just fits", {0, 0, 731 + 359, 250 + 93}, window, wanted},
        {"one pixel short each way", {0, 0, 731 + 358, 250 + 92}, window, {730, 249}},
        {"1024 x 700", {0, 0, 1024, 700}, window, {1024 - 359, 250}},
        {"800 x 600", {0, 0, 800, 600}, window, {800 - 359, 250}},
        {"panel on the left and top", {64, 32, 1024 - 64, 700 - 32}, window, {1024 - 359, 250}},
        {"panel on the right", {0, 0, 1000, 700}, window, {1000 - 359, 250}},
        {"screen left of the primary", {-1280, 0, 1280, 1024}, window, {-359, 250}},
        {"screen above and right", {2000, -900, 1600, 900}, window, {2000, -93}},
        {"area smaller than the window", {10, 20, 300, 80}, window, {10, 20}},
        {"a taller frame", {0, 0, 1024, 300}, {359, 123}, {1024 - 359, 300 - 123}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPlace(c.size, c.available, wanted), c.place) << c.name;
}

TEST(NoveltaForm, OpensWholeOnTheScreen)
{
    TUpdateSite site;
    TUpdater updater(site.Setup());
    updater.Init(site.ConfigPath());
    TNoveltaForm form(updater);
    form.tmr1()->stop();
    form.show();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(form.frameGeometry()))
        << available.width() << "x" << available.height() << " holds no window at " << form.x() << ","
        << form.y();
    if (available.contains(QRect(QPoint(731, 250), form.frameGeometry().size()))) {
        EXPECT_EQ(form.pos(), QPoint(731, 250));
    }
}

TEST(NoveltaProgram, AskingFirstAndAnsweringNoDownloadsNothing)
{
    TUpdateSite site;
    site.WriteConfig({{"PromptBeforeDownload", "1"}});
    const auto box = AnswerNextBox(QMessageBox::No);
    EXPECT_EQ(RunNovelta({site.ConfigPath()}, site.Setup()), 0);
    ASSERT_TRUE(box->seen);
    EXPECT_EQ(box->title, "Casalux自动升级");
    EXPECT_EQ(box->icon, QMessageBox::Question);
    EXPECT_EQ(box->text, "当前版本是: 1.0.0.9\r\n最新版本是: 1.0.0.10\r\n\r\n功能更新:\r\nFaster drawing\r\n"
                         "New door symbols\r\n\r\n是否升级到最新版本？");
    EXPECT_EQ(site.server.Requests(), QStringList{"/version.ini"});
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return w->isVisible(); }));
}

// Runs the real program, copied into the setup folder as the designer does it. The test's server
// answers from this thread, so the wait keeps events flowing.
struct TNoveltaRun
{
    bool finished = false;
    int exitCode = -1;
    QString stderrText;
};

TNoveltaRun RunNoveltaProgram(TUpdateSite& site)
{
    const QString exe = site.Setup() + "Novelta";
    QFile::copy(NOVELTA_PATH, exe);
    QProcess p;
    p.start(exe, {site.ConfigPath()});
    TNoveltaRun run;
    run.finished = p.waitForStarted() && WaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000);
    if (!run.finished) {
        p.kill();
        p.waitForFinished();
    }
    run.exitCode = p.exitCode();
    run.stderrText = QString::fromUtf8(p.readAllStandardError());
    return run;
}

TEST(NoveltaProgram, EndsAtOnceWhenThereIsNothingToDo)
{
    const struct
    {
        const char* name;
        std::function<void(TUpdateSite&)> arrange;
        const char* line;
    } cases[] = {
        {"same version", [](TUpdateSite& s) { s.PublishVersion("1.0.0.9"); }, nullptr},
        {"older version", [](TUpdateSite& s) { s.PublishVersion("1.0.0.8"); }, nullptr},
        {"no version file",
         [](TUpdateSite& s) {
             s.server.Set("/version.ini", {404, "gone"});
         },
         "Novelta: Error: Downlad version file failed!"},
    };
    for (const auto& c : cases) {
        TUpdateSite site;
        c.arrange(site);
        const TNoveltaRun run = RunNoveltaProgram(site);
        ASSERT_TRUE(run.finished) << c.name << ": still running, a window must have opened";
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.stderrText.toStdString();
        EXPECT_THAT(run.stderrText.toStdString(),
                    HasSubstr("Novelta: ConfigFile: " + site.ConfigPath().toStdString()));
        if (c.line) {
            EXPECT_THAT(run.stderrText.toStdString(), HasSubstr(c.line));
        }
        EXPECT_FALSE(site.server.Requests().contains("/setup.sh"));
    }
}

} // namespace
