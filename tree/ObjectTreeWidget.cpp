#include "tree/ObjectTreeWidget.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStyledItemDelegate>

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
    QString startText;

    void setEditorData(QWidget *editor, const QModelIndex &) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(startText);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        TreeView *view = m_tree->treeView();
        if (!line || !view)
            return;
        QTreeWidgetItem *control = m_tree->itemFromIndex(index);
        TreeItem *item = control ? view->ItemFromHandle(QtTreeControl::handleOf(control)) : nullptr;
        if (!item)
            return;
        view->EndLabelEdit(item, line->text());
        control->setText(0, item->label);
    }

private:
    ObjectTreeWidget *m_tree;
};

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

ObjectTreeWidget::ObjectTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new LabelDelegate(this));
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        TreeItem *item = itemOf(current);
        if (item && !item->selected)
            item->Select();
    });
}

TreeItem *ObjectTreeWidget::itemOf(QTreeWidgetItem *item) const
{
    return item && m_view ? m_view->ItemFromHandle(QtTreeControl::handleOf(item)) : nullptr;
}

TreeItem *ObjectTreeWidget::itemAt(const QPoint &pos) const { return itemOf(QTreeWidget::itemAt(pos)); }

void ObjectTreeWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_view && m_view->host())
        m_view->host()->RequestIdleProcessing();
    m_doubleClicked = false;
    QTreeWidget::mousePressEvent(event);
    if (TreeItem *item = itemAt(event->position().toPoint())) {
        item->Select();
        if (event->button() == Qt::RightButton)
            item->OnRightClick(int(event->position().x()), int(event->position().y()));
    }
}

void ObjectTreeWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_doubleClicked = true;
    TreeItem *item = itemAt(event->position().toPoint());
    if (!item || !m_view || event->button() != Qt::LeftButton) {
        QTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (m_view->OnDoubleClick(item)) {
        QTreeWidgetItem *control = QTreeWidget::itemAt(event->position().toPoint());
        if (control)
            control->setExpanded(!control->isExpanded());
    }
}

void ObjectTreeWidget::keyPressEvent(QKeyEvent *event)
{
    if (m_view && m_view->host())
        m_view->host()->RequestIdleProcessing();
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
    QTreeWidget::keyPressEvent(event);
}

void ObjectTreeWidget::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_view)
        return;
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
    if (id == CmdEditDelete) {
        if (!host || !host->IsKeyFrameMode())
            m_view->DeleteSelection();
    } else if (host) {
        host->RunCommand(id);
    }
}

bool ObjectTreeWidget::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The rename that a click on the selected row asks for starts late, as
    // this trigger; a double click meanwhile means Edit, not rename.
    if (trigger == QAbstractItemView::AllEditTriggers && !event && m_doubleClicked)
        return false;
    if (trigger == QAbstractItemView::AllEditTriggers || trigger == QAbstractItemView::CurrentChanged)
        return QTreeWidget::edit(index, trigger, event);
    if (trigger & (QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed)) {
        TreeItem *item = itemOf(itemFromIndex(index));
        QString start;
        if (!m_view || !m_view->BeginLabelEdit(item, start))
            return false;
        static_cast<LabelDelegate *>(itemDelegate())->startText = start;
    }
    return QTreeWidget::edit(index, trigger, event);
}

void ObjectTreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_view && m_view->host())
        setCursor(m_view->host()->IsReading() ? Qt::WaitCursor : Qt::ArrowCursor);
    QTreeWidget::mouseMoveEvent(event);
}

void ObjectTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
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
    if (item != m_lastDragItem) {
        theLibraryDrag.overTarget = m_view->CanDropOn(item) ? 1 : 0;
        if (theLibraryDrag.overTarget)
            item->Select();
        m_lastDragItem = item;
    }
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
    m_lastDragItem = nullptr;
    theLibraryDrag.Clear();
}
