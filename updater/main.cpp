// SPDX-License-Identifier: Apache-2.0
// Novelta: started by the designer with the path of its configuration file.
#include <QApplication>

#include "i18n/translations.h"
#include "platform/debug.h"
#include "updater/noveltaform.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Novelta");
    SetDebugProgramName("Novelta");
    // English where the user's locale is not Chinese; Qt's own texts (Yes, No) follow.
    const TTranslations translations(QStringLiteral("novelta"));
    return RunNovelta(QApplication::arguments().mid(1));
}
