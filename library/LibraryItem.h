// One entry of a library: a description, the DEF name its node takes, the
// path of the item file holding the node and, while loaded, the node.
#pragma once

#include <string>
#include <vector>

class LibraryFile;
class SoGroup;
class SoNode;
class SoSeparator;
class SoTexture2;

// The first word of each record of a library file.
enum LibraryItemType : short {
    LibItemAny = 101,
    LibItemTexture = 102,
    LibItemMaterial = 103,
    LibItemObject = 104,
    LibItemTransform = 105
};

// The third word of a library file.
enum LibraryType : short { LibTexture = 200, LibMaterial = 201, LibObject = 202, LibTransform = 203 };

// Index of a kind among the categories, palettes and dialogs.
enum LibraryCategoryIndex { LibCatMaterial = 0, LibCatObject = 1, LibCatTexture = 2, LibCatTransform = 3 };

class LibraryItem {
public:
    // The description of the placeholder item a library makes (NewItem).
    static constexpr const char *kPlaceholderDescription = "New Library Item";

    virtual ~LibraryItem();

    // The record, then the item file. FALSE when a write failed.
    virtual bool Write(LibraryFile &file);
    // Writes the item file; FALSE when it could not be written (the file
    // path is then empty). An item without a node writes nothing.
    virtual bool SaveFile() = 0;
    // Reads one record; FALSE at the end of the file or on an error.
    bool ReadRecord(LibraryFile &file);
    // Reads the item file and keeps its node.
    virtual void LoadFile() = 0;
    virtual bool IsOfType(short type) const;
    // Names the node; without a node the missing-file message is shown.
    virtual void ApplyDefName(const std::string &name);
    // The relative type folder ("Material\").
    virtual std::string GetFolderName() const = 0;
    virtual void ReleaseNode();
    // The item file exists, or, with relocate, a file of its name exists in
    // the absolute type folder and becomes the item's file path.
    bool FileExists(bool relocate);

    void WriteRecord(LibraryFile &file);
    // Gives the item the first free "<type folder>A0000000.QZN" name
    // (relative to the base folder, which is current).
    void MakeUniqueFileName();
    void ShowMissingFileMessage() const;

    // The last component of path without its extension, plus ".wrl"; empty
    // for an empty path or one ending in a separator.
    static std::string MakeWrlFileName(const std::string &path);
    // The part after the last "/" or "\" (the whole path without one).
    static std::string GetFileName(const std::string &path);
    // A regular file exists at path; wildcards match nothing.
    static bool FileExistsAt(const std::string &path);

    // The node held while loaded (referenced by the item), or none.
    SoNode *getNode() const { return m_node; }
    // Holds node (referencing it) in place of the current one.
    void setNode(SoNode *node);
    // The category index of the item's kind.
    virtual int categoryIndex() const = 0;

    std::string description;
    std::string defName;
    std::string filePath;
    short itemType = 0;
    int modified = 0;

protected:
    // Writes root after the VRML 2.0 header to the item's file path, or, when
    // that fails, to the absolute type folder + MakeWrlFileName (path), which
    // then becomes the file path (empty when both fail). Only paths inside
    // the base folder are written.
    bool writeItemFile(SoNode *root);
    // Writes a Separator holding child.
    bool saveInSeparator(SoNode *child);
    // Keeps the first child of what the item file holds (nothing read: the
    // node stays).
    void loadFirstChild();
    // The text of an item file holding root (DEF/USE named afresh).
    static std::string itemFileText(SoNode *root);
    // The world reader on the item's file path; the root, referenced, or none.
    SoNode *readItemFile() const;

    SoNode *m_node = nullptr;
};

class TextureLibraryItem : public LibraryItem {
public:
    TextureLibraryItem() { itemType = LibItemTexture; }
    bool SaveFile() override;
    void LoadFile() override;
    std::string GetFolderName() const override { return "Texture\\"; }
    int categoryIndex() const override { return LibCatTexture; }

    // The node's image file exists, or is found in "Texture\" or the texture
    // folder and the node is pointed there.
    bool LocateImage();
    // Copies the node's image into "Texture\" (never replacing a different
    // image: another of the same name gets a number) and points the node at
    // the copy.
    void CopyImageIntoLibrary();
    // The item file of an image: the texture folder + MakeWrlFileName (image
    // path). When a file of that name holds another item, the first
    // numbered name that is free or holds this very item ("brick1.wrl").
    // Called once the node names its image in the library.
    void ChooseItemFile(const std::string &imagePath);
    // The first ImageTexture at any depth under group, or none.
    static SoNode *FindImageTexture(SoGroup *group);

    // The texture node's image file name ("" without a node).
    std::string imageFileName() const;
    void setImageFileName(const std::string &name);

private:
    // The tree the item file holds: a Separator with a Texture2 naming the image.
    SoSeparator *itemTree() const;
};

class MaterialLibraryItem : public LibraryItem {
public:
    MaterialLibraryItem() { itemType = LibItemMaterial; }
    bool SaveFile() override;
    void LoadFile() override;
    std::string GetFolderName() const override { return "Material\\"; }
    int categoryIndex() const override { return LibCatMaterial; }
};

class ObjectLibraryItem : public LibraryItem {
public:
    ObjectLibraryItem() { itemType = LibItemObject; }
    bool SaveFile() override;
    void LoadFile() override;
    std::string GetFolderName() const override { return "Object\\"; }
    int categoryIndex() const override { return LibCatObject; }

    // Copies source to the item's file path, never replacing a file; FALSE
    // when nothing was copied.
    bool CopyFromFile(const std::string &source);
};

class TransformLibraryItem : public LibraryItem {
public:
    TransformLibraryItem() { itemType = LibItemTransform; }
    bool SaveFile() override;
    void LoadFile() override;
    std::string GetFolderName() const override { return "XForm\\"; }
    int categoryIndex() const override { return LibCatTransform; }
};

// The items of a library in description order. Deletes its items only
// through DeleteAll.
class LibraryItemList {
public:
    ~LibraryItemList() = default;
    // Inserts after every item whose lower-case description is not above the
    // new one's. Always TRUE.
    bool AddSorted(LibraryItem *item);
    // Inserts before the item at index; an index at or beyond the count
    // inserts at the front.
    void InsertAt(int index, LibraryItem *item);
    // Unlinks the item at index without deleting it.
    void RemoveAt(int index);
    void DeleteAll();
    LibraryItem *GetAt(int index) const;
    int GetCount() const { return int(m_items.size()); }

private:
    std::vector<LibraryItem *> m_items;
};
