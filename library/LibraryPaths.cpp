/*
 * Turns the paths stored in library files into paths on disk and decides which of them may be
 * written or deleted. onDisk does the translation, and the existence test, the containment test
 * and the deletion each go through it, so they agree on which file a stored path means. insideBase
 * guards the two functions that change the disk, folder creation and removal. The folders live in
 * file-level variables that setFolders must fill first; while the base is empty, insideBase
 * refuses every path.
 */
#include "library/LibraryPaths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/MwCurrentFolder.h"

namespace fs = std::filesystem;

namespace {
std::string g_base;
std::string g_types[4];   // material, object, texture, transform

// "a/../b" and "." left as they are: only the spelling of names is looked up.
fs::path matchCase(const fs::path &path)
{
    std::error_code ec;
    if (fs::exists(path, ec))
        return path;
    // Walks down from the root and corrects one component at a time. After the first name with no
    // match in any case, the rest is appended as given, so a file about to be created keeps its
    // requested spelling.
    fs::path found = path.root_path();
    bool searching = true;
    for (const fs::path &part : path.relative_path()) {
        const std::string name = part.string();
        fs::path next = found / part;
        if (searching && name != "." && name != ".." && !fs::exists(next, ec)) {
            bool matched = false;
            for (fs::directory_iterator it(found.empty() ? fs::path(".") : found, ec), end; !ec && it != end;
                 it.increment(ec)) {
                if (LibraryPaths::sameIgnoringCase(it->path().filename().string(), name)) {
                    next = found / it->path().filename();
                    matched = true;
                    break;
                }
            }
            searching = matched;
        }
        found = next;
    }
    return found;
}

fs::path normalFolder(const std::string &folder)
{
    std::error_code ec;
    // Resolves links and ".." for the part that exists and tidies the rest by text alone, so a
    // file not yet created can be tested too.
    fs::path p = fs::weakly_canonical(fs::path(folder), ec);
    return ec ? fs::path(folder).lexically_normal() : p;
}
}  // namespace

void LibraryPaths::setFolders(const std::string &base, const std::string &texture,
                              const std::string &material, const std::string &object,
                              const std::string &xform)
{
    // The slots follow the category index, not the parameter order: texture is the second argument
    // but goes to slot 2.
    g_base = base;
    g_types[0] = material;
    g_types[1] = object;
    g_types[2] = texture;
    g_types[3] = xform;
}

const std::string &LibraryPaths::baseFolder() { return g_base; }

const std::string &LibraryPaths::typeFolder(int categoryIndex)
{
    static const std::string none;
    return categoryIndex >= 0 && categoryIndex < 4 ? g_types[categoryIndex] : none;
}

std::string LibraryPaths::onDisk(const std::string &stored)
{
    std::string p = stored;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty() || p[0] != '/') {
        std::string base = MwCurrentFolder::get();
        if (base.empty() || base.back() != '/')
            base += '/';
        p = base + p;
    }
    // p cannot be empty here. With current folder "/lib", "Material\a.wrl" has become
    // "/lib/Material/a.wrl".
    const bool folder = p.back() == '/';
    std::string r = matchCase(fs::path(p)).string();
    if (folder && (r.empty() || r.back() != '/'))
        r += '/';
    return r;
}

bool LibraryPaths::fileExists(const std::string &stored)
{
    if (stored.empty() || stored.find_first_of("*?") != std::string::npos)
        return false;
    std::error_code ec;
    return fs::is_regular_file(onDisk(stored), ec);
}

bool LibraryPaths::insideBase(const std::string &stored)
{
    if (stored.empty() || g_base.empty())
        return false;
    const fs::path base = normalFolder(g_base);
    const fs::path target = normalFolder(onDisk(stored));
    auto b = base.begin(), t = target.begin();
    for (; b != base.end(); ++b, ++t) {
        if (b->empty())
            continue;   // the empty name after a trailing separator
        if (t == target.end() || *b != *t)
            return false;
    }
    // The base folder itself does not count as inside; something must follow it. Comparing whole
    // components keeps "/lib2/x" out of "/lib".
    return t != target.end();
}

void LibraryPaths::makeParentFolders(const std::string &diskPath)
{
    const fs::path parent = fs::path(diskPath).parent_path();
    std::error_code ec;
    // The added "/x" lets the base folder itself pass as a parent.
    if (!parent.empty() && insideBase(parent.string() + "/x"))
        fs::create_directories(parent, ec);
}

bool LibraryPaths::removeInsideBase(const std::string &stored)
{
    if (!insideBase(stored))
        return false;
    std::error_code ec;
    return fs::remove(onDisk(stored), ec);
}

std::string LibraryPaths::fileNamePart(const std::string &path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string LibraryPaths::lowerCase(std::string text)
{
    // tolower needs a non-negative value, hence the cast for bytes above 127.
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool LibraryPaths::sameIgnoringCase(const std::string &a, const std::string &b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
                  return std::tolower(x) == std::tolower(y);
              });
}
