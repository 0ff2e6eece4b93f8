/*
 * Runs the tests, then deletes the temporary folders they created, ignoring deletion errors, and
 * returns the test result.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "MediaTestUtil.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    for (const std::string &dir : mediatest::createdDirs())
        std::filesystem::remove_all(dir, ec);
    return result;
}
