#include "tree/BlockPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;
// The block's header (Block below), rounded up to keep objects 16-aligned.
constexpr std::size_t kHeader = 32;

// Under AddressSanitizer every object is a heap allocation of its own, so
// that a freed item or entry read again is reported instead of hidden in a
// block.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kBlocksPerRegion = LargePages::kBytes / kBlockBytes;

// One large page carved into blocks in turn; returned blocks are handed out
// again first.
struct Region {
    char *base = nullptr;
    std::size_t inUse = 0;   // blocks handed out and not returned
    std::size_t fresh = 0;   // blocks from here on never handed out
    std::vector<void *> returned;
};

Region *g_current = nullptr;   // where new blocks come from
Region *g_spare = nullptr;     // an empty region kept for the next

// The other regions with returned blocks. Never destroyed: items may be
// freed after the statics at exit.
std::vector<Region *> &partial()
{
    static auto *regions = new std::vector<Region *>;
    return *regions;
}

Region *newRegion()
{
    if (Region *r = g_spare) {
        g_spare = nullptr;
        return r;
    }
    auto *r = new Region;
    r->base = static_cast<char *>(LargePages::allocate(LargePages::kBytes));
    r->returned.reserve(kBlocksPerRegion);
    return r;
}

// A block of kBlockBytes, aligned to its size, and its region.
void *takeBlock(Region *&region)
{
    if (!g_current || (g_current->returned.empty() && g_current->fresh == kBlocksPerRegion)) {
        if (!partial().empty()) {
            g_current = partial().back();
            partial().pop_back();
        } else {
            g_current = newRegion();
        }
    }
    Region *r = g_current;
    void *block;
    if (!r->returned.empty()) {
        block = r->returned.back();
        r->returned.pop_back();
    } else {
        block = r->base + r->fresh++ * kBlockBytes;
    }
    r->inUse++;
    region = r;
    return block;
}

void giveBlock(Region *r, void *block)
{
    r->returned.push_back(block);
    r->inUse--;
    if (r == g_current)
        return;
    if (r->inUse > 0) {
        if (r->returned.size() == 1)
            partial().push_back(r);
        return;
    }
    // Empty: kept as the spare, or given back.
    std::vector<Region *> &others = partial();
    const auto it = std::find(others.begin(), others.end(), r);
    if (it != others.end())
        others.erase(it);
    r->returned.clear();
    r->fresh = 0;
    if (!g_spare) {
        g_spare = r;
        return;
    }
    LargePages::release(r->base, LargePages::kBytes);
    delete r;
}

}  // namespace

void *LargePages::allocate(std::size_t bytes)
{
    const std::size_t size = (bytes + kBytes - 1) & ~(kBytes - 1);
    // Mapped with a large page's worth to spare, then trimmed to alignment.
    void *mapped = mmap(nullptr, size + kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kBytes - 1) & ~std::uintptr_t(kBytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const std::size_t after = start + size + kBytes - (aligned + size))
        munmap(reinterpret_cast<void *>(aligned + size), after);
    void *p = reinterpret_cast<void *>(aligned);
    madvise(p, size, MADV_HUGEPAGE);
    return p;
}

void LargePages::release(void *p, std::size_t bytes)
{
    if (p)
        munmap(p, (bytes + kBytes - 1) & ~(kBytes - 1));
}

struct BlockPool::Block {
    BlockPool *pool;
    Region *region;
    std::size_t live;   // objects not yet freed
    std::size_t used;   // bytes handed out after the header
};
static_assert(sizeof(BlockPool::Block) <= kHeader, "block header");

void *BlockPool::allocate(std::size_t size)
{
    if (!kPooled || size > kLargest)
        return ::operator new(size);
    const std::size_t slot = (size + 15) & ~std::size_t(15);
    Block *b = m_current;
    if (!b || kHeader + b->used + slot > kBlockBytes) {
        if (b && b->live == 0) {
            b->used = 0;
        } else {
            // Aligned to its size, so that an object finds its block from
            // its own address.
            Region *region = nullptr;
            b = static_cast<Block *>(takeBlock(region));
            b->pool = this;
            b->region = region;
            b->live = 0;
            b->used = 0;
            m_current = b;
        }
    }
    void *p = reinterpret_cast<char *>(b) + kHeader + b->used;
    b->used += slot;
    b->live++;
    return p;
}

void BlockPool::release(void *p, std::size_t size)
{
    if (!p)
        return;
    if (!kPooled || size > kLargest) {
        ::operator delete(p);
        return;
    }
    auto *b = reinterpret_cast<Block *>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(kBlockBytes - 1));
    if (--b->live == 0 && b != b->pool->m_current)
        giveBlock(b->region, b);
}
