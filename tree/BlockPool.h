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
