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
    std::vector<TLeftCopy> found;
    const QStringList notes = QDir(fFolder).entryList({QStringLiteral("*.ini")}, QDir::Files);
    for (const QString& name : notes) {
        const QString session = QFileInfo(name).completeBaseName();
        if (session == fSession)
            continue;
        // A run that still holds its lock is alive: its copy is its own.
        auto lock = std::make_unique<QLockFile>(PathOf(session, "lock"));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        QSettings note(PathOf(session, "ini"), QSettings::IniFormat);
        TLeftCopy copy;
        copy.Session = session;
        copy.CopyPath = PathOf(session, "fpd");
        copy.DocumentPath =
            QString::fromUtf8(QByteArray::fromPercentEncoding(note.value("Recovery/Document").toByteArray()));
        copy.SavedAt = QDateTime::fromString(note.value("Recovery/SavedAt").toString(), Qt::ISODate);
        if (!QFileInfo::exists(copy.CopyPath)) {
            // A note without its plan tells nothing.
            QFile::remove(PathOf(session, "ini"));
            continue;
        }
        fClaimed.push_back(std::move(lock));
        found.push_back(copy);
    }
    std::sort(found.begin(), found.end(),
              [](const TLeftCopy& a, const TLeftCopy& b) { return a.SavedAt > b.SavedAt; });
    return found;
}

void TRecoveryKeeper::Discard(const TLeftCopy& copy)
{
    QFile::remove(PathOf(copy.Session, "ini"));
    QFile::remove(PathOf(copy.Session, "fpd"));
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
