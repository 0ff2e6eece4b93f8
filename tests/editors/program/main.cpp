#include <QGuiApplication>
#include <gtest/gtest.h>

#include <Inventor/SoDB.h>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The scene library reads the saved worlds back.
    SoDB::init();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
