/*
 * Turns input on the tree pane into calls on TreeView, TreeItem and QtTreeControl, and paints the
 * branches that a flat row list lacks. A model index leads to a handle and the handle to an item
 * through the TreeView; either step can yield nothing, so the handlers test for it. The control
 * may hold changes the rows do not show yet, so key and mouse presses sync it first, and expanding
 * a branch syncs it afterwards. A rename by click spans three events: the press notes a row
 * already selected, the release starts a timer, and the timer opens the editor unless another
 * press stopped it. Library drags keep their state in theLibraryDrag.
 */
#include "tree/ObjectTreeWidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimerEvent>

#include "platform/AppGlobals.h"
#include "res/CommandIds.h"
#include "tree/QtTreeControl.h"
#include "tree/TreeHost.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

namespace {

// Label editing: the edit starts from the text the tree view chose and its
// end goes through the tree view, which decides the final label.
class LabelDelegate : public QStyledItemDelegate {
public:
    explicit LabelDelegate(ObjectTreeWidget *tree) : QStyledItemDelegate(tree), m_tree(tree) {}
    // Set by beginRename just before the editor opens, because setEditorData runs while it is
    // being opened.
    QString startText;

    // The icon and label start past the row's branches.
    QStyleOptionViewItem indented(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        QStyleOptionViewItem o = option;
        // The left edge stops at the right one, so a column narrower than the branches still gives
        // a valid rectangle: with a row from 0 to 99 and an indent of 120, left becomes 99 and the
        // width 1.
        o.rect.setLeft(std::min(o.rect.right(), o.rect.left() + m_tree->indentOf(index)));
        return o;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, indented(option, index), index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Paint takes the indent off the left, so the hint adds it back; otherwise a deep row
        // would have too little room for its label.
        return QSize(size.width() + m_tree->indentOf(index), size.height());
    }

    void setEditorData(QWidget *editor, const QModelIndex &) const override
    {
        // The text comes from startText and not from the model, since the tree view may offer
        // something other than the label shown in the row.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(startText);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        TreeView *view = m_tree->treeView();
        if (!line || !view)
            return;
        const TreeHandle h = QtTreeControl::handleOf(index);
        TreeItem *item = h ? view->ItemFromHandle(h) : nullptr;
        if (!item)
            return;
        view->EndLabelEdit(item, line->text());
        // The row gets item->label, read after EndLabelEdit, and not the typed text, so that it
        // shows whatever the tree view settled on.
        if (TreeControl *control = view->control())
            control->SetItemText(h, item->label);
    }

private:
    ObjectTreeWidget *m_tree;
};

// Builds the menu recursively. The submenu test comes first, so an empty text means a separator
// only for an entry without a submenu. The command number travels in the action's data, where
// contextMenuEvent reads it back.
void addEntries(QMenu *menu, const std::vector<TreeMenuEntry> &entries)
{
    for (const TreeMenuEntry &e : entries) {
        if (!e.submenu.empty()) {
            QMenu *sub = menu->addMenu(e.text);
            sub->setEnabled(e.enabled);
            addEntries(sub, e.submenu);
        } else if (e.text.isEmpty()) {
            menu->addSeparator();
        } else {
            QAction *a = menu->addAction(e.text);
            a->setData(e.command);
            a->setEnabled(e.enabled);
        }
    }
}

}  // namespace

ObjectTreeWidget::ObjectTreeWidget(QWidget *parent) : FlatTreeView(parent)
{
    // The rows come flat; their branches are drawn here.
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Items are edited in dialogs (double click); only the key asks the view
    // itself for the label editor. A click on the selected row renames it
    // through this widget's own wait (mouseReleaseEvent).
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    // beginRename casts the item delegate to LabelDelegate without a check, so no other delegate
    // may be set on this widget.
    setItemDelegate(new LabelDelegate(this));
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // Every move over the rows sets the cursor (the wait cursor while the
    // world is read), not only moves with a button held.
    viewport()->setMouseTracking(true);
    // A scroll (the bar, its keys or the wheel) reaches every row, those the
    // control is still handing over in steps included.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] {
        // The slider announces an action before its new value takes effect, so handing over the
        // remaining rows and laying them out here lets the scroll range grow in time for that
        // value.
        if (QtTreeControl *c = control(); c && c->rowsPending()) {
            c->Sync();
            executeDelayedItemsLayout();
        }
    });
}

QtTreeControl *ObjectTreeWidget::control() const { return QtTreeControl::of(this); }

TreeItem *ObjectTreeWidget::itemOf(const QModelIndex &index) const
{
    const TreeHandle h = QtTreeControl::handleOf(index);
    return h && m_view ? m_view->ItemFromHandle(h) : nullptr;
}

TreeItem *ObjectTreeWidget::itemAt(const QPoint &pos) const { return itemOf(indexAt(pos)); }

