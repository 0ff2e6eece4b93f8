/*
 * Keeps a list of categories for each of four kinds of library, with a pointer to the preferred
 * one, loaded from the profile on construction. Adding, marking, renaming and choosing a category
 * change the lists in memory, and nothing reaches the profile until Save. There Purge first drops
 * the marked categories along with their files, then SaveType writes what is left with the
 * preferred category in front. The preferred pointers point into the std::lists, whose elements
 * keep their addresses while others are added, moved or erased; a vector would leave them
 * dangling.
 */
#include "library/LibraryCategories.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "library/Library.h"
#include "library/LibraryPaths.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

namespace {
const QString kSection = QStringLiteral("Lib_Categories");
// Indexed by kind in the same order as the keys in kindKey. LoadType uses one index for both
// tables, so they must be changed together.
const char *const kDefaultFiles[4] = {"MATERIAL.LIB", "OBJECT.LIB", "TEXTURE.LIB", "XFORM.LIB"};

QString q(const std::string &s) { return QString::fromStdString(s); }

using LibraryPaths::sameIgnoringCase;
}  // namespace

const char *LibraryCategories::kindKey(int index)
{
    static const char *const keys[4] = {"Material_Category", "Object_Category", "Texture_Category",
                                        "Transform_Category"};
    return keys[index];
}

LibraryCategories::LibraryCategories()
{
    for (int i = 0; i < 4; ++i)
        LoadType(kindKey(i), i);
}

void LibraryCategories::LoadType(const std::string &key, int index)
{
    Profile &p = Profile::app();
    std::list<LibraryCategory> &list = m_lists[index];
    const int count = p.getInt(kSection, q(key), 0);
    // Without a stored count the kind starts with one default category in its type folder, so that
    // the list is not empty and CreateCategory has a folder to work from. It exists in memory
    // alone until Save.
    if (count <= 0) {
        list.push_front({0, LibraryPaths::typeFolder(index) + kDefaultFiles[index], "General Purpose"});
        m_preferred[index] = &list.front();
        return;
    }
    for (int n = 0; n < count; ++n) {
        const QString section = q(key + std::to_string(n));
        LibraryCategory c{0, p.getString(section, QStringLiteral("Name")).toStdString(),
                          p.getString(section, QStringLiteral("Desc")).toStdString()};
        // A section without a name or description is passed over, but n still advances. If that
        // happens to section 0, no category becomes preferred here and GetPreferred falls back to
        // the first in the list.
        if (c.filePath.empty() || c.description.empty())
            continue;
        if (n == 0) {
            list.push_front(c);
            m_preferred[index] = &list.front();
        } else {
            list.push_back(c);
        }
    }
}

LibraryCategory LibraryCategories::GetPreferred(int index) const
{
    // The record is returned by value, so the caller's copy stays valid after Save has erased or
    // moved the entry.
    if (m_preferred[index])
        return *m_preferred[index];
    return m_lists[index].empty() ? LibraryCategory() : m_lists[index].front();
}

std::vector<std::string> LibraryCategories::GetDescriptions(int index) const
{
    std::vector<std::string> out;
    for (const LibraryCategory &c : m_lists[index])
        if (!c.deleted)
            out.push_back(c.description);
    return out;
}

// The result points into the list: a change made through it, as in MarkDeleted and Rename, changes
// the store itself. It must not be kept across Save, which may erase the entry.
LibraryCategory *LibraryCategories::FindByDescription(int index, const std::string &description)
{
    for (LibraryCategory &c : m_lists[index])
        if (!c.deleted && sameIgnoringCase(c.description, description))
            return &c;
    return nullptr;
}

bool LibraryCategories::AddCategory(int index, const std::string &description)
{
    if (FindByDescription(index, description))
        return false;
    // The search above found nothing, so SetPreferred finds nothing either and goes on to
    // CreateCategory.
    SetPreferred(index, description);
    return true;
}

void LibraryCategories::SetPreferred(int index, const std::string &description)
{
    if (LibraryCategory *c = FindByDescription(index, description))
        m_preferred[index] = c;
    else
        CreateCategory(index, description);
}

// The new category gets a free file name in the folder of the kind's first category, which is why
// an empty list is refused. Only the record is made here, not the library file.
void LibraryCategories::CreateCategory(int index, const std::string &description)
{
    std::list<LibraryCategory> &list = m_lists[index];
    if (list.empty()) {
        showMessage(QStringLiteral("Invalid attempt to set a preferred library category"));
        return;
    }
    QString folder;
    DirectoryStack::GetFolder(q(list.front().filePath), folder);
    for (unsigned n = 0;; ++n) {
        char name[32];
        // The number is hexadecimal: n = 10 gives LibCatA.lib and n = 16 gives LibCat10.lib.
        std::snprintf(name, sizeof name, "LibCat%X.lib", n);
        const std::string candidate = folder.toStdString() + name;
        // Categories marked deleted count as used too. Their files are removed later by Purge, and
        // a new category sharing such a path would lose its file with them. The test on disk
        // further down covers files that no category names.
        const bool used = std::any_of(list.begin(), list.end(), [&](const LibraryCategory &c) {
            return sameIgnoringCase(c.filePath, candidate);
        });
        if (!used && !LibraryItem::FileExistsAt(candidate)) {
            list.push_front({0, candidate, description});
            m_preferred[index] = &list.front();
            return;
        }
    }
}

