// main() of the display test binaries: a GUI application object for the
// off-screen context, then the scene core. Listing the tests needs neither,
// so it works without a display.
#include "tests/support/QbTest.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            listing = true;
    std::unique_ptr<QGuiApplication> app;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!listing)
        app = std::make_unique<QGuiApplication>(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qbtest::startEngine();
    return RUN_ALL_TESTS();
}