int ObjectTreeWidget::indentOf(const QModelIndex &index) const
{
    const QtTreeControl *c = control();
    const TreeHandle h = QtTreeControl::handleOf(index);
    // The extra one is the cell of the row's own button: with an indentation of 20, a top row is
    // indented by 20 and a row at depth 2 by 60. An index without a handle is treated as a top
    // row.
    return c && h ? (c->depth(h) + 1) * indentation() : indentation();
}

QRect ObjectTreeWidget::visualRect(const QModelIndex &index) const
{
    // As a tree's: the icon and label, right of the branches.
    QRect rect = FlatTreeView::visualRect(index);
    // An invalid rectangle is passed on untouched, so that a row without a place does not gain
    // one.
    if (rect.isValid())
        rect.setLeft(std::min(rect.right(), rect.left() + indentOf(index)));
    return rect;
}

QRect ObjectTreeWidget::buttonRect(const QModelIndex &index) const
{
    const QRect row = visualRect(index);
    // The button is the single cell just left of the icon: with an indentation of 20 and a row at
    // depth 2 starting at 0, visualRect begins at 60 and the button covers 40 to 59.
    return QRect(row.left() - indentation(), row.top(), indentation(), row.height());
}

void ObjectTreeWidget::expandRow(const QModelIndex &index, bool expand)
{
    QtTreeControl *c = control();
    const TreeHandle h = QtTreeControl::handleOf(index);
    if (!c || !h || !c->hasChildren(h))
        return;
    c->Expand(h, expand);
    // Synced at once, because callers such as moveCursor ask for row indexes straight after the
    // change.
    c->Sync();
}

bool ObjectTreeWidget::toggle(const QModelIndex &index)
{
    QtTreeControl *c = control();
    const TreeHandle h = QtTreeControl::handleOf(index);
    if (!c || !h || !c->hasChildren(h))
        return false;
    expandRow(index, !c->IsExpanded(h));
    return true;
}

bool ObjectTreeWidget::event(QEvent *event)
{
    // Keys and the like act on the rows as they are now.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        if (QtTreeControl *c = control())
            c->Sync();
    return FlatTreeView::event(event);
}

bool ObjectTreeWidget::viewportEvent(QEvent *event)
{
    // So do clicks, and what is drawn, unless a relayout is on its way:
    // the rows drawn meanwhile are the last ones given, and the relayout
    // keeps its own turn apart from the view's layout of its rows.
    switch (event->type()) {
    case QEvent::Paint:
        if (QtTreeControl *c = control(); c && !c->relayoutPosted())
            c->Sync();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (QtTreeControl *c = control())
            c->Sync();
        break;
    default: break;
    }
    return FlatTreeView::viewportEvent(event);
}

void ObjectTreeWidget::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    FlatTreeView::currentChanged(current, previous);
    TreeItem *item = itemOf(current);
    // The test keeps a row that became current because its item was selected from selecting that
    // item a second time.
    if (item && !item->selected)
        item->Select();
}

void ObjectTreeWidget::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    FlatTreeView::drawRow(painter, option, index);
    const QtTreeControl *c = control();
    const TreeHandle h = QtTreeControl::handleOf(index);
    if (!c || !h)
        return;
    // The branch cells left of the icon, innermost first, as the style
    // draws a tree's.
    const int indent = indentation();
    const int depth = c->depth(h);
    // Branch cells are placed from the scrolled origin, so that they move sideways together with
    // the label.
    const int left = -horizontalOffset();
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    QStyle::State extra = QStyle::State_None;
    if (isEnabled())
        extra |= QStyle::State_Enabled;
    if (hasFocus())
        extra |= QStyle::State_Active;
    if (selectionModel() && selectionModel()->isSelected(index))
        extra |= QStyle::State_Selected;
    // The row's own cell is the innermost one: at depth 2 with an indentation of 20 it starts at
    // 40, and the loop below then fills the cells at 20 and 0.
    opt.rect = QRect(left + depth * indent, option.rect.top(), indent, option.rect.height());
    // State_Item asks the style for the horizontal stub towards the label. The ancestors' cells go
    // without it and get just the vertical line, where a later sibling follows.
    opt.state = QStyle::State_Item | extra;
    if (!c->isLastSibling(h))
        opt.state |= QStyle::State_Sibling;
    if (c->hasChildren(h))
        opt.state |= QStyle::State_Children;
    if (c->hasChildren(h) && c->IsExpanded(h))
        opt.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, painter, this);
    TreeHandle ancestor = c->parentOf(h);
    for (int level = depth - 1; level >= 0 && ancestor; level--) {
        opt.rect.moveLeft(left + level * indent);
        // Assigned afresh for each level, so that the children, open and item flags of the row
        // itself do not leak into its ancestors' cells.
        opt.state = extra;
        if (!c->isLastSibling(ancestor))
            opt.state |= QStyle::State_Sibling;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, painter, this);
        ancestor = c->parentOf(ancestor);
    }
}