void LibraryCategories::MarkDeleted(int index, const std::string &description)
{
    const std::list<LibraryCategory> &list = m_lists[index];
    // Counts the categories still unmarked. With two left, the first call marks one; a second call
    // then counts 1 and changes nothing.
    if (std::count_if(list.begin(), list.end(), [](const LibraryCategory &c) { return !c.deleted; }) < 2)
        return;
    if (LibraryCategory *c = FindByDescription(index, description)) {
        c->deleted = 1;
        if (m_preferred[index] == c)
            m_preferred[index] = nullptr;
    }
}

// The renamed category also becomes the preferred one. An unknown old description changes nothing.
void LibraryCategories::Rename(const std::string &oldDescription, const std::string &newDescription, int index)
{
    if (LibraryCategory *c = FindByDescription(index, oldDescription)) {
        c->description = newDescription;
        m_preferred[index] = c;
    }
}

void LibraryCategories::Save()
{
    // Purge has to come first: SaveType writes the size of the list and every entry in it without
    // looking at the deleted mark.
    Purge();
    for (int index : {LibCatTexture, LibCatMaterial, LibCatObject, LibCatTransform})
        SaveType(kindKey(index), index);
}

void LibraryCategories::Purge()
{
    Profile &p = Profile::app();
    for (int index = 0; index < 4; ++index) {
        std::list<LibraryCategory> &list = m_lists[index];
        int n = 0;
        for (auto it = list.begin(); it != list.end();) {
            // The section number advances for kept and deleted entries alike, so sections 0 to
            // size - 1 all go. With three categories of which one is marked, sections 0, 1 and 2
            // are deleted and SaveType writes 0 and 1 anew, leaving no stale section 2.
            p.deleteSection(q(kindKey(index) + std::to_string(n++)));
            if (!it->deleted) {
                ++it;
                continue;
            }
            // The item files go before the library file, because their paths are read from it.
            DeleteItemFiles(it->filePath);
            std::remove(LibraryPaths::onDisk(it->filePath).c_str());
            if (m_preferred[index] == &*it)
                m_preferred[index] = nullptr;
            it = list.erase(it);
        }
    }
}

void LibraryCategories::SaveType(const std::string &key, int index)
{
    Profile &p = Profile::app();
    std::list<LibraryCategory> &list = m_lists[index];
    if (!p.writeInt(kSection, q(key), int(list.size()))) {
        showMessage(QStringLiteral("Could not record library category count in INI"));
        return;
    }
    // A kind without a preferred category keeps its first in section 0, so
    // that the next load finds every category.
    if (!m_preferred[index] && !list.empty())
        m_preferred[index] = &list.front();
    auto writeSection = [&p, &key](int n, const LibraryCategory &c) {
        const QString section = q(key + std::to_string(n));
        p.writeString(section, QStringLiteral("Name"), q(c.filePath));
        p.writeString(section, QStringLiteral("Desc"), q(c.description));
    };
    int n = 0;
    // With the list A, B, C and B preferred, section 0 gets B, then A and C get 1 and 2, and the
    // list becomes B, A, C. The splice moves the element without copying it, so the preferred
    // pointer stays valid for the comparison in the last loop.
    if (LibraryCategory *preferred = m_preferred[index]) {
        writeSection(n++, *preferred);
        // The preferred category leads the list from now on.
        for (auto it = list.begin(); it != list.end(); ++it)
            if (&*it == preferred) {
                list.splice(list.begin(), list, it);
                break;
            }
    }
    for (const LibraryCategory &c : list)
        if (&c != m_preferred[index])
            writeSection(n++, c);
}

void LibraryCategories::DeleteItemFiles(const std::string &libraryPath)
{
    // The type folder that appears furthest to the right decides the kind.
    struct Kind {
        const char *folder;
        int index;
    };
    const Kind kinds[] = {{"Material", LibCatMaterial}, {"Object", LibCatObject}, {"XForm", LibCatTransform},
                          {"Texture", LibCatTexture}};
    int decided = -1;
    size_t furthest = 0;
    for (const Kind &k : kinds) {
        // npos is the largest size_t, so min picks whichever separator was found. In
        // "Object/XForm/a.lib" Object is found at 0 and XForm at 7, so the library is read as one
        // of transforms. The match is case-sensitive, and a path with none of the folders deletes
        // nothing.
        const size_t at = std::min(libraryPath.find(std::string(k.folder) + '\\'),
                                   libraryPath.find(std::string(k.folder) + '/'));
        if (at != std::string::npos && (decided < 0 || at > furthest)) {
            decided = k.index;
            furthest = at;
        }
    }
    std::unique_ptr<Library> library;
    switch (decided) {
    case LibCatMaterial: library = std::make_unique<MaterialLibrary>(); break;
    case LibCatObject: library = std::make_unique<ObjectLibrary>(); break;
    case LibCatTransform: library = std::make_unique<TransformLibrary>(); break;
    default: return;   // texture categories keep their items' files and images
    }
    library->fileName = libraryPath;
    library->Read();
    // The base folder is made current while the item files are removed, and the previous folder is
    // put back after the loop.
    library->PushLibraryDirectory(true);
    for (int i = 0; i < library->items.GetCount(); i++)
        LibraryPaths::removeInsideBase(library->items.GetAt(i)->filePath);
    library->PushLibraryDirectory(false);
}
