// main() of the key framer's end-to-end tests: a GUI application for the
// screen grabs, and the scene library alone (none of the editor's node
// classes), so that saved worlds are read as any other browser reads them.
#include <Inventor/SoDB.h>

#include <QGuiApplication>

#include <gtest/gtest.h>

#include "tests/support/DisplayTests.h"

#include <memory>

int main(int argc, char **argv)
{
    if (qbtest::skipWithoutDisplay(argc, argv))
        return qbtest::kSkippedExit;
    // Listing the tests needs no display.
    std::unique_ptr<QGuiApplication> app;
    if (!qbtest::listingTests(argc, argv)) {
        app = std::make_unique<QGuiApplication>(argc, argv);
        SoDB::init();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return qbtest::displayTestResult(RUN_ALL_TESTS());
}
