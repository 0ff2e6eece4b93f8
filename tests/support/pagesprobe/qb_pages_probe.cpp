// Starts as the program does (core/MwLargePages.h), then says what it runs
// with: a line "start <pid>" from each start before the switch, then
// "args <arguments>", "tunables <GLIBC_TUNABLES or ->", "mark <- or set>",
// then fills its heap in small blocks, as a read does, asking for large
// pages after each: "small <kB>", the large pages behind the first 4 MB,
// and "huge <kB>", those behind the whole 64 MB.
#include "core/MwLargePages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    std::printf("start %d\n", int(getpid()));
    std::fflush(stdout);
    mwUseLargePages(argv);
    std::printf("args");
    for (int i = 1; i < argc; i++)
        std::printf(" %s", argv[i]);
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("\ntunables %s\nmark %s\n", tunables ? tunables : "-",
                std::getenv("QB_LARGE_PAGES_RESTART") ? "set" : "-");
    auto hugeKb = [] {
        long kb = 0;
        std::ifstream smaps("/proc/self/smaps_rollup");
        for (std::string line; std::getline(smaps, line);)
            if (line.rfind("AnonHugePages:", 0) == 0)
                kb = std::atol(line.c_str() + 14);
        return kb;
    };
    std::vector<char *> blocks;
    auto fillTo = [&blocks](std::size_t mb) {
        constexpr std::size_t kBlock = 4000;
        while (blocks.size() * kBlock < (mb << 20)) {
            blocks.push_back(static_cast<char *>(std::malloc(kBlock)));
            std::memset(blocks.back(), 1, kBlock);
            mwLargePagesOnceLarge();
        }
    };
    fillTo(4);
    std::printf("small %ld\n", hugeKb());
    fillTo(64);
    std::printf("huge %ld\n", hugeKb());
    for (char *b : blocks)
        std::free(b);
    return 0;
}
