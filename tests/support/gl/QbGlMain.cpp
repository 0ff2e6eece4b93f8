// main() of the display test binaries: a GUI application object for the
// off-screen context, then the scene core.
#include "tests/support/QbTest.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qbtest::startEngine();
    return RUN_ALL_TESTS();
}