QModelIndex ObjectTreeWidget::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    QtTreeControl *c = control();
    const TreeHandle h = QtTreeControl::handleOf(current);
    // Everything but Left and Right, and any move without a current row, keeps the base class
    // behaviour.
    if (!c || !h || (cursorAction != MoveLeft && cursorAction != MoveRight))
        return FlatTreeView::moveCursor(cursorAction, modifiers);
    const bool open = c->hasChildren(h) && c->IsExpanded(h);
    if (cursorAction == MoveRight) {
        // Right opens a closed branch, then steps into it.
        if (!c->hasChildren(h))
            return current;
        if (!open) {
            expandRow(current, true);
            // The index is looked up again from the handle, since expandRow has synced the rows
            // and the old index may no longer fit.
            return c->indexOf(h);
        }
        return c->indexOf(c->GetChildItem(h));
    }
    // Left closes an open branch, then steps out to the parent.
    if (open) {
        expandRow(current, false);
        return c->indexOf(h);
    }
    const TreeHandle parent = c->parentOf(h);
    // A closed or childless top row has no parent to step to, so the cursor stays where it is.
    return parent ? c->indexOf(parent) : current;
}

void ObjectTreeWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_view && m_view->host())
        m_view->host()->RequestIdleProcessing();
    // Any new press ends a waiting rename, whichever row it hits.
    m_rename.stop();
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Must be read before the base class handles the press, which would select the row and make
    // every click look like one on a selected row.
    m_pressedSelected = event->button() == Qt::LeftButton && index.isValid() && selectionModel() &&
                                selectionModel()->isSelected(index)
                            ? QPersistentModelIndex(index)
                            : QPersistentModelIndex();
    // The branch button opens or closes the branch and starts no selection
    // drag and no rename.
    if (index.isValid() && buttonRect(index).contains(pos) && control() &&
        control()->hasChildren(QtTreeControl::handleOf(index))) {
        // The style decides whether a branch opens on press or on release; for release the row is
        // remembered here and mouseReleaseEvent does the toggling.
        if (style()->styleHint(QStyle::SH_ListViewExpand_SelectMouseType, nullptr, this) ==
            QEvent::MouseButtonPress)
            toggle(index);
        else
            m_buttonPressed = index;
    } else {
        FlatTreeView::mousePressEvent(event);
    }
    // Looked up again, because the toggle above may have changed the rows. This also runs for a
    // press on the branch button, which the base class never sees.
    if (TreeItem *item = itemAt(event->position().toPoint())) {
        item->Select();
        if (event->button() == Qt::RightButton)
            item->OnRightClick(int(event->position().x()), int(event->position().y()));
    }
}

void ObjectTreeWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click of the pair may have started the rename wait in mouseReleaseEvent. Clearing
    // m_pressedSelected as well keeps the release that ends the double click from starting it
    // anew.
    m_rename.stop();
    m_pressedSelected = QPersistentModelIndex();
    TreeItem *item = itemAt(event->position().toPoint());
    if (!item || !m_view || event->button() != Qt::LeftButton) {
        FlatTreeView::mouseDoubleClickEvent(event);
        return;
    }
    // The view's answer decides whether the branch toggles too. The row is looked up after the
    // call and not kept across it.
    if (m_view->OnDoubleClick(item))
        toggle(indexAt(event->position().toPoint()));
}

void ObjectTreeWidget::keyPressEvent(QKeyEvent *event)
{
    if (m_view && m_view->host())
        m_view->host()->RequestIdleProcessing();
    // While a label editor is open, Return and Delete belong to it and must not reach the
    // document.
    if (m_view && state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_view->OnEnterKey();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            m_view->OnDeleteKey();
            return;
        }
    }
    if (state() != QAbstractItemView::EditingState && currentIndex().isValid()) {
        // The branch keys of a tree: open, close, open everything below.
        switch (event->key()) {
        case Qt::Key_Plus: expandRow(currentIndex(), true); return;
        case Qt::Key_Minus: expandRow(currentIndex(), false); return;
        case Qt::Key_Asterisk:
            if (TreeItem *item = itemOf(currentIndex())) {
                item->ExpandAll();
                if (QtTreeControl *c = control())
                    c->Sync();
            }
            return;
        default: break;
        }
    }
    FlatTreeView::keyPressEvent(event);
}

