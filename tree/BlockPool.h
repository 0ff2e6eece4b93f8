// Memory for the many small objects of the object tree (items and the
// control's entries): carved in turn from 64 KB blocks instead of one heap
// allocation each, as a large paste or world makes tens of thousands at
// once. A block goes back to the heap when the last object in it is freed,
// so a closed world leaves none behind; only the block being filled stays.
// Main thread only, like the tree.
#pragma once

#include <cstddef>

class BlockPool {
public:
    // Objects larger than this come from the heap (freeing needs the size).
    static constexpr std::size_t kLargest = 1024;

    void *allocate(std::size_t size);
    static void release(void *p, std::size_t size);

    struct Block;

private:
    Block *m_current = nullptr;
};

// A standard allocator whose memory comes from a pool, for the lists of
// objects that share the pool's blocks: `Source::allocate(bytes)` and
// `Source::release(p, bytes)`.
template <class T, class Source>
struct BlockPoolAllocator {
    using value_type = T;
    BlockPoolAllocator() = default;
    template <class U>
    BlockPoolAllocator(const BlockPoolAllocator<U, Source> &) {}
    T *allocate(std::size_t n) { return static_cast<T *>(Source::allocate(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) { Source::release(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BlockPoolAllocator<U, Source> &) const { return true; }
    template <class U>
    bool operator!=(const BlockPoolAllocator<U, Source> &) const { return false; }
};
