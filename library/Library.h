// The libraries of scene pieces: one category of one kind (textures,
// materials, objects or transforms) with its library file, its items sorted
// by description, the item current in its palette and the preview scene
// that shows that item.
#pragma once

#include <string>

#include "library/LibraryItem.h"
#include "platform/DirectoryStack.h"

class LibraryFile;
class SoCamera;
class SoNode;
class SoSeparator;

class Library {
public:
    virtual ~Library();

    // Builds a new preview root (the preview node made new, not taken from
    // the current item).
    virtual void BuildPreviewScene() = 0;
    // Makes the item at index current, loads its node and shows it in the
    // preview, with the base folder current throughout.
    virtual void SelectItem(short index);
    // Reads the library file into the item list (not emptied first); FALSE
    // when there is no file name or the file cannot be opened.
    virtual bool Read();
    // Writes the whole list and every loaded item's item file. Without a file
    // name the preferred category's file is taken (and read first); FALSE
    // when the file cannot be written, the old file then stays as it was.
    virtual bool Write();
    // Appends the placeholder item "New Library Item" holding a new empty node.
    virtual LibraryItem *NewItem();
    // Unlinks the item at index; the caller deletes it.
    virtual void RemoveItem(int index);
    virtual SoNode *GetPreviewNode() { return previewNode; }
    // Points the library at the preferred category of its kind.
    virtual void LoadCategory() { LoadCategoryFile(categoryIndex()); }

    // TRUE saves the current folder and makes the base folder current; FALSE
    // puts the saved folder back.
    void PushLibraryDirectory(bool push);
    void LoadCategoryFile(int categoryIndex);
    // Rewrites the record of item (found by its description) with the new
    // strings, and its item file. TRUE also when no record matches; the item
    // keeps its old strings.
    bool UpdateItemInFile(LibraryItem *item, const std::string &newDescription,
                          const std::string &newDefName, const std::string &newFilePath);
    // The count written in the header: 0 for a lone item with an empty
    // description, DEF name or file path.
    short ClampWriteCount(int count) const;

    virtual int categoryIndex() const = 0;
    // A new item of the library's kind, without a node.
    virtual LibraryItem *createItem() const = 0;
    // A new empty node of the library's kind.
    virtual SoNode *newEmptyNode() const = 0;

    SoSeparator *previewRoot = nullptr;   // referenced
    std::string fileName;
    std::string description;
    short libraryType = 0;
    LibraryItemList items;
    DirectoryStack folderStack;
    LibraryItem *currentItem = nullptr;
    short currentIndex = -1;
    SoNode *previewNode = nullptr;        // a child of the preview root
    SoCamera *previewCamera = nullptr;    // objects and transforms

    // The last Read found the file unreadable (a folder, not a library file,
    // cut short); Write then leaves it alone.
    bool broken() const { return m_broken; }

protected:
    // The library type kept after a read (0: the type read from the file).
    virtual short typeAfterRead() const { return 0; }
    // Puts the current item's node in place of the preview node.
    virtual void updatePreview();
    void setPreviewRoot(SoSeparator *root);
    void fitPreviewCamera();

private:
    // Tells the user once per file the library is pointed at.
    void reportBroken(const char *why);
    bool m_broken = false;
    std::string m_reported;
};

// The library's base folder current for the life of the object.
class LibraryDirectory {
public:
    explicit LibraryDirectory(Library *library) : m_library(library) { m_library->PushLibraryDirectory(true); }
    ~LibraryDirectory() { m_library->PushLibraryDirectory(false); }
    LibraryDirectory(const LibraryDirectory &) = delete;
    LibraryDirectory &operator=(const LibraryDirectory &) = delete;

private:
    Library *m_library;
};

class TextureLibrary : public Library {
public:
    TextureLibrary() { libraryType = LibTexture; }
    void BuildPreviewScene() override;
    int categoryIndex() const override { return LibCatTexture; }
    LibraryItem *createItem() const override { return new TextureLibraryItem; }
    SoNode *newEmptyNode() const override;

protected:
    void updatePreview() override;
};

class MaterialLibrary : public Library {
public:
    MaterialLibrary() { libraryType = LibMaterial; }
    void BuildPreviewScene() override;
    int categoryIndex() const override { return LibCatMaterial; }
    LibraryItem *createItem() const override { return new MaterialLibraryItem; }
    SoNode *newEmptyNode() const override;

protected:
    short typeAfterRead() const override { return LibMaterial; }
    void updatePreview() override;
};

class ObjectLibrary : public Library {
public:
    ObjectLibrary() { libraryType = LibObject; }
    void BuildPreviewScene() override;
    int categoryIndex() const override { return LibCatObject; }
    LibraryItem *createItem() const override { return new ObjectLibraryItem; }
    SoNode *newEmptyNode() const override;

protected:
    void updatePreview() override;
};

class TransformLibrary : public Library {
public:
    TransformLibrary() { libraryType = LibTransform; }
    void BuildPreviewScene() override;
    bool Write() override;
    int categoryIndex() const override { return LibCatTransform; }
    LibraryItem *createItem() const override { return new TransformLibraryItem; }
    SoNode *newEmptyNode() const override;

protected:
    short typeAfterRead() const override { return LibTransform; }
    void updatePreview() override;
};
