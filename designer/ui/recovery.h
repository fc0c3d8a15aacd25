// SPDX-License-Identifier: Apache-2.0
// Recovery copies: while a plan has unsaved changes, the window hands its bytes here every so often
// and they are written, atomically and on a thread of their own, into the user's data folder
// (recovery/<session>.fpd with recovery/<session>.ini naming the document and the time). A lock file
// held while the designer runs tells a copy of a running designer from one left by a designer that
// died; at start the window offers those left behind. Saving or closing cleanly removes the copy.
#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TRecoveryKeeper : public QObject
{
public:
    // The copies live in folder (made when missing).
    explicit TRecoveryKeeper(QString folder, QObject* parent = nullptr);
    // Waits for a write under way; removes this run's copy only when told to (Remove).
    ~TRecoveryKeeper() override;

    // The folder in the user's data location where copies are kept.
    static QString DefaultFolder();
    const QString& Folder() const { return fFolder; }

    // Writes the bytes as this run's copy of the document at documentPath ("" for an untitled plan).
    // Returns at once; a later call supersedes a write that has not started yet.
    void Write(std::vector<uint8_t> bytes, const QString& documentPath);
    // Waits until the writes handed over so far are done (tests, and before quitting).
    void Flush();
    // This run's copy is not needed any more (the plan was saved, or closed cleanly).
    void Remove();
    // Called on the window's thread with the system's reason, once per run, when a copy could not be
    // written; the plan in memory is untouched.
    std::function<void(const QString& reason)> OnWriteFailed;

    // A copy left by a run that did not end cleanly.
    struct TLeftCopy
    {
        QString Session;
        QString CopyPath;
        QString DocumentPath; // empty for a plan never saved
        QDateTime SavedAt;
    };
    // The copies of runs that are not running any more, newest first. Each one found is locked for
    // this run until it is restored, discarded or moved aside; what such runs left without a copy
    // (half-written files, a lock) is removed on the way. A running designer's files are never touched.
    std::vector<TLeftCopy> LeftCopies();
    void Discard(const TLeftCopy& copy);
    // Keeps a copy that could not be read beside the others under a name that is never offered
    // again; answers where it went.
    QString MoveAside(const TLeftCopy& copy);

private:
    QString PathOf(const QString& session, const char* extension) const;
    // Removes a gone run's note, copy and half-written files (not its lock).
    void RemoveLeftovers(const QString& session);
    void WritePending();

    QString fFolder;
    QString fSession;
    std::unique_ptr<QLockFile> fLock;
    std::vector<std::unique_ptr<QLockFile>> fClaimed; // locks of the left copies found
    std::mutex fMutex;
    std::vector<uint8_t> fPendingBytes;
    QString fPendingDocument;
    bool fHasPending = false;
    bool fWarned = false;
    QThreadPool fPool; // one writer; destroyed first, so it waits for a write under way
};
