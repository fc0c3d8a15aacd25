// SPDX-License-Identifier: Apache-2.0
// TUnderlayTool: the window's side of the underlay (designer/trace/underlay.h) and of finding walls
// in it. Its menu 底图 and tool bar: 导入底图 (a picture or a PDF page), 显示底图, 不透明度, 移动底图,
// 旋转底图, 拉直 (a line drawn along a wall that should be level), 校准 (a line drawn over a known
// length, the length typed; a second line in the other direction checks for stretch), 透视校正 (the
// paper's four corners, found or dragged, for a photo), 替换底图, 删除底图, and 识别墙体, which runs the
// wall finder on its own thread behind a progress dialog with Cancel and hands what it found to the
// proposal tool. Every change of the underlay is one step of the undo history.
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "designer/trace/pagerectify.h"

class QMenu;
class THouseDesigner;
class TProposalTool;

class TUnderlayTool : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(TUnderlayTool)

public:
    // Adds the menu and the tool bar to the window, and the layers to its canvas.
    explicit TUnderlayTool(THouseDesigner& window);
    ~TUnderlayTool() override;

    // Dialog answers for tests: when set, no dialog is shown and these are used (an empty optional
    // inside: the dialog cancelled). Messages then go to LastMessage() only.
    struct TScripted
    {
        std::optional<std::optional<QString>> File;   // 导入底图, 替换底图
        std::optional<std::optional<int>> Page;       // a PDF's page
        std::optional<std::optional<QString>> Length; // 校准's typed length
        std::optional<bool> SeparateScales;           // the stretch question
        std::optional<bool> CalibrateFirst;           // 识别墙体 on an underlay not calibrated
        std::optional<std::optional<int>> Opacity;
        std::optional<std::optional<double>> Angle;
    };
    TScripted* Scripted = nullptr;
    // The last message shown to the user (errors and questions' answers), for tests.
    const QString& LastMessage() const { return fLastMessage; }

    QMenu* Menu() const { return fMenu; }
    TProposalTool& Proposals() { return *fProposals; }

    // The commands. Each answers whether it changed the plan.
    bool Import();
    bool ImportFile(const QString& path, int page = 1);
    bool Replace();
    bool Remove();
    bool SetShown(bool shown);
    bool AskOpacity();
    bool SetOpacity(int percent);
    bool AskTurn();
    bool Turn(double degrees);

    // The gestures: the next drag over the canvas draws the line (or moves the picture, or a
    // corner); Escape leaves them.
    enum class TMode { tmNone, tmStraighten, tmCalibrate, tmCalibrateSecond, tmMove, tmCorners };
    void Begin(TMode mode);
    TMode Mode() const;
    // What the drags end in, in plan units (tests call them directly).
    bool Straighten(QPointF a, QPointF b);
    bool Calibrate(QPointF a, QPointF b);
    // The corners in the underlay's picture pixels, as 透视校正 shows them now.
    const TPageCorners& Corners() const;
    void SetCorners(const TPageCorners& corners);
    bool ApplyCorners();

    // 识别墙体: the finder on its own thread; the proposal shows when it is done.
    void Recognise();
    bool Recognising() const;
    void CancelRecognition();

    struct TState;

private:
    void UpdateActions();
    void Tell(const QString& message, bool problem);
    bool Commit(const QString& name);

    std::unique_ptr<TState> d;
    THouseDesigner& fWindow;
    TProposalTool* fProposals = nullptr;
    QMenu* fMenu = nullptr;
    QString fLastMessage;
};
