// SPDX-License-Identifier: Apache-2.0
// The gestures of mouse and keyboard editing: small states of the graph control, one at a time. The
// control's input entry points hand each press, move, release and key to the current gesture, which
// may move the control to another one. The command mode is a plain property of the control that the
// gestures read; it does not pick the gesture by itself.
//
//   idle      nothing under way: presses start marking, panning, inserting or an object's own press
//             (which may start a drag)
//   marking   the left button draws the marked area (rubber band); release selects or zooms
//   dragging  objects follow the pointer (entered by StartDragging, left by StopDragging)
//   inserting the drag of an object just inserted by a press in an insert mode
//   panning   the left button drags the view in cmPan
//
// Each gesture is entered and left through TGraphControl::EnterGesture, which calls Leave on the old
// one and Enter on the new one. Cancel is what a change of command mode does to a gesture under way.
#pragma once

#include <cstdint>

#include "platform/input.h"
#include "platform/types.h"

class TGraphControl;

enum class TGestureKind { gkIdle, gkMarking, gkDragging, gkInserting, gkPanning };

class TGesture
{
public:
    explicit TGesture(TGraphControl& graph) : fGraph(graph) {}
    virtual ~TGesture() = default;
    TGesture(const TGesture&) = delete;
    TGesture& operator=(const TGesture&) = delete;

    virtual TGestureKind Kind() const = 0;
    virtual void Enter() {}
    virtual void Leave() {}
    // client: the pointer in client pixels; pt: the same in graph coordinates.
    virtual void Press(TMouseButton button, TShiftState shift, TPoint client, TPoint pt) = 0;
    virtual void Move(TShiftState shift, TPoint client, TPoint pt) = 0;
    virtual void Release(TMouseButton button, TShiftState shift, TPoint client, TPoint pt) = 0;
    // The control's key map for this gesture; true when the key was used.
    virtual bool Key(uint16_t& key, TShiftState shift) = 0;
    // Ends the gesture without its result (a change of command mode).
    virtual void Cancel() {}

protected:
    TGraphControl& fGraph;
};

// The gestures, each in its own source.
class TIdleGesture : public TGesture
{
public:
    using TGesture::TGesture;
    TGestureKind Kind() const override { return TGestureKind::gkIdle; }
    void Press(TMouseButton button, TShiftState shift, TPoint client, TPoint pt) override;
    void Move(TShiftState shift, TPoint client, TPoint pt) override;
    void Release(TMouseButton button, TShiftState shift, TPoint client, TPoint pt) override;
    bool Key(uint16_t& key, TShiftState shift) override;

    // What the idle gesture does with these, shared by the gestures that behave alike.
    // A press in cmViewOnly or cmEdit: the selectable object under the pointer gets it, else the
    // left button starts marking.
    static void PressInEditModes(TGraphControl& graph, TMouseButton button, TShiftState shift, TPoint pt);
    // A move or release outside the pan mode: the object under the pointer gets it (not in
    // cmViewOnly), else the pointer shows the mode's shape.
    static void MoveToObject(TGraphControl& graph, TShiftState shift, TPoint pt);
    static void ReleaseToObject(TGraphControl& graph, TMouseButton button, TShiftState shift, TPoint pt);
    // The key map outside a drag: the selection's own keys, then Tab and the pan mode's arrows.
    static bool SelectionKeys(TGraphControl& graph, uint16_t& key, TShiftState shift);
};

class TMarkingGesture : public TGesture
{
public:
    using TGesture::TGesture;
    TGestureKind Kind() const override { return TGestureKind::gkMarking; }
    // Enters marking with the marked area started at the graph point.
    void Start(TPoint pt);
    void Leave() override;
    void Press(TMouseButton button, TShiftState shift, TPoint client, TPoint pt) override;
    void Move(TShiftState shift, TPoint client, TPoint pt) override;
    void Release(TMouseButton button, TShiftState shift, TPoint client, TPoint pt) override;
    bool Key(uint16_t& key, TShiftState shift) override;
    void Cancel() override;
};

class TDraggingGesture : public TGesture
{
public:
    using TGesture::TGesture;
    TGestureKind Kind() const override { return TGestureKind::gkDragging; }
    void Press(TMouseButton button, TShiftState shift, TPoint client, TPoint pt) override;
    void Move(TShiftState shift, TPoint client, TPoint pt) override;
    void Release(TMouseButton button, TShiftState shift, TPoint client, TPoint pt) override;
    bool Key(uint16_t& key, TShiftState shift) override;
    void Cancel() override;

    // The key map during any drag: the drag source's own keys (Escape cancels, arrows move).
    static bool DragKeys(TGraphControl& graph, uint16_t& key, TShiftState shift);
    // Ends the drag under way without accepting it.
    static void CancelDrag(TGraphControl& graph);
};

class TInsertingGesture : public TGesture
{
public:
    using TGesture::TGesture;
    TGestureKind Kind() const override { return TGestureKind::gkInserting; }
    // A press in an insert mode with nothing under way: inserts the mode's default class there.
    static void Insert(TGraphControl& graph, TMouseButton button, TShiftState shift, TPoint pt);
    void Press(TMouseButton button, TShiftState shift, TPoint client, TPoint pt) override;
    void Move(TShiftState shift, TPoint client, TPoint pt) override;
    void Release(TMouseButton button, TShiftState shift, TPoint client, TPoint pt) override;
    bool Key(uint16_t& key, TShiftState shift) override;
    void Cancel() override;
};

class TPanningGesture : public TGesture
{
public:
    using TGesture::TGesture;
    TGestureKind Kind() const override { return TGestureKind::gkPanning; }
    // Enters panning from the client point.
    void Start(TPoint client);
    void Press(TMouseButton button, TShiftState shift, TPoint client, TPoint pt) override;
    void Move(TShiftState shift, TPoint client, TPoint pt) override;
    void Release(TMouseButton button, TShiftState shift, TPoint client, TPoint pt) override;
    bool Key(uint16_t& key, TShiftState shift) override;
    void Cancel() override;

private:
    TPoint fLast; // the pointer at the last step, client pixels
};
