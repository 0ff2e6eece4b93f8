// The program's start with large memory pages: one restart in place, the
// caller's arguments and environment kept, the caller's own choice kept,
// large pages only once the heap has grown.
#include "tests/support/QbTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLibraryAllocator = false;   // the sanitizer's allocator takes no tunables
#else
constexpr bool kLibraryAllocator = true;
#endif

bool systemOffers(const char *mode)
{
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(f, modes);
    return modes.find(std::string("[") + mode + "]") != std::string::npos;
}

struct ProbeRun {
    int starts = 0;
    bool onePid = true;
    std::string args, tunables, mark;
    long smallKb = -1, hugeKb = -1;
};

ProbeRun runProbe(const std::string &environment)
{
    ProbeRun run;
    const std::string text =
        qbtest::commandOutput("env " + environment + " '" QB_PAGES_PROBE "' --first 'two words' 2>&1");
    std::string pid;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "start") {
            run.starts++;
            run.onePid = run.onePid && (pid.empty() || pid == value);
            pid = value;
        } else if (key == "args") {
            run.args = value;
        } else if (key == "tunables") {
            run.tunables = value;
        } else if (key == "mark") {
            run.mark = value;
        } else if (key == "small") {
            run.smallKb = std::atol(value.c_str());
        } else if (key == "huge") {
            run.hugeKb = std::atol(value.c_str());
        }
    }
    return run;
}

TEST(LargePages, TheProgramRestartsOnceInPlaceAndKeepsWhatItWasGiven)
{
    const bool offered = systemOffers("always") || systemOffers("madvise");
    struct Case {
        const char *environment;   // for env(1)
        bool restarts;
        const char *tunablesAfter;
    } cases[] = {
        {"-u GLIBC_TUNABLES", offered, "-"},
        {"GLIBC_TUNABLES=glibc.malloc.tcache_count=7", offered, "glibc.malloc.tcache_count=7"},
        // The caller chose: no restart, ordinary pages.
        {"GLIBC_TUNABLES=glibc.malloc.hugetlb=0", false, "glibc.malloc.hugetlb=0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.environment);
        const ProbeRun run = runProbe(c.environment);
        EXPECT_EQ(run.starts, c.restarts ? 2 : 1);
        EXPECT_TRUE(run.onePid);
        EXPECT_EQ(run.args, "--first two words");
        // What the program starts gets the caller's environment.
        EXPECT_EQ(run.tunables, c.tunablesAfter);
        EXPECT_EQ(run.mark, "-");
        // Large pages back the heap after a restart once it has grown (a
        // small heap has none); without a restart, only a system that gives
        // them to every process has any.
        if (systemOffers("madvise")) {
            EXPECT_EQ(run.smallKb, 0);
        }
        if (c.restarts && kLibraryAllocator) {
            EXPECT_GE(run.hugeKb, 32 * 1024);
        } else if (systemOffers("madvise")) {
            EXPECT_EQ(run.hugeKb, 0);
        }
    }
}

}  // namespace
