#include "tree/NodeTable.h"

#include <new>
#include <utility>

#include "tree/BlockPool.h"

namespace {

// The memory of a table's slots. A big table comes in large pages where the
// system offers them: it spans megabytes, and a small page at a time costs
// far more faults.
void *allocateSlots(std::size_t bytes)
{
    if (bytes < LargePages::kBytes)
        return ::operator new(bytes);
    return LargePages::allocate(bytes);
}

void releaseSlots(void *p, std::size_t bytes)
{
    if (bytes < LargePages::kBytes)
        ::operator delete(p);
    else
        LargePages::release(p, bytes);
}

// The table's memory is readied ahead of growth from this size on.
constexpr std::size_t kReadyFrom = 1024;
constexpr std::size_t kPage = 4096;

}  // namespace

// --- NodeItemList -----------------------------------------------------------------------------

void NodeItemList::push_back(NodeItem *item)
{
    if (m_size == 0 && !m_capacity) {
        m_one = item;
        m_size = 1;
        return;
    }
    if (!m_capacity || m_size == m_capacity) {
        const std::uint32_t capacity = m_capacity ? m_capacity * 2 : 4;
        auto *many = new NodeItem *[capacity];
        const_iterator from = begin();
        for (std::uint32_t i = 0; i < m_size; i++)
            many[i] = from[i];
        if (m_capacity)
            delete[] m_many;
        m_many = many;
        m_capacity = capacity;
    }
    m_many[m_size++] = item;
}

bool NodeItemList::remove(NodeItem *item)
{
    NodeItem **list = m_capacity ? m_many : &m_one;
    for (std::uint32_t i = m_size; i-- > 0;)
        if (list[i] == item) {
            for (std::uint32_t j = i + 1; j < m_size; j++)
                list[j - 1] = list[j];
            m_size--;
            if (m_size == 0 && m_capacity) {
                delete[] m_many;
                m_many = nullptr;
                m_capacity = 0;
            }
            return true;
        }
    return false;
}

// --- NodeTable --------------------------------------------------------------------------------

std::size_t NodeTable::home(SoNode *node) const
{
    // Nodes are at least 16 bytes apart: the low bits say nothing. The top
    // bits of the product are the well-mixed ones.
    const auto bits = std::uint64_t(reinterpret_cast<std::uintptr_t>(node) >> 4);
    return std::size_t((bits * 0x9E3779B97F4A7C15ull) >> m_shift);
}

std::size_t NodeTable::probe(SoNode *node) const
{
    const std::size_t mask = m_size - 1;
    std::size_t i = home(node);
    while (m_slots[i].key && m_slots[i].key != node)
        i = (i + 1) & mask;
    return i;
}

NodeTable::Slot *NodeTable::find(SoNode *node) const
{
    if (!node || !m_size)
        return nullptr;
    if (m_last < m_size && m_slots[m_last].key == node)
        return const_cast<Slot *>(&m_slots[m_last]);
    const std::size_t i = probe(node);
    if (!m_slots[i].key)
        return nullptr;
    m_last = i;
    return const_cast<Slot *>(&m_slots[i]);
}

NodeTable::~NodeTable()
{
    drop();
}

void NodeTable::freeSlots(Slot *slots, std::size_t size)
{
    for (std::size_t i = 0; i < size; i++)
        slots[i].~Slot();
    releaseSlots(slots, size * sizeof(Slot));
}

NodeTable::Slot *NodeTable::takeSlots()
{
    Slot *slots = m_slots;
    dropNext();
    m_slots = nullptr;
    m_size = 0;
    m_shift = 64;
    m_used = 0;
    m_listed = 0;
    m_last = 0;
    return slots;
}

void NodeTable::drop()
{
    const std::size_t size = m_size;
    freeSlots(takeSlots(), size);
}

void NodeTable::dropNext()
{
    if (m_next)
        releaseSlots(m_next, 2 * m_size * sizeof(Slot));
    m_next = nullptr;
    m_nextReady = 0;
}

void NodeTable::readyNext()
{
    const std::size_t from = m_size / 4, to = m_size / 2;
    if (m_size < kReadyFrom || m_used < from)
        return;
    const std::size_t bytes = 2 * m_size * sizeof(Slot);
    if (!m_next)
        m_next = allocateSlots(bytes);
    // In step with the filling, to be whole when the table grows.
    const std::size_t want = bytes / (to - from) * (m_used - from + 1);
    auto *room = static_cast<volatile char *>(m_next);
    for (; m_nextReady < want && m_nextReady < bytes; m_nextReady += kPage)
        room[m_nextReady] = 0;
}

