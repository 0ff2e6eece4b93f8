// The display tests need a widget application with one GL share group;
// listing the tests needs neither, so it works without a display.
#include "tests/support/QbTest.h"
#include "tests/support/DisplayTests.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char **argv)
{
    if (qbtest::skipWithoutDisplay(argc, argv))
        return qbtest::kSkippedExit;
    const bool listing = qbtest::listingTests(argc, argv);
    std::unique_ptr<QApplication> app;
    if (!listing) {
        QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        app = std::make_unique<QApplication>(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    qbtest::startEngine();
    return qbtest::displayTestResult(RUN_ALL_TESTS());
}
