// Starts as the program does (core/MwLargePages.h), then says what it runs
// with: a line "start <pid>" from each start before the switch, then
// "args <arguments>", "tunables <GLIBC_TUNABLES or ->", "mark <- or set>",
// and "huge <kB>", the large pages backing 64 MB it has just filled.
#include "core/MwLargePages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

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
    const std::size_t size = std::size_t(64) << 20;
    char *block = static_cast<char *>(std::malloc(size));
    std::memset(block, 1, size);
    long huge = 0;
    std::ifstream smaps("/proc/self/smaps_rollup");
    for (std::string line; std::getline(smaps, line);)
        if (line.rfind("AnonHugePages:", 0) == 0)
            huge = std::atol(line.c_str() + 14);
    std::printf("huge %ld\n", huge);
    std::free(block);
    return 0;
}
