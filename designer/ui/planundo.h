// SPDX-License-Identifier: Apache-2.0
// The plan's undo stack: the graph's history (diagram/storage/graphhistory.h) commits what changed
// into edits, and a QUndoStack keeps them with their names, merges runs of key steps and knows
// which edit the saved file holds. The window commits after every command and every gesture; the
// modified flag of the graph follows the stack, so undoing back to the saved plan makes it
// unmodified again.
#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <memory>

class TGraphControl;
class TGraphHistory;
class TGraphEdit;

class TPlanUndo : public QObject
{
public:
    explicit TPlanUndo(TGraphControl& graph, QObject* parent = nullptr);
    ~TPlanUndo() override;

    // A run of key steps on the same objects merges into one step.
    enum class TMerge { Never, KeySteps };
    // Turns what changed since the last commit into one step named name; nothing when nothing a
    // document stores changed. False when there was nothing to commit.
    bool Commit(const QString& name, TMerge merge = TMerge::Never);
    // Whether changes wait for a commit.
    bool Pending() const;
    bool CanUndo() const { return fStack.canUndo(); }
    bool CanRedo() const { return fStack.canRedo(); }
    QString UndoText() const { return fStack.undoText(); }
    QString RedoText() const { return fStack.redoText(); }
    void Undo();
    void Redo();
    // The plan on the canvas is the one on disk now (saved or opened).
    void SetSaved();
    // A plan that was loaded or started afresh: an empty history, the plan as it stands the start.
    // The records of a big plan are taken a slice at a time while the window is idle, so the plan
    // shows at once; an edit before they are all in waits for the rest (EnsureReady).
    void Reset();
    // The plan is about to be replaced wholesale (an open): its objects are not watched one by one.
    void Suspend();
    // Finishes taking the starting point; the window calls it before the user can edit.
    void EnsureReady();
    // The plan was put back as it stood (a failed open): the steps stay, the starting point is
    // taken again.
    void Rebase();
    // A step that changes no object, undone and redone by doing toggle again (the locks).
    void PushToggle(const QString& name, std::function<void()> toggle);
    bool Clean() const { return fStack.isClean(); }
    // The plan as it stands is not the one on disk, though it starts the history (a recovered plan).
    void MarkUnsaved();
    // Grows with every step made, merged, undone or redone: the plan changed when it did.
    uint64_t Generation() const { return fGeneration; }
    QUndoStack& Stack() { return fStack; }
    // The memory the steps hold (the shadow of the plan apart).
    size_t StepBytes() const;

private:
    class TStep;
    void FollowModified();

    TGraphControl& fGraph;
    std::unique_ptr<TGraphHistory> fHistory;
    QUndoStack fStack;
    uint64_t fGeneration = 0;
    class QTimer* fBuilder = nullptr;
};
