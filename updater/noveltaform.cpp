// SPDX-License-Identifier: Apache-2.0
#include "updater/noveltaform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <climits>

#include "platform/debug.h"

namespace {

// The window's and tray's icon: a green disc with a white downward arrow, drawn here so the
// program needs no picture files.
QIcon NoveltaIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x8b, 0x57));
    p.drawEllipse(1, 1, 30, 30);
    // A shaft from x 13 to 19 down to y 16, then a head spanning x 8 to 24 with its tip at (16,
    // 25), centred on the disc.
    QPainterPath arrow;
    arrow.moveTo(13, 7);
    arrow.lineTo(19, 7);
    arrow.lineTo(19, 16);
    arrow.lineTo(24, 16);
    arrow.lineTo(16, 25);
    arrow.lineTo(8, 16);
    arrow.lineTo(13, 16);
    arrow.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    p.end();
    return QIcon(pixmap);
}

// The window's place on the screen the designer's users know.
constexpr QPoint kWindowPlace{731, 250};

} // namespace

QPoint WindowPlace(const QSize& frameSize, const QRect& available, const QPoint& wanted)
{
    // The right and bottom edges first, then the left and top: when the window does not fit, its
    // title bar and left side stay reachable.
    auto fit = [](int want, int extent, int low, int span) {
        // The far edge is clamped first, then the near edge wins: with low 0, span 1024 and extent
        // 400, want 731 gives min(731, 624) = 624; with extent 1200 it gives max(0, -176) = 0.
        return std::max(low, std::min(want, low + span - extent));
    };
    return {fit(wanted.x(), frameSize.width(), available.left(), available.width()),
            fit(wanted.y(), frameSize.height(), available.top(), available.height())};
}

