// main() of the display test binaries: a GUI application object for the
// off-screen context, then the scene core. Listing the tests needs neither,
// so it works without a display.
#include "tests/support/QbTest.h"
#include "tests/support/DisplayTests.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char **argv)
{
    if (qbtest::skipWithoutDisplay(argc, argv))
        return qbtest::kSkippedExit;
    const bool listing = qbtest::listingTests(argc, argv);
    std::unique_ptr<QGuiApplication> app;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!listing)
        app = std::make_unique<QGuiApplication>(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qbtest::startEngine();
    return qbtest::displayTestResult(RUN_ALL_TESTS());
}
