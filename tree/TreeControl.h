// The tree control under the object tree, as the items use it: items with a
// text, an image index and an item pointer, the caret, expansion and the
// child and sibling links. The program's control is an item view over a flat
// row model (QtTreeControl); the tests use an in-memory one.
#pragma once

#include <QString>

#include <cstdint>

class TreeItem;

using TreeHandle = std::uintptr_t;

// Insert positions that are not an item: first or last among the siblings.
constexpr TreeHandle TreeInsertFirst = TreeHandle(-1);
constexpr TreeHandle TreeInsertLast = TreeHandle(-2);

class TreeControl {
public:
    virtual ~TreeControl() = default;

    // A new control item under parent (0: top level) after insertAfter, or
    // first or last; returns its handle.
    virtual TreeHandle InsertItem(TreeHandle parent, TreeHandle insertAfter, const QString &text, int image,
                                  TreeItem *item) = 0;
    // Deletes the control item and its descendants.
    virtual void DeleteItem(TreeHandle h) = 0;
    virtual void SetItemText(TreeHandle h, const QString &text) = 0;
    virtual QString GetItemText(TreeHandle h) const = 0;
    virtual void SetItemImage(TreeHandle h, int image) = 0;
    virtual int GetItemImage(TreeHandle h) const = 0;
    virtual void SetItemData(TreeHandle h, TreeItem *item) = 0;
    virtual TreeItem *GetItemData(TreeHandle h) const = 0;
    virtual TreeHandle GetChildItem(TreeHandle h) const = 0;
    virtual TreeHandle GetNextSiblingItem(TreeHandle h) const = 0;
    virtual TreeHandle GetPrevSiblingItem(TreeHandle h) const = 0;
    // The caret (the control's selected item).
    virtual void SelectItem(TreeHandle h) = 0;
    virtual TreeHandle GetCaretItem() const = 0;
    virtual void EnsureVisible(TreeHandle h) = 0;
    virtual void Expand(TreeHandle h, bool expand) = 0;
    virtual bool IsExpanded(TreeHandle h) const = 0;
    // Around many additions (a world's tree): the control may gather them
    // and show them at the end.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    // Children are coming under a collapsed item: the control may make them
    // ready without showing them.
    virtual void PrepareChildren(TreeHandle h) {}
    // About that many children are coming under the item.
    virtual void ReserveChildren(TreeHandle h, int count) {}
};