void ObjectTreeWidget::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_view)
        return;
    // No position is passed: a right press has already selected the row under the cursor, so the
    // menu is for the selection, as it is when opened by key.
    const std::vector<TreeMenuEntry> entries = m_view->ContextMenu();
    if (entries.empty())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("259"));
    addEntries(&menu, entries);
    QAction *chosen = menu.exec(event->globalPos());
    if (!chosen)
        return;
    const int id = chosen->data().toInt();
    TreeHost *host = m_view->host();
    // Delete goes straight to the tree view, so it works without a host, but it is ignored in key
    // frame mode. The other commands need the host.
    if (id == CmdEditDelete) {
        if (!host || !host->IsKeyFrameMode())
            m_view->DeleteSelection();
    } else if (host) {
        host->RunCommand(id);
    }
}

bool ObjectTreeWidget::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The timer calls beginRename directly and so does not depend on this trigger test.
    if (trigger == QAbstractItemView::EditKeyPressed)
        return beginRename(index, trigger, event);
    return FlatTreeView::edit(index, trigger, event);
}

bool ObjectTreeWidget::beginRename(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    QString start;
    if (!m_view || !m_view->BeginLabelEdit(itemOf(index), start))
        return false;
    // Has to precede the base class call, which creates the editor and fills it from startText.
    static_cast<LabelDelegate *>(itemDelegate())->startText = start;
    return FlatTreeView::edit(index, trigger, event);
}

void ObjectTreeWidget::timerEvent(QTimerEvent *event)
{
    // The base class runs timers of its own on this object, so foreign ids must be passed on.
    if (event->timerId() != m_rename.timerId()) {
        FlatTreeView::timerEvent(event);
        return;
    }
    // A QBasicTimer repeats until it is stopped, and the rename should be tried once.
    m_rename.stop();
    const QModelIndex row = m_renameRow;
    m_renameRow = QPersistentModelIndex();
    // The row may have gone during the wait, which makes the persistent index invalid, or the
    // cursor may have moved by key. AllEditTriggers gets past the edit triggers, which allow just
    // the edit key.
    if (row.isValid() && row == currentIndex() && state() != QAbstractItemView::EditingState)
        beginRename(row, QAbstractItemView::AllEditTriggers, nullptr);
}

void ObjectTreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_view && m_view->host())
        setCursor(m_view->host()->IsReading() ? Qt::WaitCursor : Qt::ArrowCursor);
    FlatTreeView::mouseMoveEvent(event);
}

void ObjectTreeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex pressed = m_buttonPressed;
    m_buttonPressed = QPersistentModelIndex();
    // The branch toggles only when the button is let go on the same row's button; sliding off it
    // cancels the click.
    if (pressed.isValid() && indexAt(pos) == QModelIndex(pressed) && buttonRect(pressed).contains(pos)) {
        toggle(pressed);
        return;
    }
    const QModelIndex selected = m_pressedSelected;
    m_pressedSelected = QPersistentModelIndex();
    FlatTreeView::mouseReleaseEvent(event);
    // In a double click the events run press, release, double click, release: the first release
    // may start the wait, the double click stops it, and the last release finds no noted row.
    if (selected.isValid() && event->button() == Qt::LeftButton && indexAt(pos) == selected) {
        m_renameRow = selected;
        m_rename.start(QApplication::doubleClickInterval(), this);
    }
}

void ObjectTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // The format alone is not enough: the dragged object is described by theLibraryDrag in this
    // process, so it must be active too.
    if (theLibraryDrag.active && event->mimeData()->hasFormat(QLatin1String(libraryMimeType())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ObjectTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_view || !theLibraryDrag.active) {
        event->ignore();
        return;
    }
    TreeItem *item = itemAt(event->position().toPoint());
    if (!item) {
        // Letting go over empty space drops nothing: the cursor says so.
        theLibraryDrag.overTarget = 0;
        m_lastDragItem = nullptr;
        event->ignore();
        return;
    }
    // Target state and selection change only when the drag reaches another item, so that the many
    // moves within one row do not select it again and again.
    if (item != m_lastDragItem) {
        theLibraryDrag.overTarget = m_view->CanDropOn(item) ? 1 : 0;
        if (theLibraryDrag.overTarget)
            item->Select();
        m_lastDragItem = item;
    }
    // Asked on each move, since every drag event needs its own answer.
    if (m_view->CanDropOn(item))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ObjectTreeWidget::dropEvent(QDropEvent *event)
{
    TreeItem *item = m_view ? itemAt(event->position().toPoint()) : nullptr;
    if (item && theLibraryDrag.active && m_view->CanDropOn(item)) {
        unsetCursor();
        m_view->DropOnItem(item);
        event->acceptProposedAction();
    }
    // Forgotten after any drop, accepted or not, so that the next drag evaluates its first row
    // even if it is the same one. The shared drag state is cleared last, as DropOnItem runs while
    // it is still set.
    m_lastDragItem = nullptr;
    theLibraryDrag.Clear();
}
