// SPDX-License-Identifier: Apache-2.0
// The note beside a recovery copy (recovery/<session>.ini: the document's path and the time of the
// copy) on untrusted bytes: a designer that died while writing it, a disk that lost blocks, a hand
// that edited it. At the next start the window lists the copies left behind, restores one under the
// document's name and sets the files aside. Whatever the note holds, the copy is offered once, restored
// under some name, and its files go when it is discarded.
// Seeds: fuzz/seeds/recovery_note. Run with QT_QPA_PLATFORM=offscreen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "designer/plandocument.h"
#include "designer/planelements.h"
#include "designer/ui/recovery.h"
#include "designer/ui/windowtext.h"
#include "diagram/graphcontrol.h"
#include "diagram/stream/stream.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

struct TSetUp
{
    TSetUp()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "recovery_note_fuzz";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
        RegisterPlanElements();
        TGraphControl g;
        g.InsertNode({10, 10, 60, 40}, &TFPTextBoxNode::ClassInfo)->SetText(u"卧");
        TMemoryStream out;
        g.SaveToStream(out);
        const std::vector<uint8_t> bytes = out.TakeBytes();
        Copy = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    QTemporaryDir Folder;
    QByteArray Copy; // a small plan, the copy the note goes with
};

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("cannot write the fixture");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TSetUp setUp;
    const QString folder = setUp.Folder.path();
    const QDir dir(folder);
    Write(dir.filePath(QStringLiteral("dead.ini")),
          QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    Write(dir.filePath(QStringLiteral("dead.fpd")), setUp.Copy);
    {
        TRecoveryKeeper keeper(folder);
        const std::vector<TRecoveryKeeper::TLeftCopy> copies = keeper.LeftCopies();
        if (copies.size() != 1)
            Fail("the copy left behind is not offered once");
        const TRecoveryKeeper::TLeftCopy& copy = copies.front();
        TGraphControl graph;
        TPlanDocument document(graph, folder.toStdString());
        try {
            document.Recover(TGraphControl::ReadDocumentFile(PathOf(copy.CopyPath)),
                             PathOf(copy.DocumentPath));
        } catch (const std::exception&) {
            Fail("a whole copy did not restore");
        }
        (void)document.Title();
        if (!graph.Modified() || graph.Objects().Count() != 1)
            Fail("the restored plan is not the copy, changed");
        keeper.Discard(copy);
    }
    if (QFile::exists(dir.filePath(QStringLiteral("dead.ini"))) ||
        QFile::exists(dir.filePath(QStringLiteral("dead.fpd"))))
        Fail("a discarded copy left its files");
    // This run's lock went with its keeper; nothing else may stay behind.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
    return 0;
}
