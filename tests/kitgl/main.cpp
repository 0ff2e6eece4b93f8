// The display tests need a widget application with one GL share group;
// listing the tests needs neither, so it works without a display.
#include "tests/support/QbTest.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            listing = true;
    std::unique_ptr<QApplication> app;
    if (!listing) {
        QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        app = std::make_unique<QApplication>(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    qbtest::startEngine();
    return RUN_ALL_TESTS();
}
