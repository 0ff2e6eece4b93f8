// One world read in a process of its own, by our reader or by the scene
// library's: `bench_read_ours <world> [reads]` and `bench_read_peer <world>
// [reads]` (the same source built twice; the peer links only the library).
// Each read is followed by the release of what it made. Prints a line per
// read, "read <seconds> release <seconds> after <MB> faults <count>" (resident
// memory after the release; page faults during the read, each a fresh page
// the read touched), and last "peak <MB>", the process's peak resident memory.
// Before the first read, "start <MB>": the resident memory of the process
// with its classes set up. bench_peer runs both alternately.
#ifdef QB_READ_OURS
#include "core/MwLargePages.h"
#include "core/MwRuntime.h"
#include <Inventor/nodes/SoNode.h>
#include "nodes/MwRegistration.h"
#else
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoSeparator.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <sys/resource.h>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double statusMb(const char *key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(f, line))
        if (line.compare(0, n, key) == 0)
            return std::atol(line.c_str() + n + 1) / 1024.0;
    return -1;
}

long pageFaults()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

SoNode *readWorld(const char *path)
{
#ifdef QB_READ_OURS
    SoNode *n = MwRuntime::readFile(path, TRUE);
#else
    SoInput in;
    if (!in.openFile(path))
        return nullptr;
    SoNode *n = SoDB::readAll(&in);
#endif
    if (n)
        n->ref();
    return n;
}

}  // namespace

int main(int argc, char **argv)
{
    // Run without a world (make bench runs every benchmark with its own
    // options), it only says what it is for.
    if (argc < 2 || std::strncmp(argv[1], "--", 2) == 0) {
        std::printf("usage: %s <world> [reads] (bench_peer runs it)\n", argv[0]);
        return 0;
    }
    const int reads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
#ifdef QB_READ_OURS
    // As the program runs, unless GLIBC_TUNABLES says otherwise (bench_peer
    // chooses it for each side).
    mwUseLargePages(argv);
    MwRegistration::init();
#else
    SoDB::init();
#endif
    std::printf("start %.1f\n", statusMb("VmRSS:"));
    for (int i = 0; i < reads; i++) {
        const long faults0 = pageFaults();
        const Clock::time_point t0 = Clock::now();
        SoNode *world = readWorld(argv[1]);
        const double readSeconds = secondsSince(t0);
        const long faults = pageFaults() - faults0;
        if (!world)
            return 1;
        const Clock::time_point t1 = Clock::now();
        world->unref();
        const double releaseSeconds = secondsSince(t1);
        malloc_trim(0);
        std::printf("read %.4f release %.4f after %.1f faults %ld\n", readSeconds, releaseSeconds, statusMb("VmRSS:"),
                    faults);
    }
    std::printf("peak %.1f\n", statusMb("VmHWM:"));
    return 0;
}
