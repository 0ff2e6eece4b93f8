// The object tree pane: a view over the tree control's flat row list
// (QtTreeControl). It draws each row's branch and indentation itself, opens
// and closes branches on the button, the keys and double clicks, and turns
// clicks, keys, label edits, the context menu and library drops into calls
// of the document's TreeView.
#pragma once

#include <QBasicTimer>

#include "tree/FlatTreeView.h"

#include "platform/AppGlobals.h"

class TreeView;
class TreeItem;
class QtTreeControl;

class ObjectTreeWidget : public FlatTreeView {
    Q_OBJECT
public:
    explicit ObjectTreeWidget(QWidget *parent = nullptr);

    void setTreeView(TreeView *view) { m_view = view; }
    TreeView *treeView() const { return m_view; }
    TreeItem *itemAt(const QPoint &pos) const;
    // The width of the row's branches, and the rectangle of its button.
    int indentOf(const QModelIndex &index) const;
    QRect buttonRect(const QModelIndex &index) const;
    QRect visualRect(const QModelIndex &index) const override;

    // A click on the row that was already selected renames it once the
    // double-click time has passed without a second click.
    bool renamePending() const { return m_rename.isActive(); }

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
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    TreeItem *itemOf(const QModelIndex &index) const;
    QtTreeControl *control() const;
    // Opens or closes the row's branch; true when it has one.
    bool toggle(const QModelIndex &index);
    void expandRow(const QModelIndex &index, bool expand);

    // Opens the row's label editor when the item may be renamed.
    bool beginRename(const QModelIndex &index, EditTrigger trigger, QEvent *event);

    TreeView *m_view = nullptr;
    // The row a press found selected already, and the wait after its click:
    // a double click in that time means Edit, not rename.
    QPersistentModelIndex m_pressedSelected;
    QPersistentModelIndex m_renameRow;
    QBasicTimer m_rename;
    TreeItem *m_lastDragItem = nullptr;
    // A press on a branch button that opens the branch on release.
    QPersistentModelIndex m_buttonPressed;
};
