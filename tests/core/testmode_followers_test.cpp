#include "core/MwTestModeFollowers.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A follower that records its calls; the one named `dropsNext` lets the
// follower after it go when it is called.
struct Follower {
    int id = 0;
    MwTestModeSlot slot;
    Follower *dropsNext = nullptr;
    static std::vector<int> calls;
    static void testModeChangedCB(void *data, SoSensor *)
    {
        Follower *f = static_cast<Follower *>(data);
        calls.push_back(f->id);
        if (f->dropsNext)
            MwTestModeFollowers<Follower>::of().leave(f->dropsNext->slot);
    }
};
std::vector<int> Follower::calls;

SoSFBool *modeField()
{
    static SoSFBool *f = static_cast<SoSFBool *>(
        SoDB::createGlobalField(SbName("FollowersTestMode"), SoSFBool::getClassTypeId()));
    return f;
}

std::vector<int> callsOnChange()
{
    Follower::calls.clear();
    modeField()->setValue(!modeField()->getValue());
    qbtest::drainSensors();
    return Follower::calls;
}

// Members are called in the order they joined, also after most of them
// left and the list closed its gaps; one let go by an earlier member's call
// is not called, and leaving or joining twice changes nothing.
TEST(TestModeFollowers, CalledInJoinOrderAfterLeavesAndGaps)
{
    auto &list = MwTestModeFollowers<Follower>::of();
    std::vector<std::unique_ptr<Follower>> all;
    for (int i = 0; i < 300; i++) {
        all.push_back(std::make_unique<Follower>());
        all.back()->id = i;
        list.join(all.back().get(), all.back()->slot, modeField());
    }
    list.join(all[5].get(), all[5]->slot, modeField());
    std::vector<int> expected;
    for (int i = 0; i < 300; i++)
        if (i % 10 != 3)
            list.leave(all[i]->slot);
        else
            expected.push_back(i);
    list.leave(all[0]->slot);
    EXPECT_EQ(list.size(), expected.size());
    EXPECT_EQ(callsOnChange(), expected);

    // 13 lets 23 go while the members are being called; 23 joins again
    // afterwards, now last.
    all[13]->dropsNext = all[23].get();
    std::vector<int> without23 = expected;
    without23.erase(std::find(without23.begin(), without23.end(), 23));
    EXPECT_EQ(callsOnChange(), without23);
    all[13]->dropsNext = nullptr;
    list.join(all[23].get(), all[23]->slot, modeField());
    without23.push_back(23);
    EXPECT_EQ(callsOnChange(), without23);

    for (auto &f : all)
        list.leave(f->slot);
    EXPECT_EQ(list.size(), 0u);
    EXPECT_TRUE(callsOnChange().empty());
}

}  // namespace
