#include "tree/QtTreeControl.h"

#include <QIcon>
#include <QTreeWidget>

#include "tree/TreeItem.h"

QtTreeControl::QtTreeControl(QTreeWidget *widget) : m_widget(widget) {}

TreeHandle QtTreeControl::InsertItem(TreeHandle parent, TreeHandle insertAfter, const QString &text, int image,
                                     TreeItem *item)
{
    if (!m_widget)
        return 0;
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
    if (m_widget && h)
        delete itemOf(h);
}

void QtTreeControl::SetItemText(TreeHandle h, const QString &text)
{
    if (m_widget && h)
        itemOf(h)->setText(0, text);
}

QString QtTreeControl::GetItemText(TreeHandle h) const { return m_widget && h ? itemOf(h)->text(0) : QString(); }

void QtTreeControl::SetItemImage(TreeHandle h, int image)
{
    if (!m_widget || !h)
        return;
    itemOf(h)->setData(0, ImageRole, image);
    itemOf(h)->setIcon(0, TreeItemIcon(image));
}

int QtTreeControl::GetItemImage(TreeHandle h) const { return m_widget && h ? itemOf(h)->data(0, ImageRole).toInt() : -1; }

void QtTreeControl::SetItemData(TreeHandle h, TreeItem *item)
{
    if (!m_widget || !h)
        return;
    itemOf(h)->setData(0, ItemRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item)));
}

TreeItem *QtTreeControl::GetItemData(TreeHandle h) const
{
    return m_widget && h ? reinterpret_cast<TreeItem *>(itemOf(h)->data(0, ItemRole).value<quintptr>()) : nullptr;
}

TreeHandle QtTreeControl::GetChildItem(TreeHandle h) const
{
    if (!m_widget)
        return 0;
    QTreeWidgetItem *p = h ? itemOf(h) : m_widget->invisibleRootItem();
    return p->childCount() ? handleOf(p->child(0)) : 0;
}

TreeHandle QtTreeControl::sibling(TreeHandle h, int step) const
{
    if (!m_widget || !h)
        return 0;
    QTreeWidgetItem *item = itemOf(h);
    QTreeWidgetItem *p = item->parent() ? item->parent() : m_widget->invisibleRootItem();
    const int at = p->indexOfChild(item) + step;
    return at >= 0 && at < p->childCount() ? handleOf(p->child(at)) : 0;
}

TreeHandle QtTreeControl::GetNextSiblingItem(TreeHandle h) const { return sibling(h, 1); }

TreeHandle QtTreeControl::GetPrevSiblingItem(TreeHandle h) const { return sibling(h, -1); }

void QtTreeControl::SelectItem(TreeHandle h)
{
    if (m_widget)
        m_widget->setCurrentItem(itemOf(h));
}

TreeHandle QtTreeControl::GetCaretItem() const { return m_widget ? handleOf(m_widget->currentItem()) : 0; }

void QtTreeControl::EnsureVisible(TreeHandle h)
{
    if (m_widget && h)
        m_widget->scrollToItem(itemOf(h));
}

void QtTreeControl::Expand(TreeHandle h, bool expand)
{
    if (m_widget && h)
        itemOf(h)->setExpanded(expand);
}

bool QtTreeControl::IsExpanded(TreeHandle h) const { return m_widget && h && itemOf(h)->isExpanded(); }
