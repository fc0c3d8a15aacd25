// SPDX-License-Identifier: Apache-2.0
// The 立体图 window: the 3D view of the plan being drawn (designer/listing/view3d.h), beside the
// designer's window. Dragging turns it (sideways: the direction of view; up and down: the tilt); the
// tool bar turns it by 45 degrees either way, cuts the walls at 1.2 m and hides the furniture or the
// labels. It follows the plan: a change shows within half a second.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "designer/listing/view3d.h"

class QAction;
class QMenu;
class QTimer;
class TGraphControl;
class TRoomMeasurer;

class TView3DWindow : public QWidget
{
    Q_DECLARE_TR_FUNCTIONS(TView3DWindow)

public:
    // The window shows graph, which must outlive it (the designer's window owns both).
    TView3DWindow(TGraphControl& graph, QWidget* parent = nullptr);
    ~TView3DWindow() override;

    // The window of owner's plan, made at the first call, shown and brought to the front.
    static TView3DWindow* ShowFor(QWidget* owner, TGraphControl& graph);
    // Adds the 立体图 command (object name actView3D) at the end of menu: it shows owner's window.
    static QAction* AddCommand(QMenu& menu, QWidget& owner, TGraphControl& graph);

    const TView3DOptions& Options() const { return fOptions; }
    void SetOptions(const TView3DOptions& options);
    // Turns the view by degrees (positive: clockwise, as the plan is turned).
    void Turn(double degrees);
    // Looks at the plan again now, as the timer does.
    void Refresh();
    // The picture shown (for tests), at the widget's size in device pixels.
    const QImage& Picture() const { return fPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect ViewArea() const;
    void Render();
    uint64_t PlanSignature() const;

    TGraphControl& fGraph;
    std::unique_ptr<TRoomMeasurer> fMeasurer;
    TView3DOptions fOptions;
    QImage fPicture;
    QTimer* fTimer = nullptr;
    QWidget* fBar = nullptr;
    uint64_t fSignature = 0;
    bool fDragging = false;
    QPoint fDragFrom;
    double fDragAngle = 0, fDragTilt = 0;
};
