// What the editor uses of the material, object and texture libraries: their
// construction, category load and save, reading, the select palettes and the
// drag items. Stand-ins until the libraries themselves exist: categories are
// kept in the profile as the libraries keep them; reading a library notes its
// category file but loads no items.
#pragma once

#include <QList>
#include <QString>
#include <QVector>

class QWidget;

class LibraryItem {
public:
    virtual ~LibraryItem() = default;
    QString description;
    QString fileName;
    // The part of path after its last "/" or "\" (the whole path without one).
    static QString GetFileName(const QString &path);
};

class LibraryItemList {
public:
    ~LibraryItemList() { DeleteAll(); }
    void DeleteAll();
    QList<LibraryItem *> items;
};

class Library {
public:
    Library(int categoryIndex, const QString &folderName)
        : categoryIndex(categoryIndex), folderName(folderName) {}
    virtual ~Library() = default;

    // Reads the file of the library's current category into its items.
    virtual void Read();
    void LoadCategory() { Read(); }
    void EditLibrary() {}

    const int categoryIndex;       // 0 material, 1 object, 2 texture, 3 transform
    const QString folderName;      // "Material/", ...
    QString fileName;              // the current category's library file
    LibraryItemList itemList;
    bool shown = false;            // its palette is shown
    int readCount = 0;
};

class TextureLibrary : public Library {
public:
    TextureLibrary() : Library(2, QStringLiteral("Texture/")) {}
};
class MaterialLibrary : public Library {
public:
    MaterialLibrary() : Library(0, QStringLiteral("Material/")) {}
};
class ObjectLibrary : public Library {
public:
    ObjectLibrary() : Library(1, QStringLiteral("Object/")) {}
};

struct LibraryCategory {
    int deleted = 0;
    QString filePath;
    QString description;
};

// The categories of the four kinds, loaded from the profile at construction.
class LibraryCategories {
public:
    LibraryCategories();
    void Save();
    // The preferred category of a kind (the first when none is preferred).
    LibraryCategory GetPreferred(int index) const;
    const QVector<LibraryCategory> &list(int index) const { return m_lists[index]; }

    static const char *kindKey(int index);

private:
    void LoadType(const QString &key, int index);
    void SaveType(const QString &key, int index);
    QVector<LibraryCategory> m_lists[4];   // the preferred one first
};

// The modeless Select Library Item palette of one library (no window until a
// library command shows it).
class LibSelectDlg {
public:
    LibSelectDlg(int categoryIndex, Library *library, QWidget *parent)
        : categoryIndex(categoryIndex), library(library) {}
    void CloseIfModeless()
    {
        if (library)
            library->shown = false;
    }
    const int categoryIndex;
    Library *library;
};