TNoveltaForm::TNoveltaForm(TUpdater& updater, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      fUpdater(updater)
{
    setWindowTitle(tr("自动升级"));
    setWindowIcon(NoveltaIcon());
    setFixedSize(359, 93);
    // Comes after setFixedSize so the fit uses the final size.
    PlaceOnScreen();

    fLabel = new QLabel(this);
    fLabel->setGeometry(16, 8, 313, 13);
    fProgress = new QProgressBar(this);
    fProgress->setGeometry(8, 32, 321, 17);
    fProgress->setTextVisible(false);
    fStart = new QPushButton(tr("开始升级&I"), this);
    fStart->setGeometry(168, 56, 75, 25);
    fCancel = new QPushButton(tr("取消&C"), this);
    fCancel->setGeometry(256, 56, 75, 25);
    connect(fStart, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(fCancel, &QPushButton::clicked, this, [this] { btn2Click(); });

    fDownloadTimer = new QTimer(this);
    fDownloadTimer->setInterval(500);
    fIdleTimer = new QTimer(this);
    fIdleTimer->setInterval(10000);
    connect(fIdleTimer, &QTimer::timeout, this, [this] { fIdleTimer->stop(); });

    fTrayIcon = new QSystemTrayIcon(NoveltaIcon(), this);
    // Only a double click brings the window back; other activations are ignored.
    connect(fTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            TrayIconDblClick();
    });
    connect(fTrayIcon, &QSystemTrayIcon::messageClicked, this, [this] { TrayIconBalloonHintClick(); });
    fUpdater.SetOnStatusChanged([this](TUpdater* sender, TUpdateStatus status, const QString& msg, void* p) {
        updaterOnStatusChanged(sender, status, msg, p);
    });
    // Where the desktop has no tray the window works alone; the hint is still kept.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        fTrayIcon->show();

    FormCreate();
}

TNoveltaForm::~TNoveltaForm()
{
    // The engine outlives the window: it must not call back into it.
    fUpdater.SetOnStatusChanged({});
    // The engine may have no client, so its hooks are cleared only when there is one.
    if (auto* client = fUpdater.HttpClient()) {
        client->OnWorkBegin = {};
        client->OnWork = {};
        client->OnWorkEnd = {};
    }
}

void TNoveltaForm::FormCreate()
{
    // Both buttons stay off until the download ends or fails. The download waits for the first 500
    // ms tick, so the window is shown and the event loop running before the blocking transfer
    // begins.
    fStart->setEnabled(false);
    fCancel->setEnabled(false);
    fProgress->setRange(0, 100);
    fProgress->setValue(0);
    connect(fDownloadTimer, &QTimer::timeout, this, [this] { StartDownload(); });
    fDownloadTimer->start();
    fIdleTimer->start();
}

void TNoveltaForm::StartDownload()
{
    // Stopped first: the transfer keeps events flowing, so another tick would try to start it
    // again while it runs.
    fDownloadTimer->stop();
    // The hooks are set just before the transfer so its progress reaches this window; the
    // destructor removes them.
    if (auto* client = fUpdater.HttpClient()) {
        client->OnWorkBegin = [this](qint64 max) { IdHTTPWorkBegin(max); };
        client->OnWork = [this](qint64 count) { IdHTTPWork(count); };
        client->OnWorkEnd = [this] { IdHTTPWorkEnd(); };
    }
    fUpdater.StartDownload();
}

void TNoveltaForm::IdHTTPWorkBegin(qint64 workCountMax)
{
    fLabel->setText(tr("下载新版本程序..."));
    fProgressUnit = 1;
    // The unit grows by 1024 until the length fits an int: 5368709120 bytes needs 1024, giving a
    // range of 5242880.
    while (workCountMax / fProgressUnit > INT_MAX)
        fProgressUnit *= 1024;
    // No announced length: the bar shows that something is moving, the hint the bytes so far.
    fProgress->setRange(0, static_cast<int>(workCountMax / fProgressUnit));
    fProgress->setValue(0);
}

void TNoveltaForm::IdHTTPWork(qint64 workCount)
{
    const qint64 max = fProgress->maximum();
    if (max > 0) {
        // Clamped because the body may run past its announced length. A value of 2621440 of
        // 5242880 shows 50.00% in the tray hint; with no length, 1536 bytes show 1.50 KB.
        fProgress->setValue(static_cast<int>(std::min(workCount / fProgressUnit, max)));
        fTrayIcon->setToolTip(QString::number(double(fProgress->value()) / double(max) * 100.0, 'f', 2) +
                              "%");
    } else {
        fTrayIcon->setToolTip(QString::number(double(workCount) / 1024.0, 'f', 2) + " KB");
    }
}

void TNoveltaForm::IdHTTPWorkEnd()
{
    fLabel->setText(tr("下载完成，请点击开始升级"));
    // A range of 0 to 0 is the busy indicator; making it 0 to 1 lets the bar show full.
    if (fProgress->maximum() == 0)
        fProgress->setRange(0, 1);
    fProgress->setValue(fProgress->maximum());
    fStart->setEnabled(true);
    fCancel->setEnabled(true);
    // Brought forward even when minimised, since the user must now press the start button.
    ShowAndRaise();
}

void TNoveltaForm::updaterOnStatusChanged(TUpdater*, TUpdateStatus status, const QString& msg, void*)
{
    // Only failures change the window; other statuses leave it as it is.
    if (status != TUpdateStatus::usFailed)
        return;
    // The label gets its own palette, so only it turns red, and it stays red for any later text.
    QPalette palette = fLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    fLabel->setPalette(palette);
    // The engine's messages are its constants, translated here (TUpdater::kDownloadFailed...).
    fLabel->setText(QCoreApplication::translate("TUpdater", msg.toUtf8().constData()));
    // Nothing to install now; the user can still leave through the cancel button.
    fStart->setEnabled(false);
    fCancel->setEnabled(true);
}

void TNoveltaForm::btn1Click()
{
    const QString designer = fUpdater.FileVersionToCheck();
    // When no file is named the check is skipped. While the designer runs, installing is refused
    // and the buttons stay enabled, so the user can try again.
    if (!designer.isEmpty() && IsProcessRunning(designer.toStdString())) {
        QMessageBox::information(this, tr("提示"),
                                 tr("%1已运行，请关闭后执行安装更新！").arg(fUpdater.AppName()),
                                 QMessageBox::Ok);
        return;
    }
    fStart->setEnabled(false);
    fCancel->setEnabled(false);
    fProgress->setRange(0, 100);
    fProgress->setValue(50);
    fLabel->setText(tr("正在升级程序..."));
    // Set only while StartUpgrade runs; closeEvent refuses to close the window during that time.
    fInstalling = true;
    const bool installed = fUpdater.StartUpgrade();
    fInstalling = false;
    // A failure has been shown already, in red, by updaterOnStatusChanged.
    if (!installed)
        return;
    fProgress->setValue(99);
    fLabel->setText(tr("升级程序成功！"));
    // On success the cancel button becomes the way out, relabelled as a confirmation.
    fCancel->setText(tr("确定&O"));
    fCancel->setEnabled(true);
}

void TNoveltaForm::btn2Click()
{
    close();
}

void TNoveltaForm::TrayIconDblClick()
{
    ShowAndRaise();
}

void TNoveltaForm::TrayIconBalloonHintClick()
{
    ShowAndRaise();
}

void TNoveltaForm::ShowAndRaise()
{
    // A minimised window needs showNormal; show alone would leave it minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TNoveltaForm::PlaceOnScreen()
{
    // The screen holding the wanted point comes first, then the primary one; with no screen at all
    // the point is used unfitted.
    QScreen* screen = QGuiApplication::screenAt(kWindowPlace);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        move(kWindowPlace);
        return;
    }
    // Before the window is first shown its frame is unknown and taken as its size.
    const QSize frame = frameGeometry().size().expandedTo(size());
    move(WindowPlace(frame, screen->availableGeometry(), kWindowPlace));
}

void TNoveltaForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window moves only when its frame leaves the available area, and then starting from its
    // current position.
    if (QScreen* s = screen(); s && !s->availableGeometry().contains(frameGeometry()))
        move(WindowPlace(frameGeometry().size(), s->availableGeometry(), pos()));
}

