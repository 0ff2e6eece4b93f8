// The library categories of the four kinds, kept in the profile: the count
// of each kind in "Lib_Categories" and one section per category ("Name" the
// library file, "Desc" the description), section 0 holding the preferred one.
// A store is made wherever categories are needed (it loads itself) and
// written back only by Save.
#pragma once

#include <list>
#include <string>
#include <vector>

struct LibraryCategory {
    int deleted = 0;
    std::string filePath;
    std::string description;
};

class LibraryCategories {
public:
    LibraryCategories();

    // The preferred category of a kind; the first when none is preferred; an
    // empty record when the kind has none.
    LibraryCategory GetPreferred(int index) const;
    // The descriptions of the categories not marked deleted, in list order.
    std::vector<std::string> GetDescriptions(int index) const;
    // The first category not marked deleted with that description (case
    // ignored), or none.
    LibraryCategory *FindByDescription(int index, const std::string &description);
    // FALSE when the description is taken; otherwise creates the category
    // and makes it preferred.
    bool AddCategory(int index, const std::string &description);
    // The category of that description becomes preferred (created when missing).
    void SetPreferred(int index, const std::string &description);
    // Marks a category deleted, unless it is the last one left of its kind.
    void MarkDeleted(int index, const std::string &description);
    void Rename(const std::string &oldDescription, const std::string &newDescription, int index);
    // Purges the deleted categories (their files too) and writes the four
    // kinds to the profile.
    void Save();
    // Deletes the item files named by one library file (not for texture
    // libraries); only files inside the base folder.
    static void DeleteItemFiles(const std::string &libraryPath);

    const std::list<LibraryCategory> &list(int index) const { return m_lists[index]; }
    const LibraryCategory *preferred(int index) const { return m_preferred[index]; }
    // "Material_Category", "Object_Category", "Texture_Category", "Transform_Category".
    static const char *kindKey(int index);

private:
    void LoadType(const std::string &key, int index);
    void SaveType(const std::string &key, int index);
    void CreateCategory(int index, const std::string &description);
    void Purge();

    std::list<LibraryCategory> m_lists[4];
    LibraryCategory *m_preferred[4] = {nullptr, nullptr, nullptr, nullptr};
};
