#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/QbTest.h"

int main(int argc, char **argv)
{
    // Headless tests: no display is needed, also when ctest lists them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qbtest::startEngine();
    return RUN_ALL_TESTS();
}
