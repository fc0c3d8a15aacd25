// SPDX-License-Identifier: Apache-2.0
// The update window: downloads the installer with a progress bar and a tray icon, then installs it
// when the user presses the start button.
#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "updater/updater.h"

class TNoveltaForm : public QWidget
{
    // The window's texts are looked up under the context "TNoveltaForm".
    Q_DECLARE_TR_FUNCTIONS(TNoveltaForm)

public:
    // The window drives updater, which must outlive it.
    explicit TNoveltaForm(TUpdater& updater, QWidget* parent = nullptr);
    ~TNoveltaForm() override;

    // Handlers, public so that the window can be driven step by step.
    void StartDownload();
    void IdHTTPWorkBegin(qint64 workCountMax);
    void IdHTTPWork(qint64 workCount);
    void IdHTTPWorkEnd();
    void updaterOnStatusChanged(TUpdater* sender, TUpdateStatus status, const QString& msg, void* p);
    void btn1Click();
    void btn2Click();
    void TrayIconDblClick();
    void TrayIconBalloonHintClick();

    QLabel* lbl1() const { return fLabel; }
    QProgressBar* pb1() const { return fProgress; }
    QPushButton* btn1() const { return fStart; }
    QPushButton* btn2() const { return fCancel; }
    QTimer* tmr1() const { return fDownloadTimer; }
    QTimer* tmr2() const { return fIdleTimer; }
    QSystemTrayIcon* TrayIcon() const { return fTrayIcon; }

protected:
    // Closing is refused while the installer runs: ending the program then would kill it.
    void closeEvent(QCloseEvent* event) override;
    // Places the window again once its frame is known, should the frame carry it off the screen.
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void ShowAndRaise();
    void PlaceOnScreen();

    TUpdater& fUpdater;
    QLabel* fLabel;
    QProgressBar* fProgress;
    QPushButton* fStart;
    QPushButton* fCancel;
    QTimer* fDownloadTimer;
    QTimer* fIdleTimer;
    QSystemTrayIcon* fTrayIcon;
    // The progress bar counts in these many bytes per step, so that sizes past 2 GiB still fit its int.
    qint64 fProgressUnit = 1;
    bool fInstalling = false;
};

// Where a window whose frame is frameSize goes: at wanted when it fits the available area there, else
// moved the least needed to fit it; a window larger than the area keeps its top left corner in it.
QPoint WindowPlace(const QSize& frameSize, const QRect& available, const QPoint& wanted);

// The program: reads the configuration named by args[0], decides before any window whether there is
// anything to do, may ask the user, then runs the update window. Answers the exit code. programFolder
// is the updater's folder; empty for the folder of the running program.
int RunNovelta(const QStringList& args, const QString& programFolder = {});
