// The main() of a display test binary: when there is no X display to draw on
// (none named, or the toolkit told to draw off screen) it runs nothing and
// ends with kSkippedExit, which ctest reports as Skipped; so does a run in
// which a case skipped itself. A display test never passes unseen.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qbtest {

// The display tests' SKIP_RETURN_CODE (tests/CMakeLists.txt).
constexpr int kSkippedExit = 77;

// Whether the arguments only ask for the list of tests (that needs no display).
inline bool listingTests(int argc, char **argv)
{
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    return false;
}

// An X display is named and the toolkit draws on it.
inline bool displayAvailable()
{
    const char *display = std::getenv("DISPLAY");
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    return display && *display && (!platform || !*platform || std::strcmp(platform, "xcb") == 0);
}

// Call first in main(): true when the binary must end at once with
// kSkippedExit (it says why).
inline bool skipWithoutDisplay(int argc, char **argv)
{
    if (listingTests(argc, argv) || displayAvailable())
        return false;
    std::fprintf(stderr, "No X display to draw on: the display tests are skipped.\n");
    return true;
}

// The end of main(): the result of the run, kSkippedExit when nothing failed
// but a case was skipped.
inline int displayTestResult(int result)
{
    if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return kSkippedExit;
    return result;
}

}  // namespace qbtest
