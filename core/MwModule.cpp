/*
 * Loads a shared library by full path from two folders worked out from the running executable's
 * own location.
 */
#include "core/MwModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <string>
#include <unistd.h>

void *MwModule::open(const char *fileName)
{
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0 || !fileName || !*fileName)
        return nullptr;
    std::string folder(exe, static_cast<size_t>(n));
    // The slash stays, so /opt/bin/qbbuild gives /opt/bin/ here.
    folder.erase(folder.rfind('/') + 1);
    for (const std::string &path : {folder + fileName, folder + kInstallFolder + fileName})
        if (void *h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return h;
    return nullptr;
}
