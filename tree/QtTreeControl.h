// The tree control over a QTreeWidget. A handle names an entry of the
// control's own list of items (text, image, item pointer, children); the
// widget gets a QTreeWidgetItem for an entry once its parent has been
// expanded, so that a large world's collapsed branches cost no widget items.
// Items appended under one parent between BeginUpdate and EndUpdate reach
// the widget together.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTreeWidget>

#include <vector>

#include "tree/TreeControl.h"

class QtTreeControl : public TreeControl {
public:
    explicit QtTreeControl(QTreeWidget *widget);
    ~QtTreeControl() override;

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
    void BeginUpdate() override;
    void EndUpdate() override;
    void PrepareChildren(TreeHandle h) override { open(entryOf(h)); }

    // The handle of a widget item (0 for none or another widget's item).
    static TreeHandle handleOf(QTreeWidgetItem *item);
    // The widget item of a handle, made (with its ancestors) when needed.
    QTreeWidgetItem *widgetItem(TreeHandle h);
    QTreeWidget *widget() const { return m_widget; }

private:
    struct Entry {
        QTreeWidgetItem *qt = nullptr;
        Entry *parent = nullptr;
        std::vector<Entry *> children;
        QString text;
        int image = 0;
        TreeItem *data = nullptr;
        bool expanded = false;
        bool open = false;   // its children have widget items
    };
    static Entry *entryOf(TreeHandle h) { return reinterpret_cast<Entry *>(h); }
    static TreeHandle handle(Entry *e) { return reinterpret_cast<TreeHandle>(e); }
    QTreeWidgetItem *makeWidgetItem(Entry *e);
    void open(Entry *e);
    void applyExpanded(Entry *e);
    void ensureShown(Entry *e);
    // An expanded entry that has just got its first widget children.
    void showExpanded(Entry *e);
    void freeEntry(Entry *e);
    std::vector<Entry *> &siblings(Entry *parent) { return parent ? parent->children : m_top; }
    const std::vector<Entry *> &siblings(Entry *parent) const { return parent ? parent->children : m_top; }
    TreeHandle sibling(TreeHandle h, int step) const;

    // The pane may go before the document: then the control keeps its list
    // and touches no widget.
    QPointer<QTreeWidget> m_widget;
    QObject m_guard;   // context of the widget connections
    std::vector<Entry *> m_top;
    bool m_batching = false;
    Entry *m_batchParent = nullptr;
    QList<QTreeWidgetItem *> m_batch;
    std::vector<Entry *> m_batchEntries;
};
