/*
 * Keeps one folder string behind a mutex, taken from the process on first use unless set earlier,
 * and joins relative paths to it.
 */
#include "core/MwCurrentFolder.h"

#include <mutex>
#include <unistd.h>

namespace {
std::mutex g_mutex;
std::string g_folder;
bool g_set = false;

std::string processFolder()
{
    char buf[4096];
    if (getcwd(buf, sizeof buf))
        return buf;
    return ".";
}
}  // namespace

std::string MwCurrentFolder::get()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_set) {
        g_folder = processFolder();
        g_set = true;
    }
    return g_folder;
}

void MwCurrentFolder::set(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder = folder;
    // Stops at one character, so "/" survives while "/data//" becomes "/data".
    while (g_folder.size() > 1 && (g_folder.back() == '/' || g_folder.back() == '\\'))
        g_folder.pop_back();
    g_set = true;
}

std::string MwCurrentFolder::resolve(const std::string &path)
{
    if (!path.empty() && (path[0] == '/' || path[0] == '\\'))
        return path;
    // get() locks the non-recursive mutex itself, so it must not be held here.
    std::string base = get();
    if (base.empty() || base.back() != '/')
        base += '/';
    return base + path;
}
