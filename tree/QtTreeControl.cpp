#include "tree/QtTreeControl.h"

#include <QIcon>
#include <QTreeWidget>

#include "tree/TreeItem.h"

QtTreeControl::QtTreeControl(QTreeWidget *widget) : m_widget(widget) {}

TreeHandle QtTreeControl::InsertItem(TreeHandle parent, TreeHandle insertAfter, const QString &text, int image,
                                     TreeItem *item)
{
    auto *node = new QTreeWidgetItem;
    node->setText(0, text);
    node->setData(0, ItemRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item)));
    node->setData(0, ImageRole, image);
    node->setIcon(0, TreeItemIcon(image));
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    QTreeWidgetItem *p = parent ? itemOf(parent) : m_widget->invisibleRootItem();
    if (insertAfter == TreeInsertLast) {
        p->addChild(node);
    } else if (insertAfter == TreeInsertFirst) {
        p->insertChild(0, node);
    } else {
        QTreeWidgetItem *after = itemOf(insertAfter);
        const int count = p->childCount();
        // Appending after the last child is the common case.
        const int at = count > 0 && p->child(count - 1) == after ? count : p->indexOfChild(after) + 1;
        if (at <= 0 || at >= count)
            p->addChild(node);
        else
            p->insertChild(at, node);
    }
    return handleOf(node);
}

void QtTreeControl::DeleteItem(TreeHandle h)
{
    delete itemOf(h);
}

void QtTreeControl::SetItemText(TreeHandle h, const QString &text) { itemOf(h)->setText(0, text); }

QString QtTreeControl::GetItemText(TreeHandle h) const { return itemOf(h)->text(0); }

void QtTreeControl::SetItemImage(TreeHandle h, int image)
{
    itemOf(h)->setData(0, ImageRole, image);
    itemOf(h)->setIcon(0, TreeItemIcon(image));
}

int QtTreeControl::GetItemImage(TreeHandle h) const { return itemOf(h)->data(0, ImageRole).toInt(); }

void QtTreeControl::SetItemData(TreeHandle h, TreeItem *item)
{
    itemOf(h)->setData(0, ItemRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item)));
}

TreeItem *QtTreeControl::GetItemData(TreeHandle h) const
{
    return h ? reinterpret_cast<TreeItem *>(itemOf(h)->data(0, ItemRole).value<quintptr>()) : nullptr;
}

TreeHandle QtTreeControl::GetChildItem(TreeHandle h) const
{
    QTreeWidgetItem *p = h ? itemOf(h) : m_widget->invisibleRootItem();
    return p->childCount() ? handleOf(p->child(0)) : 0;
}

TreeHandle QtTreeControl::sibling(TreeHandle h, int step) const
{
    QTreeWidgetItem *item = itemOf(h);
    QTreeWidgetItem *p = item->parent() ? item->parent() : m_widget->invisibleRootItem();
    const int at = p->indexOfChild(item) + step;
    return at >= 0 && at < p->childCount() ? handleOf(p->child(at)) : 0;
}

TreeHandle QtTreeControl::GetNextSiblingItem(TreeHandle h) const { return sibling(h, 1); }

TreeHandle QtTreeControl::GetPrevSiblingItem(TreeHandle h) const { return sibling(h, -1); }

void QtTreeControl::SelectItem(TreeHandle h) { m_widget->setCurrentItem(itemOf(h)); }

TreeHandle QtTreeControl::GetCaretItem() const { return handleOf(m_widget->currentItem()); }

void QtTreeControl::EnsureVisible(TreeHandle h) { m_widget->scrollToItem(itemOf(h)); }

void QtTreeControl::Expand(TreeHandle h, bool expand) { itemOf(h)->setExpanded(expand); }

bool QtTreeControl::IsExpanded(TreeHandle h) const { return itemOf(h)->isExpanded(); }
