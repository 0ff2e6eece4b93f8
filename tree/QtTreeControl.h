// The tree control over a QTreeWidget: a handle is the QTreeWidgetItem, the
// item pointer rides in its data, the image index picks one of the tree's
// 81 icons.
#pragma once

#include <QPointer>
#include <QTreeWidget>

#include "tree/TreeControl.h"


class QtTreeControl : public TreeControl {
public:
    explicit QtTreeControl(QTreeWidget *widget);

    TreeHandle InsertItem(TreeHandle parent, TreeHandle insertAfter, const QString &text, int image,
                          TreeItem *item) override;
    void DeleteItem(TreeHandle h) override;
    void SetItemText(TreeHandle h, const QString &text) override;
    QString GetItemText(TreeHandle h) const override;
    void SetItemImage(TreeHandle h, int image) override;
    int GetItemImage(TreeHandle h) const override;
    void SetItemData(TreeHandle h, TreeItem *item) override;
    TreeItem *GetItemData(TreeHandle h) const override;
    TreeHandle GetChildItem(TreeHandle h) const override;
    TreeHandle GetNextSiblingItem(TreeHandle h) const override;
    TreeHandle GetPrevSiblingItem(TreeHandle h) const override;
    void SelectItem(TreeHandle h) override;
    TreeHandle GetCaretItem() const override;
    void EnsureVisible(TreeHandle h) override;
    void Expand(TreeHandle h, bool expand) override;
    bool IsExpanded(TreeHandle h) const override;

    static QTreeWidgetItem *itemOf(TreeHandle h) { return reinterpret_cast<QTreeWidgetItem *>(h); }
    static TreeHandle handleOf(QTreeWidgetItem *item) { return reinterpret_cast<TreeHandle>(item); }
    // The item pointer and the image index in a control item's data.
    static constexpr int ItemRole = 0x0101;
    static constexpr int ImageRole = 0x0102;

    QTreeWidget *widget() const { return m_widget; }

private:
    TreeHandle sibling(TreeHandle h, int step) const;
    // The pane may go before the document: then the control does nothing.
    QPointer<QTreeWidget> m_widget;
};

// The 16 x 16 icon of an item type code (77: a hidden item).
class QIcon;
const QIcon &TreeItemIcon(int typeCode);
