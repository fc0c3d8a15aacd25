// SPDX-License-Identifier: Apache-2.0
#include "designer/ui/planundo.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUndoCommand>

#include "diagram/graphcontrol.h"
#include "diagram/storage/graphhistory.h"

// One committed edit on the stack. Pushing runs redo() once: the edit is already done then.
class TPlanUndo::TStep : public QUndoCommand
{
public:
    TStep(const QUndoStack& stack, TGraphHistory& history, std::unique_ptr<TGraphEdit> edit,
          const QString& name, TMerge merge)
        : QUndoCommand(name), fStack(stack), fHistory(history), fEdit(std::move(edit)), fMerge(merge)
    {
    }
    void undo() override { fHistory.Undo(*fEdit); }
    void redo() override
    {
        if (fDone)
            fHistory.Redo(*fEdit);
        fDone = true;
    }
    int id() const override { return fMerge == TMerge::KeySteps ? 1 : -1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        auto* later = static_cast<const TStep*>(other);
        // The step the saved file holds stays as it was saved: key steps after saving start anew.
        if (fStack.cleanIndex() == fStack.index())
            return false;
        // The same objects, stepped again: one step for the whole run.
        if (!fEdit->StatesOnly() || !later->fEdit->StatesOnly() ||
            fEdit->ChangedIDs() != later->fEdit->ChangedIDs())
            return false;
        if (!fEdit->Merge(std::move(*later->fEdit)))
            return false;
        // Stepped back to where the run started: no step at all.
        setObsolete(fEdit->Empty());
        return true;
    }
    size_t Bytes() const { return fEdit->Bytes(); }

private:
    const QUndoStack& fStack;
    TGraphHistory& fHistory;
    std::unique_ptr<TGraphEdit> fEdit;
    TMerge fMerge;
    bool fDone = false;
};

TPlanUndo::TPlanUndo(TGraphControl& graph, QObject* parent)
    : QObject(parent), fGraph(graph), fHistory(std::make_unique<TGraphHistory>(graph))
{
    connect(&fStack, &QUndoStack::cleanChanged, this, [this] { FollowModified(); });
    // A slice of records per turn of the event loop: a few milliseconds each.
    fBuilder = new QTimer(this);
    fBuilder->setInterval(0);
    connect(fBuilder, &QTimer::timeout, this, [this] {
        if (fHistory->BuildSome(2000))
            fBuilder->stop();
    });
}

TPlanUndo::~TPlanUndo()
{
    // The steps refer to the history; they go first.
    fStack.clear();
}

bool TPlanUndo::Pending() const
{
    return fHistory->Pending();
}

bool TPlanUndo::Commit(const QString& name, TMerge merge)
{
    if (!fHistory->Pending())
        return false;
    std::unique_ptr<TGraphEdit> edit = fHistory->Commit();
    if (edit->Empty())
        return false;
    fStack.push(new TStep(fStack, *fHistory, std::move(edit), name, merge));
    FollowModified();
    return true;
}

void TPlanUndo::Undo()
{
    if (!fStack.canUndo())
        return;
    fStack.undo();
    FollowModified();
}

void TPlanUndo::Redo()
{
    if (!fStack.canRedo())
        return;
    fStack.redo();
    FollowModified();
}

void TPlanUndo::SetSaved()
{
    Commit(QCoreApplication::translate("THouseDesigner", "编辑"));
    fStack.setClean();
    FollowModified();
}

void TPlanUndo::Suspend()
{
    fBuilder->stop();
    fHistory->Suspend();
}

void TPlanUndo::EnsureReady()
{
    fBuilder->stop();
    fHistory->BuildSome(SIZE_MAX); // as many as there are
}

void TPlanUndo::Reset()
{
    fStack.clear();
    fHistory->Reset(true);
    if (!fHistory->Complete())
        fBuilder->start();
    fStack.setClean();
    FollowModified();
}

void TPlanUndo::Rebase()
{
    fHistory->Reset(true);
    if (!fHistory->Complete())
        fBuilder->start();
}

namespace {

class TToggleStep : public QUndoCommand
{
public:
    TToggleStep(const QString& name, std::function<void()> toggle)
        : QUndoCommand(name), fToggle(std::move(toggle))
    {
    }
    void undo() override { fToggle(); }
    void redo() override
    {
        if (fDone)
            fToggle();
        fDone = true;
    }

private:
    std::function<void()> fToggle;
    bool fDone = false;
};

} // namespace

void TPlanUndo::PushToggle(const QString& name, std::function<void()> toggle)
{
    Commit(name);
    fStack.push(new TToggleStep(name, std::move(toggle)));
    FollowModified();
}

void TPlanUndo::MarkUnsaved()
{
    fStack.resetClean();
    FollowModified();
}

void TPlanUndo::FollowModified()
{
    ++fGeneration;
    fGraph.SetModified(!fStack.isClean());
}

size_t TPlanUndo::StepBytes() const
{
    size_t n = 0;
    for (int i = 0; i < fStack.count(); ++i)
        if (auto* step = dynamic_cast<const TStep*>(fStack.command(i)))
            n += step->Bytes();
    return n;
}
