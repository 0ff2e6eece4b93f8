/*
 * Turns a url into a local path by trying candidate folders in a fixed order and taking the first
 * where a regular file exists. Readers feed the first candidate through a per-thread stack, so
 * reads on different threads do not disturb each other, while the document hook is shared by all
 * threads. Each push needs a matching pop on the same thread, which the scope object provides.
 */
#include "core/MwPathResolver.h"

#include "core/MwCurrentFolder.h"
#include "core/MwLocalFile.h"

#include <Inventor/SbString.h>
#include <Inventor/SoInput.h>
#include <Inventor/lists/SbStringList.h>

#include <atomic>
#include <vector>

namespace {
thread_local std::vector<std::string> t_bases;
std::atomic<MwPathResolver::DocumentFolderFn> g_documentFolder{nullptr};

bool exists(const std::string &path) { return MwLocalFile::isRegular(path); }

std::string join(const std::string &folder, const std::string &name)
{
    // Without this case an empty folder would turn "a.png" into "/a.png", a path at the root.
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string folderOf(const std::string &path)
{
    // "/a.wrl" gives "/", "w/a.wrl" gives "w", and a bare "a.wrl" gives an empty string.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

std::string MwPathResolver::resolve(const std::string &url, const SoNode *node)
{
    std::string path = url;
    for (char &c : path)
        if (c == '\\')
            c = '/';
    if (path.compare(0, 5, "file:") == 0) {
        path.erase(0, 5);
        // "file:///x" and "file://host/x" name local paths.
        if (path.compare(0, 3, "///") == 0)
            path.erase(0, 2);
        else if (path.compare(0, 2, "//") == 0) {
            // "//host/x" becomes "/x"; with no slash after the host the path is empty and the url
            // is returned unchanged.
            size_t slash = path.find('/', 2);
            path = slash == std::string::npos ? std::string() : path.substr(slash);
        }
    }
    if (path.empty())
        return url;
    // Absolute paths skip the existence check.
    if (path[0] == '/')
        return path;

    // Only the innermost base is tried, not the worlds around it.
    if (!t_bases.empty()) {
        std::string p = join(t_bases.back(), path);
        if (exists(p))
            return p;
    }
    // Loaded once, so the pointer tested is the one called even if another thread replaces the
    // hook.
    if (DocumentFolderFn fn = g_documentFolder.load()) {
        std::string folder = fn(node);
        if (!folder.empty()) {
            std::string p = join(folder, path);
            if (exists(p))
                return p;
        }
    }
    const SbStringList &dirs = SoInput::getDirectories();
    for (int i = 0; i < dirs.getLength(); i++) {
        std::string p = join(dirs[i]->getString(), path);
        if (exists(p))
            return p;
    }
    std::string p = MwCurrentFolder::resolve(path);
    if (exists(p))
        return p;
    return url;
}

void MwPathResolver::pushBaseFolder(const std::string &folder) { t_bases.push_back(folder); }

void MwPathResolver::popBaseFolder()
{
    if (!t_bases.empty())
        t_bases.pop_back();
}

std::string MwPathResolver::currentBaseFolder() { return t_bases.empty() ? std::string() : t_bases.back(); }

void MwPathResolver::setDocumentFolderHook(DocumentFolderFn fn) { g_documentFolder.store(fn); }

std::string MwPathResolver::BaseFolderScope::folderOf(const std::string &path)
{
    // The "::" picks the file-local function; unqualified, this would call itself without end.
    std::string folder = ::folderOf(path);
    if (folder.empty())
        return MwCurrentFolder::get();
    if (folder[0] != '/')
        folder = MwCurrentFolder::resolve(folder);
    return folder;
}

MwPathResolver::BaseFolderScope::BaseFolderScope(const std::string &worldPath)
{
    pushBaseFolder(folderOf(worldPath));
}

MwPathResolver::BaseFolderScope::~BaseFolderScope() { popBaseFolder(); }
