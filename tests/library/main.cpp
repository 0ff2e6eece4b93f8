#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/QbTest.h"

int main(int argc, char **argv)
{
    // The libraries need no display: a core application is enough.
    QCoreApplication app(argc, argv);
    qbtest::startEngine();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
