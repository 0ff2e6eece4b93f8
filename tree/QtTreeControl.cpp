#include "tree/QtTreeControl.h"

#include <QIcon>
#include <QItemSelectionModel>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "platform/TurnTimer.h"
#include "res/Art.h"
#include "tree/BlockPool.h"
#include "tree/PlaceSearch.h"
#include "tree/TreeItem.h"

namespace {

// The program's 81 tree images, each drawn when first shown.
const QIcon &treeIcon(int typeCode)
{
    static std::vector<QIcon> icons(TypeImageCount);
    static const QIcon none;
    if (typeCode < 0 || typeCode >= TypeImageCount)
        return none;
    QIcon &icon = icons[size_t(typeCode)];
    if (icon.isNull())
        icon = qbTreeIcon(typeCode);
    return icon;
}

// The rows a view gets in one step of a large list: the pages of its row
// array that a step sets up are about 1.3 MB.
constexpr std::size_t kRowStep = 1 << 15;

// A turn of the event loop gathers rows for about this long, looking at the
// clock every so many rows.
constexpr double kGatherSliceMs = 4;
constexpr std::size_t kGatherCheck = 1024;

// Starts `timer` (made on first use, a child of `guard`) to run `act` in a
// later turn. A timer, not a posted call: posted calls all run in one turn.
// A turn held long by others since (a frame of the panes) goes to what fell
// due meanwhile first.
template <class Act>
void startLater(TurnTimer *&timer, QObject *guard, Act act)
{
    if (!timer)
        timer = new TurnTimer(guard, kTurnHeldMs, act);
    timer->startStep();
}

BlockPool &entryPool()
{
    // Never destroyed: entries may outlive the statics at exit.
    static BlockPool *pool = new BlockPool;
    return *pool;
}

}  // namespace

void *QtTreeControl::Entry::operator new(std::size_t size) { return entryPool().allocate(size); }

void QtTreeControl::Entry::operator delete(void *p, std::size_t size) { BlockPool::release(p, size); }

void *QtTreeControl::EntryMemory::allocate(std::size_t bytes) { return entryPool().allocate(bytes); }

void QtTreeControl::EntryMemory::release(void *p, std::size_t bytes) { BlockPool::release(p, bytes); }

// --- QtTreeModel ----------------------------------------------------------------------------

QModelIndex QtTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || size_t(row) >= m_control->m_shown)
        return QModelIndex();
    return createIndex(row, 0, m_control->m_rows[size_t(row)]);
}

int QtTreeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_control->m_shown);
}

bool QtTreeModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && m_control->m_shown > 0;
}

Qt::ItemFlags QtTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled | Qt::ItemNeverHasChildren;
}

QVariant QtTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const auto *e = static_cast<const QtTreeControl::Entry *>(index.internalPointer());
    if (e->dead)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return e->text;
    case Qt::DecorationRole: return treeIcon(e->image);
    default: return QVariant();
    }
}

// --- QtTreeControl --------------------------------------------------------------------------

QtTreeControl::QtTreeControl(QAbstractItemView *view) : m_view(view), m_model(this)
{
    if (!view)
        return;
    view->setModel(&m_model);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, &m_guard,
                     [this](const QModelIndex &current) { caretMoved(current); });
}

QtTreeControl::~QtTreeControl()
{
    DetachView();
    for (Entry *e : m_top)
        freeEntry(e);
    for (Entry *e : m_dead)
        delete e;
    for (Entry *e : m_dying)
        delete e;
}

QtTreeControl *QtTreeControl::of(const QAbstractItemView *view)
{
    auto *model = view ? qobject_cast<QtTreeModel *>(view->model()) : nullptr;
    return model ? model->control() : nullptr;
}

void QtTreeControl::DetachView()
{
    if (m_view && m_view->model() == &m_model)
        m_view->setModel(nullptr);
    // Entries may be freed from now on: a relayout still to come, or one
    // gathered in part, must not reach them.
    m_view = nullptr;
    relayout(false);
}

bool QtTreeControl::FreeEntries(double budgetMs)
{
    const auto start = std::chrono::steady_clock::now();
    while (!m_top.empty()) {
        Entry *e = m_top.back();
        m_top.pop_back();
        freeEntry(e);
        if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() > budgetMs)
            break;
    }
    return m_top.empty();
}

void QtTreeControl::freeEntry(Entry *e)
{
    for (Entry *c : e->children)
        freeEntry(c);
    delete e;
}

