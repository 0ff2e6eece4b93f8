/*
 * Runs the display-bound editor tests: it leaves early without a display, starts the engine before
 * QApplication, and points the profile at a temporary directory that vanishes with main.
 */
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Profile.h"
#include "tests/support/QbTest.h"
#include "tests/support/DisplayTests.h"

int main(int argc, char **argv)
{
    if (qbtest::skipWithoutDisplay(argc, argv))
        return qbtest::kSkippedExit;
    qbtest::startEngine();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    ::testing::InitGoogleTest(&argc, argv);
    return qbtest::displayTestResult(RUN_ALL_TESTS());
}
