// SPDX-License-Identifier: Apache-2.0
#include "designer/ui/recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <exception>

#include "platform/files.h"

namespace {

std::filesystem::path FsPath(const QString& s)
{
    return std::filesystem::path(s.toStdString());
}

} // namespace

TRecoveryKeeper::TRecoveryKeeper(QString folder, QObject* parent)
    : QObject(parent), fFolder(std::move(folder)),
      fSession(QUuid::createUuid().toString(QUuid::WithoutBraces).left(8) + QLatin1Char('-') +
               QString::number(QCoreApplication::applicationPid()))
{
    QDir().mkpath(fFolder);
    // Held while this run lives: a copy whose lock can be taken belongs to a run that is gone.
    fLock = std::make_unique<QLockFile>(PathOf(fSession, "lock"));
    fLock->setStaleLockTime(0);
    fLock->tryLock(0);
    fPool.setMaxThreadCount(1);
}

TRecoveryKeeper::~TRecoveryKeeper()
{
    fPool.waitForDone();
}

QString TRecoveryKeeper::DefaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("recovery"));
}

QString TRecoveryKeeper::PathOf(const QString& session, const char* extension) const
{
    return QDir(fFolder).filePath(session + QLatin1Char('.') + QLatin1String(extension));
}

void TRecoveryKeeper::Write(std::vector<uint8_t> bytes, const QString& documentPath)
{
    {
        std::lock_guard<std::mutex> hold(fMutex);
        fPendingBytes = std::move(bytes);
        fPendingDocument = documentPath;
        fHasPending = true;
    }
    fPool.start([this] { WritePending(); });
}

void TRecoveryKeeper::WritePending()
{
    std::vector<uint8_t> bytes;
    QString document;
    {
        std::lock_guard<std::mutex> hold(fMutex);
        if (!fHasPending)
            return; // a later write took these bytes already, or the copy was removed
        bytes = std::move(fPendingBytes);
        document = fPendingDocument;
        fHasPending = false;
    }
    try {
        // The plan first, then the note naming it: a note always describes a whole copy.
        WriteFileAtomically(FsPath(PathOf(fSession, "fpd")), bytes.data(), bytes.size());
        const QByteArray note =
            "[Recovery]\nDocument=" + document.toUtf8().toPercentEncoding("/ ") +
            "\nSavedAt=" + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + "\n";
        WriteFileAtomically(FsPath(PathOf(fSession, "ini")), reinterpret_cast<const uint8_t*>(note.data()),
                            static_cast<size_t>(note.size()));
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                if (fWarned || !OnWriteFailed)
                    return;
                fWarned = true;
                OnWriteFailed(reason);
            },
            Qt::QueuedConnection);
    }
}

void TRecoveryKeeper::Flush()
{
    fPool.waitForDone();
}

void TRecoveryKeeper::Remove()
{
    {
        std::lock_guard<std::mutex> hold(fMutex);
        fHasPending = false;
        fPendingBytes.clear();
    }
    fPool.waitForDone();
    QFile::remove(PathOf(fSession, "ini"));
    QFile::remove(PathOf(fSession, "fpd"));
}

std::vector<TRecoveryKeeper::TLeftCopy> TRecoveryKeeper::LeftCopies()
{
    // Every run that left something: a note, a copy, a lock or a half-written file.
    const QDir folder(fFolder);
    QStringList sessions;
    for (const QString& name : folder.entryList(
             {QStringLiteral("*.ini"), QStringLiteral("*.fpd"), QStringLiteral("*.lock")}, QDir::Files))
        if (!name.endsWith(QLatin1String(".damaged.fpd")))
            sessions << QFileInfo(name).completeBaseName();
    for (const QString& name :
         folder.entryList({QStringLiteral(".*.saving-*")}, QDir::Files | QDir::Hidden)) {
        // ".<session>.fpd.saving-XXXXXX"
        const QString target = name.mid(1).section(QStringLiteral(".saving-"), 0, 0);
        sessions << QFileInfo(target).completeBaseName();
    }
    sessions.removeDuplicates();
    std::vector<TLeftCopy> found;
    for (const QString& session : sessions) {
        if (session == fSession || session.isEmpty())
            continue;
        // A run that still holds its lock is alive: its files are its own.
        auto lock = std::make_unique<QLockFile>(PathOf(session, "lock"));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        TLeftCopy copy;
        copy.Session = session;
        copy.CopyPath = PathOf(session, "fpd");
        if (!QFileInfo::exists(copy.CopyPath)) {
            // Nothing to offer: a note without its plan, a write cut short, a lock.
            RemoveLeftovers(session);
            continue; // the lock goes as it is released
        }
        QSettings note(PathOf(session, "ini"), QSettings::IniFormat);
        copy.DocumentPath =
            QString::fromUtf8(QByteArray::fromPercentEncoding(note.value("Recovery/Document").toByteArray()));
        copy.SavedAt = QDateTime::fromString(note.value("Recovery/SavedAt").toString(), Qt::ISODate);
        // A copy whose note was never written is whole (the plan is written first): offered as of its time.
        if (!copy.SavedAt.isValid())
            copy.SavedAt = QFileInfo(copy.CopyPath).lastModified().toUTC();
        fClaimed.push_back(std::move(lock));
        found.push_back(copy);
    }
    std::sort(found.begin(), found.end(),
              [](const TLeftCopy& a, const TLeftCopy& b) { return a.SavedAt > b.SavedAt; });
    return found;
}

void TRecoveryKeeper::RemoveLeftovers(const QString& session)
{
    QFile::remove(PathOf(session, "ini"));
    QFile::remove(PathOf(session, "fpd"));
    const QDir folder(fFolder);
    for (const char* extension : {"fpd", "ini"}) {
        const QString prefix = QLatin1Char('.') + session + QLatin1Char('.') + QLatin1String(extension);
        for (const QString& name :
             folder.entryList({prefix + QStringLiteral(".saving-*")}, QDir::Files | QDir::Hidden))
            QFile::remove(folder.filePath(name));
    }
}

void TRecoveryKeeper::Discard(const TLeftCopy& copy)
{
    RemoveLeftovers(copy.Session);
    // Released, the dead run's lock file goes too.
    for (auto it = fClaimed.begin(); it != fClaimed.end(); ++it)
        if ((*it)->fileName() == PathOf(copy.Session, "lock")) {
            (*it)->unlock();
            fClaimed.erase(it);
            break;
        }
}

QString TRecoveryKeeper::MoveAside(const TLeftCopy& copy)
{
    const QString aside = PathOf(copy.Session, "damaged.fpd");
    QFile::remove(aside);
    QFile::rename(copy.CopyPath, aside);
    Discard(copy);
    return aside;
}