void TNoveltaForm::closeEvent(QCloseEvent* event)
{
    if (fInstalling) {
        event->ignore();
        return;
    }
    // The tray icon is hidden so it does not linger after the window closes.
    fTrayIcon->hide();
    QWidget::closeEvent(event);
}

int RunNovelta(const QStringList& args, const QString& programFolder)
{
    // Declared before the form so that it is destroyed after it, as the form requires.
    TUpdater updater(programFolder);
    const QString config = args.isEmpty() ? QString() : args.first();
    DebugOutput("ConfigFile: " + config.toStdString());
    try {
        // A missing argument takes the same error path as a failing Init.
        if (config.isEmpty())
            throw EUpdaterError("Usage: Novelta CONFIGFILE");
        updater.Init(config);
        // No update needed: the program ends with 0 and shows nothing.
        if (!updater.CheckUpdate())
            return 0;
    } catch (const std::exception& e) {
        // Before any window: report the error the way the desktop reports one, and end.
        DebugOutput(std::string("Error: ") + e.what());
        QMessageBox::critical(nullptr, "Novelta", QString::fromStdString(e.what()));
        return 1;
    }
    if (updater.PromptBeforeDownload()) {
        const auto answer =
            QMessageBox::question(nullptr, TNoveltaForm::tr("Casalux自动升级"), updater.GetUpgradeMessage(),
                                  QMessageBox::Yes | QMessageBox::No);
        // Declining ends the program with 0, the same as having nothing to do.
        if (answer != QMessageBox::Yes)
            return 0;
    }
    QApplication::setApplicationDisplayName(TNoveltaForm::tr("自动升级"));
    TNoveltaForm form(updater);
    form.show();
    return QApplication::exec();
}
