// Memory for the many small objects of the object tree (items and the
// control's entries): carved in turn from 64 KB blocks instead of one heap
// allocation each, as a large paste or world makes tens of thousands at
// once. The blocks come from regions of one large page (LargePages). A
// block is given back when the last object in it is freed, and a region
// when its last block is, so a closed world leaves none behind; only the
// block being filled and one empty region stay. Main thread only, like the
// tree.
#pragma once

#include <cstddef>

// Memory mapped in large pages where the system offers them: one fault and
// one address-cache entry for 2 MB instead of 512 small pages, for the
// tables and blocks of a large world.
struct LargePages {
    static constexpr std::size_t kBytes = std::size_t(2) << 20;
    // `bytes` rounded up to whole large pages, aligned to one.
    static void *allocate(std::size_t bytes);
    static void release(void *p, std::size_t bytes);
};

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
