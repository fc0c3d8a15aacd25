// SPDX-License-Identifier: Apache-2.0
#include "designer/ui/designersettings.h"

#include <algorithm>

uint64_t DocumentSizeLimitSetting(const QSettings& settings)
{
    const qlonglong mb = settings.value(QStringLiteral("Documents/MaxSizeMB"), 1024).toLongLong();
    return static_cast<uint64_t>(std::clamp<qlonglong>(mb, 1, qlonglong{1} << 20)) << 20;
}

int RecoveryIntervalSetting(const QSettings& settings)
{
    return std::clamp(settings.value(QStringLiteral("Recovery/IntervalSeconds"), 30).toInt(), 1, 3600);
}

QUrl HelpUrlSetting(const QSettings& settings)
{
    const QUrl fallback(QStringLiteral("https://domiplan.example/help"));
    const QUrl url(settings.value(QStringLiteral("HelpUrl")).toString(), QUrl::StrictMode);
    // Only a web page: a setting must not make the Help key start a program or open a local file.
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return fallback;
    return url;
}
