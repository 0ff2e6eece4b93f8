/*
 * Decides by extension whether a geometry file can be imported, and hands the reading itself to a
 * function looked up in a separately loaded module. read() checks claims() first, resolves the
 * path against the current folder, then calls the module; a claimed file that yields no scene
 * leaves a line in the error log.
 */
#include "nodes/MwImportFilter.h"

#include "core/MwCurrentFolder.h"
#include "core/MwModule.h"
#include "core/MwRuntime.h"

#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <string>

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool endsWith(const std::string &s, const char *suffix)
{
    const std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The reading proper lives in a module (nodes/assimp/) loaded on the first
// import: its library is large, and most runs import nothing.
using ReadSceneFn = SoNode *(*)(const char *path, std::string *error);

ReadSceneFn loadReader()
{
    void *module = MwModule::open("libqbassimp.so");
    return module ? reinterpret_cast<ReadSceneFn>(::dlsym(module, "qbImportReadScene")) : nullptr;
}

}  // namespace

bool MwImportFilter::claims(const char *path)
{
    if (!path)
        return false;
    const std::string l = lower(path);
    return endsWith(l, ".raw") || endsWith(l, ".cob") || endsWith(l, ".obj") || endsWith(l, ".3ds");
}

SoNode *MwImportFilter::read(const char *path)
{
    if (!claims(path))
        return nullptr;
    const std::string full = MwCurrentFolder::resolve(path);
    // Looked up once per process: a failed load is remembered too, so later imports do not try
    // again.
    static const ReadSceneFn readScene = loadReader();
    // Reported as it stands when the module or its function is missing.
    std::string error = "the import module cannot be loaded";
    SoNode *scene = readScene ? readScene(full.c_str(), &error) : nullptr;
    if (!scene)
        MwRuntime::appendToErrorLog("Import: cannot read \"" + MwRuntime::logText(full) + "\": " + MwRuntime::logText(error));
    return scene;
}
