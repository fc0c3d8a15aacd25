// SPDX-License-Identifier: Apache-2.0
// TProposalTool: walls, doors, windows and room names found somewhere else (in the underlay by the
// wall detector, in a CAD drawing by its importer) shown over the plan in a colour of their own, for
// the agent to take: 全部接受 takes all, 框选接受 takes what lies in a rectangle dragged over the
// canvas, 放弃 drops it. Nothing is in the plan until accepted; accepting adds ordinary plan elements
// (designer/plan/proposal.h) and is one step of the undo history.
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

#include "designer/plan/proposal.h"

class GraphWidget;
class QStatusBar;
class QWidget;
class TOpeningLibrary;
class TPlanUndo;

class TProposalTool : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(TProposalTool)

public:
    // The overlay and the accept bar live on the canvas; the window owns the canvas, the status bar,
    // the undo history and the library, which outlive the tool.
    TProposalTool(GraphWidget& canvas, QStatusBar& status, TPlanUndo& undo, const TOpeningLibrary& library,
                  QObject* parent);
    ~TProposalTool() override;

    // Shows the proposal over the plan (coordinates in plan units), replacing one shown before.
    // source names where it came from for the status bar ("底图", "plan.dxf"). An empty proposal
    // shows nothing and says "未找到墙体" (with the proposal's notes, if any).
    void Show(const TPlanProposal& proposal, const QString& source);
    bool Showing() const;
    const TPlanProposal& Proposal() const;

    // 全部接受: the whole proposal becomes plan elements, one undo step. False when nothing was shown.
    bool AcceptAll();
    // 框选接受: the next drag over the canvas draws the rectangle; its release accepts what lies in
    // it (AcceptWithin). Escape ends the drag and keeps the proposal.
    void BeginAcceptInRectangle();
    bool PickingRectangle() const;
    // Takes the part of the proposal in the rectangle (plan units) as one undo step; the rest stays
    // shown. False when nothing lay in it.
    bool AcceptWithin(TPlanPointF a, TPlanPointF b);
    // 放弃: the proposal goes, the plan stays as it is.
    void Reject();

    // After an accept, with the objects added (the window repaints, measures rooms, ...).
    std::function<void()> OnAccepted;

    // The widgets, for tests: the overlay drawn over the canvas and the bar with the three buttons.
    QWidget* Overlay() const;
    QWidget* Bar() const;

    // What the tool holds and shows (proposaltool.cpp).
    struct TState;

private:
    std::unique_ptr<TState> d;
};
