#include <QGuiApplication>
#include <gtest/gtest.h>

#include "tests/support/DisplayTests.h"

#include <Inventor/SoDB.h>

int main(int argc, char **argv)
{
    if (qbtest::skipWithoutDisplay(argc, argv))
        return qbtest::kSkippedExit;
    QGuiApplication app(argc, argv);
    // The scene library reads the saved worlds back.
    SoDB::init();
    ::testing::InitGoogleTest(&argc, argv);
    return qbtest::displayTestResult(RUN_ALL_TESTS());
}
