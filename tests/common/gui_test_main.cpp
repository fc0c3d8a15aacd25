// SPDX-License-Identifier: Apache-2.0
// The main of the test programs that draw or measure text: the process's QGuiApplication comes first
// (on the offscreen platform unless the environment names another), before any test makes a canvas.
#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