TreeHandle QtTreeControl::handleOf(const QModelIndex &index)
{
    if (!index.isValid() || !qobject_cast<const QtTreeModel *>(index.model()))
        return 0;
    auto *e = static_cast<Entry *>(index.internalPointer());
    return e->dead ? 0 : handle(e);
}

bool QtTreeControl::shown(const Entry *e)
{
    for (const Entry *p = e->parent; p; p = p->parent)
        if (!p->expanded)
            return false;
    return true;
}

void QtTreeControl::changed()
{
    m_dirty = true;
    forgetGathered();
    if (!m_view) {
        Sync();
        return;
    }
    if (m_batching || m_syncPosted)
        return;
    // Many changes in one turn of the event loop make one relayout.
    m_syncPosted = true;
    QTimer::singleShot(0, &m_guard, [this] {
        m_syncPosted = false;
        relayout(false);
    });
}

bool QtTreeControl::relayoutPosted() const
{
    return m_syncPosted || (m_layoutTimer && m_layoutTimer->isActive()) || rowsPending();
}

void QtTreeControl::repaint(const Entry *e)
{
    if (e->row >= 0 && m_view)
        m_view->viewport()->update();
}

TreeHandle QtTreeControl::InsertItem(TreeHandle parent, TreeHandle insertAfter, const QString &text, int image,
                                     TreeItem *item)
{
    Entry *p = entryOf(parent);
    auto *e = new Entry;
    m_live++;
    e->parent = p;
    e->text = text;
    e->image = image;
    e->data = item;
    auto &list = siblings(p);
    size_t at = list.size();
    if (insertAfter == TreeInsertFirst) {
        at = 0;
    } else if (insertAfter != TreeInsertLast) {
        const Entry *after = entryOf(insertAfter);
        const int i = after->parent == p ? placeOf(after) : -1;
        if (i >= 0)
            at = size_t(i) + 1;
    }
    list.insert(list.begin() + std::ptrdiff_t(at), e);
    e->place = int(at);
    // A new row, or a parent row that gets its first child's button.
    if (!p || ((p->expanded || list.size() == 1) && shown(p)))
        changed();
    return handle(e);
}

int QtTreeControl::placeOf(const Entry *e) const { return findFromHint(siblings(e->parent), e, e->place); }

void QtTreeControl::kill(Entry *e)
{
    for (Entry *c : e->children)
        kill(c);
    e->children.clear();
    e->dead = true;
    m_live--;
    // Rows gathered before may name it.
    forgetGathered();
    e->data = nullptr;
    if (m_caret == e)
        m_caret = nullptr;
    if (m_scrollTo == e)
        m_scrollTo = nullptr;
    // The view may still name a row of it until the next Sync.
    if (e->row >= 0)
        m_dead.push_back(e);
    else
        delete e;
}

void QtTreeControl::DeleteItem(TreeHandle h)
{
    Entry *e = entryOf(h);
    if (!e)
        return;
    auto &list = siblings(e->parent);
    const int at = placeOf(e);
    if (at >= 0)
        list.erase(list.begin() + at);
    const bool visible = e->row >= 0 || (e->parent && e->parent->row >= 0 && list.empty());
    kill(e);
    if (visible)
        changed();
}

void QtTreeControl::SetItemText(TreeHandle h, const QString &text)
{
    if (Entry *e = entryOf(h)) {
        e->text = text;
        repaint(e);
    }
}

QString QtTreeControl::GetItemText(TreeHandle h) const { return h ? entryOf(h)->text : QString(); }

