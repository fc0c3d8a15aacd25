// SPDX-License-Identifier: Apache-2.0
#include "tools/fpdtool/thumbnail.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

#include "designer/plan/underlayrole.h"
#include "diagram/graphcontrol.h"
#include "platform/errors.h"
#include "platform/qt/qtcanvas.h"

namespace {

// Handler for SIGALRM, installed by ThumbnailLimits. It writes a fixed message and leaves through
// _exit with code 1, which skips destructors and exit handlers, so a reader stuck inside a
// document cannot hold the process.
void OnAlarm(int)
{
    // The write sends sizeof minus one bytes, so the terminating NUL of the literal never reaches
    // stderr.
    static constexpr char kMessage[] = "fpdtool: the thumbnail took too long; the document is given up\n";
    // Only what is safe in a signal handler.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::_exit(1);
}

#if defined(__SANITIZE_ADDRESS__)
// This is true under AddressSanitizer, whether the compiler reports it through the GCC macro or
// through Clang's __has_feature, and it makes ThumbnailLimits leave the address-space limit alone.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

} // namespace

void SaveThumbnail(TGraphControl& graph, const std::filesystem::path& out, int size)
{
    // The size is clamped again because Run's range check protects only the command line, not
    // other callers.
    size = std::clamp(size, kMinThumbnailSize, kMaxThumbnailSize);
    // A thumbnail shows the plan drawn, not the picture it was traced from.
    const TUnderlayAside aside(graph);
    const TRect b = graph.GraphBounds();
    // In 64 bits and doubles: hostile bounds may span the whole coordinate range.
    const double w = b.IsEmpty() ? 1.0 : static_cast<double>(int64_t{b.Right} - b.Left);
    const double h = b.IsEmpty() ? 1.0 : static_cast<double>(int64_t{b.Bottom} - b.Top);
    // The longer side gets size pixels and the shorter side is scaled. For bounds 2000 wide and
    // 1000 high at size 256, width is 256 and height is lround(256 * 0.5) = 128. Empty bounds give
    // w = h = 1, so the result is a square, and max(1, …) keeps a hair-thin plan one pixel deep.
    const int width = w >= h ? size : std::max(1, static_cast<int>(std::lround(size * (w / h))));
    const int height = w >= h ? std::max(1, static_cast<int>(std::lround(size * (h / w)))) : size;

    QImage image(width, height, QImage::Format_RGB32);
    // A null image means the pixels could not be allocated, for instance under the address-space
    // limit.
    if (image.isNull())
        throw EPlatformError("Cannot make a thumbnail of " + std::to_string(width) + " x " +
                             std::to_string(height) + " pixels");
    image.fill(Qt::white);
    if (!b.IsEmpty()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        TQtCanvas canvas(painter, image.size());
        // A margin keeps the walls on the outline whole.
        const int margin = std::max(1, size / 32);
        // For the 256 x 128 example the margin is 8 and the plan is drawn into 8,8 to 248,120. The
        // max(margin + 1, …) keeps the right and bottom edges past the left and top ones even in a
        // 1-pixel image.
        graph.Print(canvas, {margin, margin, std::max(margin + 1, width - margin),
                             std::max(margin + 1, height - margin)});
    }

    const QString name = QString::fromStdString(out.string());
    // QSaveFile writes beside the target and replaces it only on commit, so a failed or
    // interrupted save leaves no partial PNG.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        throw EPlatformError("Cannot write the thumbnail " + out.string());
}

void ThumbnailLimits(unsigned seconds, std::uint64_t addressBytes)
{
    struct sigaction action = {};
    action.sa_handler = OnAlarm;
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(seconds);
    if (kAddressSanitizer)
        return;
    rlimit limit = {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    // Only ever lowered: a tighter limit set by the caller stays.
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > addressBytes) {
        // Only the soft limit is changed; the hard limit stays as it was.
        limit.rlim_cur = addressBytes;
        ::setrlimit(RLIMIT_AS, &limit);
    }
}
