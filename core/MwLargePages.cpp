#include "core/MwLargePages.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const char kTunables[] = "GLIBC_TUNABLES";
const char kLargePages[] = "glibc.malloc.hugetlb=1";
// Set for the restarted process: "+" and the caller's tunables, or "-" when
// it had none.
const char kRestarted[] = "QB_LARGE_PAGES_RESTART";
// The heap grows by this much before large pages back it: each is 2 MB,
// and the last one is mostly empty while the heap grows into it.
constexpr std::ptrdiff_t kLargeFrom = 8 << 20;
// The heap's end at the start while large pages wait (null once they back
// the heap, or when the program runs without them).
std::atomic<const char *> g_heapStart{nullptr};

bool systemOffersLargePages()
{
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(f, modes);
    return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

void restoreTunables(const char *own)
{
    if (own)
        setenv(kTunables, own, 1);
    else
        unsetenv(kTunables);
    unsetenv(kRestarted);
}

}  // namespace

void mwUseLargePages(char **argv)
{
    if (const char *mark = std::getenv(kRestarted)) {
        restoreTunables(mark[0] == '+' ? mark + 1 : nullptr);
        if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0)
            g_heapStart = static_cast<const char *>(sbrk(0));
        return;
    }
    const char *found = std::getenv(kTunables);
    const std::string own = found ? found : "";
    if (own.find("glibc.malloc.hugetlb") != std::string::npos || !systemOffersLargePages())
        return;
    // Under valgrind a restart would leave the tool behind.
    if (const char *preload = std::getenv("LD_PRELOAD"))
        if (std::strstr(preload, "vgpreload"))
            return;
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return;
    self[n] = '\0';
    setenv(kRestarted, (found ? "+" + own : std::string("-")).c_str(), 1);
    setenv(kTunables, (own.empty() ? std::string(kLargePages) : own + ":" + kLargePages).c_str(), 1);
    execv(self, argv);
    restoreTunables(found ? own.c_str() : nullptr);
}

void mwLargePagesOnceLarge(size_t textRead)
{
    const char *start = g_heapStart.load(std::memory_order_relaxed);
    if (!start || (textRead < size_t(kLargeFrom) && static_cast<const char *>(sbrk(0)) - start < kLargeFrom))
        return;
    if (g_heapStart.exchange(nullptr))
        prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
}
