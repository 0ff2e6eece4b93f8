#include "tree/QtTreeControl.h"

#include <QIcon>

#include <algorithm>

#include "res/Art.h"
#include "tree/TreeItem.h"

namespace {

// The entry pointer rides in the widget item's data.
constexpr int EntryRole = Qt::UserRole + 1;

// The program's 81 tree images, made once.
const QIcon &treeIcon(int typeCode)
{
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> list;
        for (int i = 0; i < TypeImageCount; i++)
            list.push_back(qbTreeIcon(i));
        return list;
    }();
    static const QIcon none;
    return typeCode >= 0 && typeCode < TypeImageCount ? icons[size_t(typeCode)] : none;
}

}  // namespace

QtTreeControl::QtTreeControl(QTreeWidget *widget) : m_widget(widget)
{
    if (!widget)
        return;
    QObject::connect(widget, &QTreeWidget::itemExpanded, &m_guard, [this](QTreeWidgetItem *item) {
        if (Entry *e = entryOf(handleOf(item))) {
            e->expanded = true;
            open(e);
        }
    });
    QObject::connect(widget, &QTreeWidget::itemCollapsed, &m_guard, [](QTreeWidgetItem *item) {
        if (Entry *e = entryOf(handleOf(item)))
            e->expanded = false;
    });
}

QtTreeControl::~QtTreeControl()
{
    m_batch.clear();
    if (m_widget)
        for (Entry *e : m_top)
            delete e->qt;
    for (Entry *e : m_top)
        freeEntry(e);
}

void QtTreeControl::freeEntry(Entry *e)
{
    for (Entry *c : e->children)
        freeEntry(c);
    delete e;
}

TreeHandle QtTreeControl::handleOf(QTreeWidgetItem *item)
{
    return item ? TreeHandle(item->data(0, EntryRole).value<quintptr>()) : 0;
}

QTreeWidgetItem *QtTreeControl::makeWidgetItem(Entry *e)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, e->text);
    item->setIcon(0, treeIcon(e->image));
    item->setData(0, EntryRole, QVariant::fromValue<quintptr>(quintptr(e)));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (!e->children.empty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    e->qt = item;
    return item;
}

void QtTreeControl::open(Entry *e)
{
    if (!e || e->open || !e->qt || !m_widget)
        return;
    e->open = true;
    e->qt->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(e->children.size()));
    for (Entry *c : e->children)
        items.append(makeWidgetItem(c));
    e->qt->addChildren(items);
    for (Entry *c : e->children)
        applyExpanded(c);
}

void QtTreeControl::applyExpanded(Entry *e)
{
    if (!e->expanded || !e->qt || e->children.empty())
        return;
    open(e);
    if (e->qt->treeWidget())
        e->qt->setExpanded(true);
}

void QtTreeControl::showExpanded(Entry *e)
{
    if (e->expanded && e->qt && e->qt->treeWidget() && !e->qt->isExpanded())
        e->qt->setExpanded(true);
}

void QtTreeControl::ensureShown(Entry *e)
{
    if (!m_widget || !e)
        return;
    EndUpdate();
    std::vector<Entry *> path;
    for (Entry *p = e->parent; p; p = p->parent)
        path.push_back(p);
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        open(*it);
}

TreeHandle QtTreeControl::InsertItem(TreeHandle parent, TreeHandle insertAfter, const QString &text, int image,
                                     TreeItem *item)
{
    Entry *p = entryOf(parent);
    auto *e = new Entry;
    e->parent = p;
    e->text = text;
    e->image = image;
    e->data = item;
    auto &list = siblings(p);
    size_t at = list.size();
    if (insertAfter == TreeInsertFirst) {
        at = 0;
    } else if (insertAfter != TreeInsertLast) {
        const auto it = std::find(list.rbegin(), list.rend(), entryOf(insertAfter));
        if (it != list.rend())
            at = size_t(list.rend() - it);
    }
    const bool append = at == list.size();
    list.insert(list.begin() + std::ptrdiff_t(at), e);
    if (!m_widget)
        return handle(e);
    const bool shown = !p || (p->open && p->qt);
    if (!shown) {
        if (p->qt && p->children.size() == 1)
            p->qt->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        return handle(e);
    }
    if (m_batching && append && p && p->qt->treeWidget()) {
        if (m_batchParent && m_batchParent != p)
            EndUpdate(), BeginUpdate();
        m_batchParent = p;
        m_batch.append(makeWidgetItem(e));
        m_batchEntries.push_back(e);
        return handle(e);
    }
    if (m_batching && m_batchParent == p)
        EndUpdate(), BeginUpdate();
    QTreeWidgetItem *pq = p ? p->qt : m_widget->invisibleRootItem();
    pq->insertChild(int(at), makeWidgetItem(e));
    if (p)
        showExpanded(p);
    return handle(e);
}

