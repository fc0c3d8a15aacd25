// SPDX-License-Identifier: Apache-2.0
// The updater tests need an application object for the network and widget parts.
#include <QApplication>
#include <QNetworkProxy>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Requests go to the tests' own server on 127.0.0.1, never through a proxy of the environment.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
