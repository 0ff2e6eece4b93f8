// The tree control over an item view. A handle names an entry of the
// control's own tree of items (text, image, item pointer, children). The view
// sees a flat list: the rows of the entries whose ancestors are all
// expanded, in tree order, each knowing its depth; the view draws the
// branches itself (ObjectTreeWidget). A change of the tree's shape is shown
// by one relayout of that list, made when a batch of changes ends or the
// event loop comes round, so that a large tree is not laid out per item.
// When the event loop asked for it and the list outgrows by far the most
// rows the view has laid out, the view gets the list's beginning first and
// the rest in steps on the following turns (a view that keeps an array of
// its rows sets it up in new memory, each page as it is first written; the
// object tree's own view keeps none); anything that acts on
// the rows (Sync) gives the view all of them at once.
// Until then the view keeps the rows it was last given: removed entries stay
// allocated (marked dead) until the view has had a relayout without them.
#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QAbstractItemView>

#include <cstddef>
#include <vector>

#include "tree/BlockPool.h"
#include "tree/TreeControl.h"

class QtTreeControl;
class TurnTimer;

// The flat row list the view shows.
class QtTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit QtTreeModel(QtTreeControl *control) : m_control(control) {}

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &) const override { return QModelIndex(); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 1; }
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    QtTreeControl *control() const { return m_control; }

private:
    friend class QtTreeControl;
    QtTreeControl *m_control;
};

class QtTreeControl : public TreeControl {
public:
    explicit QtTreeControl(QAbstractItemView *view);
    ~QtTreeControl() override;
    // The view no longer shows the control's rows.
    void DetachView();
    // Frees the rows of a control that is only to be destroyed (its view
    // detached), one top-level row with those below it at a time, for about
    // budgetMs: TRUE when all are gone.
    bool FreeEntries(double budgetMs);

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
    void ReserveChildren(TreeHandle h, int count) override;

    // Gives the view the rows as they are now (a no-op when nothing changed).
    void Sync();
    // A relayout waits for the event loop's next turn (or its rows for the
    // view's), or the view has yet to get some of its rows.
    bool relayoutPosted() const;
    // The view has yet to get some of the rows (they follow in steps).
    bool rowsPending() const { return m_shown < m_rows.size(); }
    // The view's row of a handle after a Sync; invalid while its branch is closed.
    QModelIndex indexOf(TreeHandle h);
    // The handle of a row of the view (0 for none or a removed entry).
    static TreeHandle handleOf(const QModelIndex &index);
    // The control behind a view, if any.
    static QtTreeControl *of(const QAbstractItemView *view);
    QAbstractItemView *view() const { return m_view; }

    // What the view draws of a row.
    int depth(TreeHandle h) const;
    bool hasChildren(TreeHandle h) const { return h && !entryOf(h)->children.empty(); }
    // Whether the entry is the last of its siblings; for the branch lines.
    bool isLastSibling(TreeHandle h) const;
    TreeHandle parentOf(TreeHandle h) const;
    // The caret as the view moved it (a click or a key).
    void caretMoved(const QModelIndex &current);

private:
    friend class QtTreeModel;
    // The children lists of entries share the entries' blocks as well.
    struct EntryMemory {
        static void *allocate(std::size_t bytes);
        static void release(void *p, std::size_t bytes);
    };
    struct Entry;
    using EntryList = std::vector<Entry *, BlockPoolAllocator<Entry *, EntryMemory>>;
    struct Entry {
        // Entries come from shared blocks (BlockPool), not one heap
        // allocation each.
        static void *operator new(std::size_t size);
        static void operator delete(void *p, std::size_t size);

        Entry *parent = nullptr;
        EntryList children;
        QString text;
        TreeItem *data = nullptr;
        int image = 0;
        int row = -1;   // in m_rows, or -1
        int depth = 0;  // as of the last Sync
        bool expanded = false;
        bool dead = false;
        // Where the entry last stood among its siblings (a search starts there).
        mutable int place = 0;
    };
    // The entry's index among its siblings, or -1.
    int placeOf(const Entry *e) const;
    static Entry *entryOf(TreeHandle h) { return reinterpret_cast<Entry *>(h); }
    static TreeHandle handle(Entry *e) { return reinterpret_cast<TreeHandle>(e); }
    EntryList &siblings(Entry *parent) { return parent ? parent->children : m_top; }
    const EntryList &siblings(Entry *parent) const { return parent ? parent->children : m_top; }
    TreeHandle sibling(TreeHandle h, int step) const;
    // Every ancestor expanded: the entry has (or will have) a row.
    static bool shown(const Entry *e);
    void kill(Entry *e);
    void freeEntry(Entry *e);
    void expandAncestors(Entry *e);
    void changed();
    void repaint(const Entry *e);
    // Gathers the rows of the tree as it is now into m_next, going on from
    // where the last call stopped, for about budgetMs (all of them when
    // negative); m_gathered once m_next has them all.
    void gather(double budgetMs);
    // A change of the rows: those gathered so far are of no use.
    void forgetGathered();
    // Sync; the caret waits for a later turn unless caretNow.
    void relayout(bool caretNow);
    void applyCaret();
    // The number of rows the view gets now when it is to have `rows` (a
    // step when the event loop asked), at least up to `needed`.
    std::size_t rowsToShow(std::size_t rows, std::size_t needed, bool caretNow) const;
    // Gives the view `count` rows of m_rows, from its last row on.
    void showRows(std::size_t count);
    // The view lays out its rows now; those it has yet to get follow in steps.
    void layOutView();

    QPointer<QAbstractItemView> m_view;
    QtTreeModel m_model;
    QObject m_guard;   // context of the view connections and the posted sync
    TurnTimer *m_caretTimer = nullptr;   // a child of m_guard
    EntryList m_top;
    std::vector<Entry *> m_rows;
    // The rows of m_rows the view has (the others wait for m_stepTimer),
    // and the most it has laid out.
    std::size_t m_shown = 0;
    std::size_t m_laidOut = 0;
    TurnTimer *m_stepTimer = nullptr;   // a child of m_guard
    // The rows for the next relayout, gathered while m_gathered holds (the
    // tree has not changed since).
    std::vector<Entry *> m_next;
    bool m_gathered = false;
    // Where a gather stopped: the lists on the way down to the next entry,
    // each with the place of its next entry.
    struct GatherStep {
        const EntryList *list;
        std::size_t next;
    };
    std::vector<GatherStep> m_gathering;
    TurnTimer *m_layoutTimer = nullptr;   // a child of m_guard
    // Removed entries the view may still name: those removed since the last
    // Sync, and those it took out of the rows.
    std::vector<Entry *> m_dead;
    std::vector<Entry *> m_dying;
    Entry *m_caret = nullptr;
    Entry *m_scrollTo = nullptr;
    bool m_caretPending = false;
    bool m_dirty = false;
    bool m_syncPosted = false;
    bool m_settingCaret = false;
    int m_batching = 0;
    std::size_t m_live = 0;   // entries not removed
};