void QtTreeControl::DeleteItem(TreeHandle h)
{
    Entry *e = entryOf(h);
    if (!e)
        return;
    auto &list = siblings(e->parent);
    list.erase(std::remove(list.begin(), list.end(), e), list.end());
    if (e->qt) {
        if (m_batch.removeOne(e->qt))
            m_batchEntries.erase(std::remove(m_batchEntries.begin(), m_batchEntries.end(), e), m_batchEntries.end());
        if (m_widget)
            delete e->qt;
    }
    if (e->parent && e->parent->qt && list.empty() && m_widget)
        e->parent->qt->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    freeEntry(e);
}

void QtTreeControl::SetItemText(TreeHandle h, const QString &text)
{
    if (Entry *e = entryOf(h)) {
        e->text = text;
        if (e->qt && m_widget)
            e->qt->setText(0, text);
    }
}

QString QtTreeControl::GetItemText(TreeHandle h) const { return h ? entryOf(h)->text : QString(); }

void QtTreeControl::SetItemImage(TreeHandle h, int image)
{
    if (Entry *e = entryOf(h)) {
        e->image = image;
        if (e->qt && m_widget)
            e->qt->setIcon(0, treeIcon(image));
    }
}

int QtTreeControl::GetItemImage(TreeHandle h) const { return h ? entryOf(h)->image : -1; }

void QtTreeControl::SetItemData(TreeHandle h, TreeItem *item)
{
    if (Entry *e = entryOf(h))
        e->data = item;
}

TreeItem *QtTreeControl::GetItemData(TreeHandle h) const { return h ? entryOf(h)->data : nullptr; }

TreeHandle QtTreeControl::GetChildItem(TreeHandle h) const
{
    const auto &list = siblings(entryOf(h));
    return list.empty() ? 0 : handle(list.front());
}

TreeHandle QtTreeControl::sibling(TreeHandle h, int step) const
{
    Entry *e = entryOf(h);
    if (!e)
        return 0;
    const auto &list = siblings(e->parent);
    const auto it = std::find(list.begin(), list.end(), e);
    const std::ptrdiff_t at = (it - list.begin()) + step;
    return at >= 0 && at < std::ptrdiff_t(list.size()) ? handle(list[size_t(at)]) : 0;
}

TreeHandle QtTreeControl::GetNextSiblingItem(TreeHandle h) const { return sibling(h, 1); }

TreeHandle QtTreeControl::GetPrevSiblingItem(TreeHandle h) const { return sibling(h, -1); }

QTreeWidgetItem *QtTreeControl::widgetItem(TreeHandle h)
{
    Entry *e = entryOf(h);
    ensureShown(e);
    return e ? e->qt : nullptr;
}

void QtTreeControl::SelectItem(TreeHandle h)
{
    if (QTreeWidgetItem *item = widgetItem(h))
        m_widget->setCurrentItem(item);
}

TreeHandle QtTreeControl::GetCaretItem() const { return m_widget ? handleOf(m_widget->currentItem()) : 0; }

void QtTreeControl::EnsureVisible(TreeHandle h)
{
    if (QTreeWidgetItem *item = widgetItem(h))
        m_widget->scrollToItem(item);
}

void QtTreeControl::Expand(TreeHandle h, bool expand)
{
    Entry *e = entryOf(h);
    if (!e)
        return;
    e->expanded = expand;
    if (!e->qt || !m_widget)
        return;
    if (expand) {
        // Opened even while childless: children that come later show.
        open(e);
        if (!e->children.empty() && e->qt->treeWidget())
            e->qt->setExpanded(true);
    } else {
        e->qt->setExpanded(false);
    }
}

bool QtTreeControl::IsExpanded(TreeHandle h) const { return h && entryOf(h)->expanded; }

void QtTreeControl::BeginUpdate()
{
    if (!m_widget || m_batching)
        return;
    m_batching = true;
    m_widget->setUpdatesEnabled(false);
}

void QtTreeControl::EndUpdate()
{
    if (!m_batching)
        return;
    m_batching = false;
    if (m_widget && m_batchParent && !m_batch.isEmpty()) {
        m_batchParent->qt->addChildren(m_batch);
        showExpanded(m_batchParent);
        for (Entry *e : m_batchEntries)
            applyExpanded(e);
    }
    m_batch.clear();
    m_batchEntries.clear();
    m_batchParent = nullptr;
    if (m_widget)
        m_widget->setUpdatesEnabled(true);
}
