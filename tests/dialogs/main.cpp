#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/MwRuntime.h"
#include "platform/Profile.h"

int main(int argc, char **argv)
{
    MwRuntime::init();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Dialog positions and increments go to a profile of this run only.
    QTemporaryDir dir;
    Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
