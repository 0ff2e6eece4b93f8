/*
 * Runs the display tests, or exits as skipped without a display; node types are registered first,
 * and the profile lives in a temporary folder that goes when main ends.
 */
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "platform/Profile.h"
#include "tests/support/DisplayTests.h"

int main(int argc, char **argv)
{
    if (qbtest::skipWithoutDisplay(argc, argv))
        return qbtest::kSkippedExit;
    MwRegistration::init();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    ::testing::InitGoogleTest(&argc, argv);
    return qbtest::displayTestResult(RUN_ALL_TESTS());
}
