// The designer's tests need a QApplication (widgets) before anything paints or shows a window, and
// the plan elements registered as the program registers them.
#include <gtest/gtest.h>

#include <QApplication>

#include "designer/planelements.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("DomiplanTests"));
    RegisterPlanElements();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
