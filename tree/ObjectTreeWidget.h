// The object tree pane: a QTreeWidget whose clicks, keys, label edits,
// context menu and library drops become calls of the document's TreeView.
#pragma once

#include <QTreeWidget>

#include "platform/AppGlobals.h"

class TreeView;
class TreeItem;

class ObjectTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit ObjectTreeWidget(QWidget *parent = nullptr);

    void setTreeView(TreeView *view) { m_view = view; }
    TreeView *treeView() const { return m_view; }
    TreeItem *itemAt(const QPoint &pos) const;

    // The mime type of a library drag's in-process payload (platform/AppGlobals.h).
    static const char *libraryMimeType() { return kLibraryDragMimeType; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    TreeItem *itemOf(QTreeWidgetItem *item) const;

    TreeView *m_view = nullptr;
    TreeItem *m_lastDragItem = nullptr;
};
