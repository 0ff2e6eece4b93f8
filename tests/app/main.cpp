#include <QApplication>
#include <gtest/gtest.h>

#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"

int main(int argc, char **argv)
{
    MwRegistration::init();
    // Headless tests: no display is needed, also when ctest lists them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
