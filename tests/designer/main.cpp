// SPDX-License-Identifier: Apache-2.0
// The designer's tests need a QApplication (widgets) before anything paints or shows a window, and
// the plan elements registered as the program registers them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "designer/planelements.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and recovery copies of the windows under test stay out of the user's folders.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("DomiplanTests"));
    RegisterPlanElements();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
