#include "core/MwModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <string>
#include <unistd.h>

void *MwModule::open(const char *builtPath, const char *fileName)
{
    std::string beside;
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        beside.assign(exe, static_cast<size_t>(n));
        beside = beside.substr(0, beside.rfind('/') + 1) + fileName;
    }
    for (const std::string &path : {std::string(builtPath ? builtPath : ""), beside})
        if (!path.empty())
            if (void *h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
                return h;
    return nullptr;
}
