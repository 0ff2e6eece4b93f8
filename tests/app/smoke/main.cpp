/*
 * Runs the linked GoogleTest tests under one Qt application.
 */
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "tests/support/DisplayTests.h"

int main(int argc, char **argv)
{
    // Comes first because QGuiApplication aborts the process when its display platform cannot
    // start.
    if (qbtest::skipWithoutDisplay(argc, argv))
        return qbtest::kSkippedExit;
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return qbtest::displayTestResult(RUN_ALL_TESTS());
}
