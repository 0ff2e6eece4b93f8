/*
 * Runs the tests with the Inventor database initialised, which their fields need.
 */
#include <Inventor/SoDB.h>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    SoDB::init();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    SoDB::finish();
    return result;
}
