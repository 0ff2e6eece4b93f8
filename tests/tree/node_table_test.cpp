#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tree/NodeTable.h"

namespace {

// Table keys are only compared, never followed: addresses in an array stand
// in for nodes, 16 bytes apart at least as real nodes are, scattered as heap
// addresses are (evenly spaced keys would never share a probe chain).
struct FakeNodes {
    explicit FakeNodes(int n) : storage(size_t(n) * 16 * 8), at(size_t(n) * 8)
    {
        for (size_t i = 0; i < at.size(); i++)
            at[i] = i;
        std::mt19937 random(7);
        std::shuffle(at.begin(), at.end(), random);
    }
    SoNode *operator[](int i) { return reinterpret_cast<SoNode *>(&storage[at[size_t(i)] * 16]); }
    std::vector<char> storage;
    std::vector<size_t> at;
};

NodeItem *fakeItem(int i) { return reinterpret_cast<NodeItem *>(std::uintptr_t(0x1000 + i * 16)); }

}  // namespace

TEST(NodeTable, ListingAndItemsAreKeptApartPerNode)
{
    FakeNodes nodes(4);
    NodeTable table;
    EXPECT_FALSE(table.append(nullptr));
    EXPECT_TRUE(table.append(nodes[0]));
    EXPECT_FALSE(table.append(nodes[0]));   // met again
    EXPECT_EQ(table.count(), 1);

    // A node with items but not listed, and one listed without items.
    table.addItem(nodes[1], fakeItem(1));
    EXPECT_FALSE(table.contains(nodes[1]));
    EXPECT_EQ(table.items(nodes[0]), nullptr);

    // Several items of one node keep their order; removal takes one of them.
    for (int i = 0; i < 6; i++)
        table.addItem(nodes[2], fakeItem(10 + i));
    table.removeItem(nodes[2], fakeItem(12));
    const NodeItemList *list = table.items(nodes[2]);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::vector<NodeItem *>(list->begin(), list->end()),
              (std::vector<NodeItem *>{fakeItem(10), fakeItem(11), fakeItem(13), fakeItem(14), fakeItem(15)}));

    // Unlisting everything keeps the items; the listing goes.
    table.append(nodes[2]);
    table.clear();
    EXPECT_EQ(table.count(), 0);
    EXPECT_FALSE(table.contains(nodes[0]));
    EXPECT_FALSE(table.contains(nodes[2]));
    ASSERT_NE(table.items(nodes[2]), nullptr);
    EXPECT_EQ(table.items(nodes[2])->size(), 5u);
    EXPECT_EQ(table.items(nodes[1])->front(), fakeItem(1));

    // The last item gone, the node has none.
    table.removeItem(nodes[1], fakeItem(1));
    EXPECT_EQ(table.items(nodes[1]), nullptr);
    EXPECT_FALSE(table.remove(nodes[1]));
}

TEST(NodeTable, ManyNodesStayFoundWhileOthersGoInAnyOrder)
{
    // Enough nodes to grow the table several times; removals in random order
    // must never hide a node that is still there.
    const int n = 5000;
    FakeNodes nodes(n);
    NodeTable table;
    for (int i = 0; i < n; i++) {
        ASSERT_TRUE(table.append(nodes[i]));
        table.addItem(nodes[i], fakeItem(i));
    }
    std::vector<int> order(n);
    for (int i = 0; i < n; i++)
        order[size_t(i)] = i;
    std::mt19937 random(46);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<bool> gone(n, false);
    for (int k = 0; k < n; k++) {
        const int i = order[size_t(k)];
        // Half lose their item first, half their listing first.
        if (k % 2) {
            table.removeItem(nodes[i], fakeItem(i));
            EXPECT_TRUE(table.remove(nodes[i]));
        } else {
            EXPECT_TRUE(table.remove(nodes[i]));
            table.removeItem(nodes[i], fakeItem(i));
        }
        gone[size_t(i)] = true;
        // The removal may have moved the next node's slot.
        EXPECT_FALSE(table.contains(nodes[i]));
        if (k + 1 < n)
            ASSERT_TRUE(table.contains(nodes[order[size_t(k + 1)]]));
        if (k % 250 == 0)
            for (int j = 0; j < n; j++) {
                ASSERT_EQ(table.contains(nodes[j]), !gone[size_t(j)]) << j;
                const NodeItemList *items = table.items(nodes[j]);
                ASSERT_EQ(items != nullptr, !gone[size_t(j)]) << j;
                if (items)
                    ASSERT_EQ(items->front(), fakeItem(j));
            }
    }
    EXPECT_EQ(table.count(), 0);
    // Emptied, the table takes nodes again.
    EXPECT_TRUE(table.append(nodes[0]));
    table.addItem(nodes[1], fakeItem(1));
    EXPECT_TRUE(table.contains(nodes[0]));
    EXPECT_EQ(table.items(nodes[1])->front(), fakeItem(1));
}

TEST(NodeTable, ClearingWhileTheTableIsAboutToGrowKeepsEveryItem)
{
    // 3,000 nodes stand between a quarter and a half of the table, where the
    // next size's memory is being readied; clearing and growing past it must
    // keep each item with its node.
    const int n = 6000;
    FakeNodes nodes(n);
    NodeTable table;
    for (int i = 0; i < 3000; i++) {
        table.append(nodes[i]);
        if (i % 2)
            table.addItem(nodes[i], fakeItem(i));
    }
    table.clear();
    for (int i = 3000; i < n; i++) {
        ASSERT_TRUE(table.append(nodes[i]));
        table.addItem(nodes[i], fakeItem(i));
    }
    EXPECT_EQ(table.count(), n - 3000);
    for (int i = 0; i < n; i++) {
        ASSERT_EQ(table.contains(nodes[i]), i >= 3000) << i;
        const NodeItemList *items = table.items(nodes[i]);
        ASSERT_EQ(items != nullptr, i >= 3000 || i % 2) << i;
        if (items)
            ASSERT_EQ(items->front(), fakeItem(i)) << i;
    }
}
