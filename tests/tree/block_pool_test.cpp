#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tree/BlockPool.h"

// Objects of mixed sizes (some beyond what the blocks take) made and freed
// in random order over several blocks' worth: each keeps its own bytes and
// its alignment, also after freed room is handed out again.
TEST(BlockPool, ObjectsNeverOverlapAcrossBlocksAndReuse)
{
    struct Object {
        unsigned char *p;
        std::size_t size;
        unsigned char mark;
    };
    BlockPool pool;
    std::mt19937 random(46);
    const std::size_t sizes[] = {8, 40, 136, 152, 200, 1000, BlockPool::kLargest + 8, 4000};
    std::vector<Object> live;
    unsigned char mark = 0;
    auto make = [&] {
        const std::size_t size = sizes[random() % (sizeof sizes / sizeof sizes[0])];
        auto *p = static_cast<unsigned char *>(pool.allocate(size));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        std::memset(p, ++mark, size);
        live.push_back({p, size, mark});
    };
    auto check = [&] {
        for (const Object &o : live)
            for (std::size_t i = 0; i < o.size; i++)
                ASSERT_EQ(o.p[i], o.mark);
    };
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 3000; i++)
            make();
        check();
        // Most go again, in any order; the rest stay while more are made.
        std::shuffle(live.begin(), live.end(), random);
        while (live.size() > 200) {
            BlockPool::release(live.back().p, live.back().size);
            live.pop_back();
        }
        check();
    }
    for (const Object &o : live)
        BlockPool::release(o.p, o.size);
}

// Two pools sharing the large regions the blocks come from: tens of
// megabytes made, most freed in random order (leaving regions part used)
// or all of them (emptying regions), then as much made again. No object may
// land on another's bytes, whichever region or returned block it comes from.
TEST(BlockPool, TwoPoolsReuseTheBlocksOfPartlyFreedRegions)
{
    struct Object {
        std::uint32_t *p;
        std::uint32_t mark;
    };
    constexpr std::size_t kSize = 400;
    BlockPool pools[2];
    std::mt19937 random(62);
    std::vector<Object> live;
    std::uint32_t mark = 0;
    auto make = [&](int count) {
        for (int i = 0; i < count; i++) {
            auto *p = static_cast<std::uint32_t *>(pools[random() % 2].allocate(kSize));
            std::fill(p, p + kSize / 4, ++mark);
            live.push_back({p, mark});
        }
    };
    auto check = [&] {
        for (const Object &o : live)
            ASSERT_TRUE(std::all_of(o.p, o.p + kSize / 4, [&](std::uint32_t v) { return v == o.mark; }));
    };
    for (int round = 0; round < 4; round++) {
        make(60000);
        check();
        std::shuffle(live.begin(), live.end(), random);
        while (live.size() > (round == 1 ? 0u : 6000u)) {
            BlockPool::release(live.back().p, kSize);
            live.pop_back();
        }
        check();
    }
    for (const Object &o : live)
        BlockPool::release(o.p, kSize);
}
