#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/DisplayTests.h"

int main(int argc, char **argv)
{
    if (qbtest::skipWithoutDisplay(argc, argv))
        return qbtest::kSkippedExit;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return qbtest::displayTestResult(RUN_ALL_TESTS());
}
