// The view's table of nodes: which nodes the document lists (a node met
// again becomes a USE item) and which node items mirror each node. One flat
// table serves both, so that a pasted or loaded node costs one probe and no
// allocation of its own; most nodes have a single item, held in place.
#pragma once

#include <cstddef>
#include <cstdint>

class NodeItem;
class SoNode;

// The node items of one node, in the order they were listed.
class NodeItemList {
public:
    NodeItemList() = default;
    ~NodeItemList()
    {
        if (m_capacity)
            delete[] m_many;
    }
    NodeItemList(const NodeItemList &) = delete;
    NodeItemList &operator=(const NodeItemList &) = delete;
    NodeItemList(NodeItemList &&other) noexcept { take(other); }
    NodeItemList &operator=(NodeItemList &&other) noexcept
    {
        if (this != &other) {
            if (m_capacity)
                delete[] m_many;
            take(other);
        }
        return *this;
    }

    using const_iterator = NodeItem *const *;
    const_iterator begin() const { return m_capacity ? m_many : &m_one; }
    const_iterator end() const { return begin() + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    NodeItem *front() const { return *begin(); }
    NodeItem *back() const { return begin()[m_size - 1]; }
    NodeItem *operator[](std::size_t i) const { return begin()[i]; }

    void push_back(NodeItem *item);
    // Takes out one occurrence, looking from the end (items mostly go in the
    // reverse order of their making); false when it is not listed.
    bool remove(NodeItem *item);

private:
    void take(NodeItemList &other)
    {
        m_many = other.m_many;   // the whole word, whichever it holds
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.m_many = nullptr;
        other.m_size = 0;
        other.m_capacity = 0;
    }

    // One item in place, or (with a capacity) an array of them.
    union {
        NodeItem *m_one;
        NodeItem **m_many = nullptr;
    };
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;   // of m_many; 0 while the item is in place
};

class NodeTable {
public:
    NodeTable() = default;
    ~NodeTable();
    NodeTable(const NodeTable &) = delete;
    NodeTable &operator=(const NodeTable &) = delete;

    // --- the document's node list ---
    bool contains(SoNode *node) const;
    // FALSE when the node was listed already (or is NULL).
    bool append(SoNode *node);
    bool remove(SoNode *node);
    int count() const { return m_listed; }
    // Unlists every node; the items stay indexed.
    void clear();

    // --- the node items of each node ---
    void addItem(SoNode *node, NodeItem *item);
    void removeItem(SoNode *node, NodeItem *item);
    // nullptr when the node has no item.
    const NodeItemList *items(SoNode *node) const;
    // Starts loading where a search for the node begins (and the node's own
    // first bytes), for a node about to be listed or given an item: a large
    // table is mostly out of the cache.
    void prefetch(SoNode *node) const
    {
        if (!node || !m_size)
            return;
        __builtin_prefetch(&m_slots[home(node)]);
        __builtin_prefetch(node);
    }

private:
    struct Slot {
        SoNode *key = nullptr;
        bool listed = false;
        NodeItemList items;
    };
    std::size_t home(SoNode *node) const;
    // Where the node stands, or the empty slot its search ended at.
    std::size_t probe(SoNode *node) const;
    // The slot of the node, or nullptr.
    Slot *find(SoNode *node) const;
    // The node's slot, made when missing.
    Slot &slot(SoNode *node);
    // Removes the slot when it holds nothing any more.
    void release(Slot *s);
    void grow();
    // Readies the next size's memory a page at a time while this size fills
    // from a quarter to a half, so that growing only moves the entries: a big
    // table's fresh memory held the loop for tens of milliseconds at once.
    void readyNext();
    // Gives back what was readied of the next size's memory.
    void dropNext();
    // Destroys `size` slots and gives their memory back.
    static void freeSlots(Slot *slots, std::size_t size);
    // Empties the table, which lets go of its slots (returned, for the
    // caller to free) and of its readied memory.
    Slot *takeSlots();
    // Empties the table and gives its memory back.
    void drop();

    Slot *m_slots = nullptr;
    std::size_t m_size = 0;      // slots: a power of two, or 0
    unsigned m_shift = 64;       // 64 - log2 of the size
    void *m_next = nullptr;      // the next size's memory, while readied
    std::size_t m_nextReady = 0; // bytes of it touched
    std::size_t m_used = 0;
    int m_listed = 0;
    // The slot last found or made: a new node is listed and then gets its
    // item, one search for both.
    mutable std::size_t m_last = 0;
};
