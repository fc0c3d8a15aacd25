// SPDX-License-Identifier: Apache-2.0
// TWallTool: the window's side of drawing and reshaping walls. It shows the length of the segment
// being drawn beside the pointer and in the status bar, takes typed lengths (digits and Enter, or
// Enter or Tab first for a field holding the length), paints the marker of what the dragged point
// snapped to, and puts the drawing hint into the status bar while 画线 is chosen. The snapping itself
// is the wall line's (designer/plan/wallsnap.h); this class only shows it.
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPoint>
#include <QString>

#include "platform/types.h"

class GraphWidget;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QStatusBar;
class TCanvas;
class TWallLine;

class TWallTool : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(TWallTool)

public:
    // The tool's widgets live on the canvas and in the status bar; the window owns both.
    TWallTool(GraphWidget& canvas, QStatusBar& status, QObject* parent);

    // The graph's command mode changed: the hint shows while walls are being inserted.
    void ModeChanged();
    // After the graph handled a move of the pointer (client pixels).
    void PointerMoved(int x, int y);
    // A key pressed on the canvas during a wall drag; true when the tool took it.
    bool Key(QKeyEvent* key);
    // After the graph handled a release: the length, the field and the marker go once no drag is
    // left.
    void Released();
    // The snap marker, in screen pixels whatever the zoom, over the painted canvas; only during a
    // point drag of a wall.
    void DrawMarker(TCanvas& canvas);

    QLabel* Hint() const { return fHint; }
    QLineEdit* LengthField() const { return fField; }

private:
    // The wall whose last segment is being drawn (drawn anew or drawn on), or none.
    TWallLine* WallBeingDrawn() const;
    // The wall whose point is being dragged, drawing or reshaping, or none.
    TWallLine* WallBeingDragged() const;
    void ShowLength();
    void HideLength();
    // Enter with a number in the field or typed: the segment gets that length along its direction.
    void FixSegmentLength(double metres);
    void OpenField();
    void CloseField();
    // The graph area the marker covers now (empty outside a snapped drag).
    TRect MarkerArea() const;
    void UpdateMarker();

    GraphWidget& fCanvas;
    QStatusBar& fStatus;
    QLabel* fHint = nullptr;
    bool fHintOn = false;
    QLabel* fLabel = nullptr;
    QLineEdit* fField = nullptr;
    QString fTyped;
    QPoint fPointer; // where the length last followed the pointer
    TRect fMarkerArea;
};
