// SPDX-License-Identifier: Apache-2.0
// The designer's settings file (Domiplan.conf, INI) on untrusted bytes: written by hand, cut short
// by a full disk, left by another version. Whatever it says, the values the window takes from it stay
// within what it can use, and the listing picture sized from the options it keeps is made or refused
// with its error, never anything worse.
// Seeds: fuzz/seeds/designer_settings. Run with QT_QPA_PLATFORM=offscreen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "designer/listing/listing.h"
#include "designer/planelements.h"
#include "designer/rooms.h"
#include "designer/ui/designersettings.h"
#include "designer/ui/listingdialog.h"
#include "diagram/graphcontrol.h"
#include "diagram/graphlink.h"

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
        static char name[] = "designer_settings_fuzz";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
        RegisterPlanElements();
        TGraphLink::CreateNew<TWallLine>(&Graph, nullptr, {{0, 0}, {200, 0}, {200, 160}, {0, 160}, {0, 0}},
                                         nullptr);
        Graph.InsertNode({80, 60, 120, 80}, &TFPTextBoxNode::ClassInfo)->SetText(u"卧");
        Areas = MeasurePlan(Graph);
    }
    QTemporaryDir Folder;
    TGraphControl Graph;
    TPlanAreas Areas;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TSetUp setUp;
    const QString path = setUp.Folder.filePath(QStringLiteral("Domiplan.conf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail("cannot write the settings");
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const QSettings settings(path, QSettings::IniFormat);

    const uint64_t limit = DocumentSizeLimitSetting(settings);
    if (limit < (uint64_t{1} << 20) || limit > (uint64_t{1} << 40))
        Fail("the document size limit is out of its range");
    const int interval = RecoveryIntervalSetting(settings);
    if (interval < 1 || interval > 3600)
        Fail("the recovery interval is out of its range");
    const QUrl help = HelpUrlSetting(settings);
    if (help.scheme() != QLatin1String("https") && help.scheme() != QLatin1String("http"))
        Fail("the help address is no web page");

    TListingOptions options = TListingDialog::SettingsOptions(settings);
    if (options.JpegQuality < 1 || options.JpegQuality > 100)
        Fail("the JPEG quality is out of its range");
    // The logo is a file the user chose; a name in the settings is not read here.
    options.Logo.clear();
    try {
        const QSize picture = ListingSize(setUp.Graph, setUp.Areas, options);
        if (picture.width() < kMinListingSide || picture.height() < kMinListingSide ||
            picture.width() > kMaxListingSide || picture.height() > kMaxListingSide)
            Fail("a listing picture's size beyond the limits was accepted");
        // Small ones are drawn too, as the preview would.
        if (static_cast<int64_t>(picture.width()) * picture.height() <= 400 * 400)
            (void)RenderListing(setUp.Graph, setUp.Areas, options);
    } catch (const EListingError&) {
        // Sizes beyond the limits are refused with their message.
    }
    return 0;
}
