#include "tree/BlockPool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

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

}  // namespace

struct BlockPool::Block {
    BlockPool *pool;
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
            void *memory = std::aligned_alloc(kBlockBytes, kBlockBytes);
            if (!memory)
                throw std::bad_alloc();
            b = static_cast<Block *>(memory);
            b->pool = this;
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
        std::free(b);
}
