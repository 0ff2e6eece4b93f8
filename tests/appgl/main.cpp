// main() of the pane-drawing tests: the widget application (for the editor's
// windows) only when tests run, so that listing them needs no display.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "tests/support/DisplayTests.h"

int main(int argc, char **argv)
{
    if (qbtest::skipWithoutDisplay(argc, argv))
        return qbtest::kSkippedExit;
    const bool listing = qbtest::listingTests(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    std::unique_ptr<QApplication> app;
    if (!listing) {
        app = std::make_unique<QApplication>(argc, argv);
        MwRegistration::init();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return qbtest::displayTestResult(RUN_ALL_TESTS());
}
