// SPDX-License-Identifier: Apache-2.0
// The underlay's picture reader on untrusted bytes: whatever file an agent is sent (a PNG, a phone's
// JPEG, a scanner's TIFF, a WebP, a PDF from the developer) goes through LoadUnderlayPicture. The
// answer is a picture within the limits or a message, never both, never neither, and nothing larger
// than the limits is ever decoded. The bytes are written to a file (the reader takes a path) and read
// as page 1 and page 2, at an unknown scale and at 1:100.
// Seeds: fuzz/seeds/underlay_picture (tiny pictures of each format and a one-page PDF).
// Run with QT_QPA_PLATFORM=offscreen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "designer/trace/picturefile.h"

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
        static char name[] = "underlay_picture_fuzz";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    QTemporaryDir Folder;
};

void Check(const TLoadedPicture& p)
{
    if (p.Ok() == !p.Error.isEmpty())
        Fail("a picture and a message at once, or neither");
    if (!p.Ok())
        return;
    if (static_cast<int64_t>(p.Image.width()) * p.Image.height() > kUnderlayMaxPixels ||
        static_cast<int64_t>(p.Image.sizeInBytes()) > kUnderlayMaxBytes)
        Fail("a picture beyond the limits was decoded");
    if (p.PageCount < 1)
        Fail("a picture read from no page");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TSetUp setUp;
    const QString path = setUp.Folder.filePath(QStringLiteral("underlay"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail("cannot write the picture");
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    Check(LoadUnderlayPicture(path));
    Check(LoadUnderlayPicture(path, 2, 100));
    return 0;
}
