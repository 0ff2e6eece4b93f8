#include "core/MwLargePages.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const char kTunables[] = "GLIBC_TUNABLES";
const char kLargePages[] = "glibc.malloc.hugetlb=1";
// Set for the restarted process: "+" and the caller's tunables, or "-" when
// it had none.
const char kRestarted[] = "QB_LARGE_PAGES_RESTART";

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