void QtTreeControl::SetItemImage(TreeHandle h, int image)
{
    if (Entry *e = entryOf(h)) {
        e->image = image;
        repaint(e);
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
    const int i = placeOf(e);
    if (i < 0)
        return 0;
    const std::ptrdiff_t at = i + step;
    return at >= 0 && at < std::ptrdiff_t(list.size()) ? handle(list[size_t(at)]) : 0;
}

TreeHandle QtTreeControl::GetNextSiblingItem(TreeHandle h) const { return sibling(h, 1); }

TreeHandle QtTreeControl::GetPrevSiblingItem(TreeHandle h) const { return sibling(h, -1); }

TreeHandle QtTreeControl::parentOf(TreeHandle h) const { return h ? handle(entryOf(h)->parent) : 0; }

bool QtTreeControl::isLastSibling(TreeHandle h) const
{
    Entry *e = entryOf(h);
    if (!e)
        return true;
    const auto &list = siblings(e->parent);
    return list.empty() || list.back() == e;
}

int QtTreeControl::depth(TreeHandle h) const
{
    int d = 0;
    for (const Entry *p = h ? entryOf(h)->parent : nullptr; p; p = p->parent)
        d++;
    return d;
}

void QtTreeControl::expandAncestors(Entry *e)
{
    // Like the view's own scrolling to a row: its branch opens.
    for (Entry *p = e->parent; p; p = p->parent)
        if (!p->expanded) {
            p->expanded = true;
            changed();
        }
}

void QtTreeControl::SelectItem(TreeHandle h)
{
    Entry *e = entryOf(h);
    if (!e)
        return;
    expandAncestors(e);
    m_caret = e;
    m_caretPending = true;
    if (!m_dirty)
        applyCaret();
}

TreeHandle QtTreeControl::GetCaretItem() const { return handle(m_caret); }

void QtTreeControl::EnsureVisible(TreeHandle h)
{
    Entry *e = entryOf(h);
    if (!e)
        return;
    expandAncestors(e);
    m_scrollTo = e;
    if (!m_dirty)
        applyCaret();
}

void QtTreeControl::applyCaret()
{
    if (!m_view) {
        m_caretPending = false;
        m_scrollTo = nullptr;
        return;
    }
    // The caret's row, or the one to scroll to, may not be the view's yet.
    if ((m_caretPending && m_caret && m_caret->row >= 0 && size_t(m_caret->row) >= m_shown)
        || (m_scrollTo && m_scrollTo->row >= 0 && size_t(m_scrollTo->row) >= m_shown))
        showRows(m_rows.size() - m_shown);
    if (m_caretPending) {
        m_caretPending = false;
        if (m_caret && m_caret->row >= 0) {
            const QModelIndex index = m_model.createIndex(m_caret->row, 0, m_caret);
            // The view makes its first row current, unselected, when it
            // takes the keyboard before the tree is built: the caret's row
            // is selected as well as current.
            if (m_view->currentIndex() != index || !m_view->selectionModel()->isSelected(index)) {
                m_settingCaret = true;
                m_view->setCurrentIndex(index);
                m_settingCaret = false;
            }
        }
    }
    if (Entry *e = m_scrollTo) {
        m_scrollTo = nullptr;
        if (e->row >= 0)
            m_view->scrollTo(m_model.createIndex(e->row, 0, e));
    }
}

void QtTreeControl::caretMoved(const QModelIndex &current)
{
    if (m_settingCaret)
        return;
    if (const TreeHandle h = handleOf(current))
        m_caret = entryOf(h);
}

void QtTreeControl::Expand(TreeHandle h, bool expand)
{
    Entry *e = entryOf(h);
    if (!e || e->expanded == expand)
        return;
    e->expanded = expand;
    if (!e->children.empty() && shown(e))
        changed();
}

bool QtTreeControl::IsExpanded(TreeHandle h) const { return h && entryOf(h)->expanded; }

void QtTreeControl::ReserveChildren(TreeHandle h, int count)
{
    if (Entry *e = entryOf(h))
        if (count > 0)
            e->children.reserve(e->children.size() + size_t(count));
}

void QtTreeControl::BeginUpdate() { m_batching = 1; }

void QtTreeControl::EndUpdate()
{
    if (!m_batching)
        return;
    m_batching = 0;
    Sync();
}

void QtTreeControl::gather(double budgetMs)
{
    if (m_gathering.empty()) {
        // The buffer of the rows before last is used again: a large list is
        // not allocated (and its pages touched) afresh for each relayout.
        m_next.clear();
        m_next.reserve(m_live);
        m_gathering.push_back({&m_top, 0});
    }
    // The lists on the way down are indexed, not iterated: one reserved for
    // more children meanwhile has moved its entries.
    const auto start = std::chrono::steady_clock::now();
    std::size_t sinceCheck = 0;
    while (!m_gathering.empty()) {
        GatherStep &step = m_gathering.back();
        if (step.next == step.list->size()) {
            m_gathering.pop_back();
            continue;
        }
        Entry *e = (*step.list)[step.next++];
        // The lists on the way down are the entry's ancestors' and the top's.
        e->depth = int(m_gathering.size()) - 1;
        m_next.push_back(e);
        if (e->expanded && !e->children.empty())
            m_gathering.push_back({&e->children, 0});
        if (budgetMs >= 0 && ++sinceCheck == kGatherCheck) {
            sinceCheck = 0;
            if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >
                budgetMs)
                return;
        }
    }
    m_gathered = true;
}

