// SPDX-License-Identifier: Apache-2.0
// The graph control's event dispatchers. Each is virtual, so a subclass can watch or veto an event
// without a handler; all of them call their handler through Raise.
#include <utility>

#include "diagram/graphcontrol.h"

namespace {

// Query events ask the handler for a verdict through a reference. While queries are suspended
// (clearing, loading, restoring states) they are not asked and the verdict keeps the value it
// started from; notifications always go out.
enum class TEventKind { ekNotify, ekQuery };

template <TEventKind Kind = TEventKind::ekNotify, class THandler, class... TArgs>
void Raise(TGraphControl* graph, const THandler& handler, TArgs&&... args)
{
    if (!handler)
        return;
    if (Kind == TEventKind::ekQuery && graph->SuspendQueryEvents != 0)
        return;
    handler(graph, std::forward<TArgs>(args)...);
}

} // namespace

void TGraphControl::FireZoomChange()
{
    Raise(this, OnZoomChange);
}

void TGraphControl::FireGraphChange()
{
    Raise(this, OnGraphChange);
}

void TGraphControl::FireCommandModeChange()
{
    // A control being destroyed has no mode left to report.
    if (!fDestroying)
        Raise(this, OnCommandModeChange);
}

void TGraphControl::FireBeforeDraw(TCanvas& canvas)
{
    Raise(this, OnBeforeDraw, canvas);
}

void TGraphControl::FireAfterDraw(TCanvas& canvas)
{
    Raise(this, OnAfterDraw, canvas);
}

void TGraphControl::FireObjectClick(TGraphObject* graphObject)
{
    Raise(this, OnObjectClick, graphObject);
}

void TGraphControl::FireObjectDblClick(TGraphObject* graphObject)
{
    Raise(this, OnObjectDblClick, graphObject);
}

void TGraphControl::FireObjectInitInstance(TGraphObject* graphObject)
{
    Raise(this, OnObjectInitInstance, graphObject);
}

void TGraphControl::FireObjectInsert(TGraphObject* graphObject)
{
    Raise(this, OnObjectInsert, graphObject);
}

void TGraphControl::FireObjectRemove(TGraphObject* graphObject)
{
    Raise(this, OnObjectRemove, graphObject);
}

void TGraphControl::FireObjectSelect(TGraphObject* graphObject)
{
    Raise(this, OnObjectSelect, graphObject);
}

void TGraphControl::FireObjectChange(TGraphObject* graphObject)
{
    Raise(this, OnObjectChange, graphObject);
}

void TGraphControl::FireObjectMouseEnter(TGraphObject* graphObject)
{
    Raise(this, OnObjectMouseEnter, graphObject);
}

void TGraphControl::FireObjectMouseLeave(TGraphObject* graphObject)
{
    Raise(this, OnObjectMouseLeave, graphObject);
}

void TGraphControl::FireObjectBeforeDraw(TGraphObject* graphObject, TCanvas& canvas)
{
    Raise(this, OnObjectBeforeDraw, graphObject, canvas);
}

void TGraphControl::FireObjectAfterDraw(TGraphObject* graphObject, TCanvas& canvas)
{
    Raise(this, OnObjectAfterDraw, graphObject, canvas);
}

bool TGraphControl::FireObjectContextPopup(TGraphObject* graphObject, TPoint mousePos)
{
    // Answers a verdict but is no query: it is asked while queries are suspended too.
    bool handled = false;
    Raise(this, OnObjectContextPopup, graphObject, mousePos, handled);
    return handled;
}

void TGraphControl::FireObjectBeginDrag(TGraphObject* graphObject, THitCode ht)
{
    Raise(this, OnObjectBeginDrag, graphObject, ht);
}

void TGraphControl::FireObjectEndDrag(TGraphObject* graphObject, THitCode ht, bool cancelled)
{
    Raise(this, OnObjectEndDrag, graphObject, ht, cancelled);
}

void TGraphControl::FireObjectUnhook(TGraphObject* graphObject, TGraphLink* link, int index)
{
    Raise(this, OnObjectUnhook, graphObject, link, index);
}

void TGraphControl::FireObjectHook(TGraphObject* graphObject, TGraphLink* link, int index)
{
    Raise(this, OnObjectHook, graphObject, link, index);
}

bool TGraphControl::FireCanHookLink(TGraphObject* graphObject, TGraphLink* link, int index, bool canHook)
{
    Raise<TEventKind::ekQuery>(this, OnCanHookLink, graphObject, link, index, canHook);
    return canHook;
}

bool TGraphControl::FireCanLinkObjects(TGraphLink* link, TGraphObject* source, TGraphObject* target)
{
    bool canLink = true;
    Raise<TEventKind::ekQuery>(this, OnCanLinkObjects, link, source, target, canLink);
    return canLink;
}

void TGraphControl::FireCanMoveResizeNode(TGraphNode* node, int& newLeft, int& newTop, int& newWidth,
                                          int& newHeight, bool& canMove, bool& canResize)
{
    Raise<TEventKind::ekQuery>(this, OnCanMoveResizeNode, node, newLeft, newTop, newWidth, newHeight, canMove,
                               canResize);
}

bool TGraphControl::FireCanRemoveObject(TGraphObject* graphObject)
{
    bool canRemove = true;
    Raise<TEventKind::ekQuery>(this, OnCanRemoveObject, graphObject, canRemove);
    return canRemove;
}

void TGraphControl::FireNodeMoveResize(TGraphNode* node)
{
    Raise(this, OnNodeMoveResize, node);
}
