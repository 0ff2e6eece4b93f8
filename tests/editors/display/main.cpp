#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Profile.h"
#include "tests/support/QbTest.h"

int main(int argc, char **argv)
{
    qbtest::startEngine();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