void NodeTable::grow()
{
    Slot *old = m_slots;
    const std::size_t oldSize = m_size;
    m_size = oldSize ? oldSize * 2 : 64;
    void *room = m_next ? m_next : allocateSlots(m_size * sizeof(Slot));
    m_next = nullptr;
    m_nextReady = 0;
    m_slots = static_cast<Slot *>(room);
    for (std::size_t i = 0; i < m_size; i++)
        new (&m_slots[i]) Slot;
    m_shift = 64;
    for (std::size_t n = m_size; n > 1; n >>= 1)
        m_shift--;
    const std::size_t mask = m_size - 1;
    for (std::size_t k = 0; k < oldSize; k++) {
        Slot &s = old[k];
        if (s.key) {
            std::size_t i = home(s.key);
            while (m_slots[i].key)
                i = (i + 1) & mask;
            m_slots[i].key = s.key;
            m_slots[i].listed = s.listed;
            m_slots[i].items = std::move(s.items);
        }
        s.~Slot();
    }
    releaseSlots(old, oldSize * sizeof(Slot));
}

NodeTable::Slot &NodeTable::slot(SoNode *node)
{
    if (m_last < m_size && m_slots[m_last].key == node)
        return m_slots[m_last];
    // At most half full: most looked-up nodes are new and end at an empty
    // slot. (Grown before the search, so that the search places a new node.)
    if ((m_used + 1) * 2 > m_size)
        grow();
    const std::size_t i = probe(node);
    m_last = i;
    if (!m_slots[i].key) {
        m_used++;
        m_slots[i].key = node;
        readyNext();
    }
    return m_slots[i];
}

void NodeTable::release(Slot *s)
{
    if (s->listed || !s->items.empty())
        return;
    // Linear probing: the entries after the hole that could stand in it move
    // up, so that no search stops short of them.
    const std::size_t mask = m_size - 1;
    std::size_t hole = std::size_t(s - m_slots);
    m_slots[hole].key = nullptr;
    if (--m_used == 0) {
        // The last node gone (a world closed): the room goes as well.
        drop();
        return;
    }
    for (std::size_t i = (hole + 1) & mask; m_slots[i].key; i = (i + 1) & mask) {
        const std::size_t want = home(m_slots[i].key);
        // The entry may fill the hole when its home is not in (hole, i].
        const bool stays = hole <= i ? (want > hole && want <= i) : (want > hole || want <= i);
        if (stays)
            continue;
        m_slots[hole].key = m_slots[i].key;
        m_slots[hole].listed = m_slots[i].listed;
        m_slots[hole].items = std::move(m_slots[i].items);
        m_slots[i].key = nullptr;
        m_slots[i].listed = false;
        hole = i;
    }
}

bool NodeTable::contains(SoNode *node) const
{
    const Slot *s = find(node);
    return s && s->listed;
}

bool NodeTable::append(SoNode *node)
{
    if (!node)
        return false;
    Slot &s = slot(node);
    if (s.listed)
        return false;
    s.listed = true;
    m_listed++;
    return true;
}

bool NodeTable::remove(SoNode *node)
{
    Slot *s = find(node);
    if (!s || !s->listed)
        return false;
    s->listed = false;
    m_listed--;
    release(s);
    return true;
}

void NodeTable::clear()
{
    if (m_listed == 0)
        return;
    // Made again for the nodes that keep items, at their size.
    const std::size_t oldSize = m_size;
    Slot *old = takeSlots();
    for (std::size_t k = 0; k < oldSize; k++)
        if (old[k].key && !old[k].items.empty())
            slot(old[k].key).items = std::move(old[k].items);
    freeSlots(old, oldSize);
}

void NodeTable::addItem(SoNode *node, NodeItem *item)
{
    if (node)
        slot(node).items.push_back(item);
}

void NodeTable::removeItem(SoNode *node, NodeItem *item)
{
    Slot *s = find(node);
    if (s && s->items.remove(item))
        release(s);
}

const NodeItemList *NodeTable::items(SoNode *node) const
{
    const Slot *s = find(node);
    return s && !s->items.empty() ? &s->items : nullptr;
}