void QtTreeControl::forgetGathered()
{
    m_gathered = false;
    m_gathering.clear();
}

QModelIndex QtTreeControl::indexOf(TreeHandle h)
{
    Sync();
    Entry *e = entryOf(h);
    return e && e->row >= 0 ? m_model.createIndex(e->row, 0, e) : QModelIndex();
}

void QtTreeControl::Sync() { relayout(true); }

void QtTreeControl::relayout(bool caretNow)
{
    if (!m_view) {
        // No view (the pane went first): no rows to keep.
        m_dirty = false;
        forgetGathered();
        for (Entry *e : m_rows)
            e->row = -1;
        m_rows.clear();
        m_shown = 0;
        for (Entry *e : m_dead)
            delete e;
        m_dead.clear();
        for (Entry *e : m_dying)
            delete e;
        m_dying.clear();
        return;
    }
    if (!m_dirty) {
        if (caretNow)
            showRows(m_rows.size() - m_shown);
        applyCaret();
        return;
    }
    if (!m_gathered) {
        // When the event loop asked, a large tree's rows are gathered over
        // a few turns, and the view takes them in a later one: gathering
        // them and the view's layout of them would hold one turn for both.
        if (!caretNow) {
            gather(kGatherSliceMs);
            startLater(m_layoutTimer, &m_guard, [this] { relayout(false); });
            return;
        }
        gather(-1);
    }
    m_dirty = false;
    m_gathered = false;
    if (m_layoutTimer)
        m_layoutTimer->stop();
    // Rows that stay get their new place below; the others none.
    for (Entry *e : m_rows)
        e->row = -1;
    for (size_t i = 0; i < m_next.size(); i++)
        m_next[i]->row = int(i);
    {
        emit m_model.layoutAboutToBeChanged();
        const QModelIndexList from = m_model.persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        // The view keeps the rows it names (its caret and selection).
        std::size_t named = 0;
        for (const QModelIndex &index : from) {
            auto *e = static_cast<Entry *>(index.internalPointer());
            const bool stays = !e->dead && e->row >= 0;
            to.append(stays ? m_model.createIndex(e->row, 0, e) : QModelIndex());
            if (stays)
                named = std::max(named, std::size_t(e->row) + 1);
        }
        m_rows.swap(m_next);
        m_shown = rowsToShow(m_rows.size(), named, caretNow);
        m_model.changePersistentIndexList(from, to);
        emit m_model.layoutChanged();
    }
    // The view lays its rows out again when it next looks at them: until
    // then its old rows may still name the entries removed now, which go
    // with the next relayout.
    for (Entry *e : m_dying)
        delete e;
    m_dying.swap(m_dead);
    m_dead.clear();
    // The view's caret follows the control's. Placing it makes the view lay
    // out every row at once; when the event loop asked for this relayout,
    // the view lays its rows out here, before the window's next paint would
    // (which draws the GL panes in the same turn), and the caret follows on
    // another turn, so that a large tree does not hold the window for all
    // of them.
    if (m_caret)
        m_caretPending = true;
    if (caretNow) {
        applyCaret();
        return;
    }
    layOutView();
    if (m_caretPending || m_scrollTo)
        startLater(m_caretTimer, &m_guard, [this] {
            if (!m_dirty)
                applyCaret();
        });
}

void QtTreeControl::layOutView()
{
    m_view->doItemsLayout();
    m_laidOut = std::max(m_laidOut, m_shown);
    // The rows the view has yet to get follow a step a turn.
    if (rowsPending())
        startLater(m_stepTimer, &m_guard, [this] {
            if (!m_view)
                return;
            showRows(std::min(kRowStep, m_rows.size() - m_shown));
            layOutView();
        });
}

std::size_t QtTreeControl::rowsToShow(std::size_t rows, std::size_t needed, bool caretNow) const
{
    if (caretNow || rows <= m_laidOut + kRowStep)
        return rows;
    return std::min(rows, std::max(needed, m_laidOut + kRowStep));
}

void QtTreeControl::showRows(std::size_t count)
{
    if (!count)
        return;
    m_model.beginInsertRows(QModelIndex(), int(m_shown), int(m_shown + count - 1));
    m_shown += count;
    m_model.endInsertRows();
}
