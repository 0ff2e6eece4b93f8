/*
 * Builds interpolator nodes from short VRML text or with new, then drives them in two ways: by
 * writing set_fraction and by calling the key-editing methods. A fraction takes effect through the
 * sensor queue, so value_changed is read after a drain, while edits to key and keyValue are
 * checked directly after the call. Most expectations rest on key and keyValue staying in step,
 * with currentKey and the change flags recording what an edit did. Nodes are held by one
 * reference, which the test gives back at its end.
 */
#include "keyframe/AnimationChannel.h"
#include "nodes/MwColorInterpolator.h"
#include "nodes/MwCoordinateInterpolator.h"
#include "nodes/MwNormalInterpolator.h"
#include "nodes/MwOrientationInterpolator.h"
#include "nodes/MwPositionInterpolator.h"
#include "nodes/MwScalarInterpolator.h"
#include "tests/support/QbTest.h"

#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMField.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Tests unref the result once without a ref of their own, so the reference comes from parseOne.
// The type must match exactly, not merely derive from T. A mismatch is reported with the source
// text, but the test carries on.
template <class T>
T *make(const std::string &body)
{
    SoNode *n = qbtest::parseOne("#VRML V2.0 utf8\n" + body);
    EXPECT_NE(n, nullptr) << body;
    EXPECT_TRUE(n && n->getTypeId() == T::getClassTypeId()) << body;
    return static_cast<T *>(n);
}

// Counts value_changed events.
struct EventCount {
    // The sensor keeps this object's address as its callback data, so a counter must stay where it
    // was built. Notifications are queued, and several changes before one drain count as a single
    // event.
    explicit EventCount(SoField *f) : sensor(&EventCount::cb, this) { sensor.attach(f); }
    static void cb(void *d, SoSensor *) { static_cast<EventCount *>(d)->n++; }
    SoFieldSensor sensor;
    int n = 0;
};

// Setting the field only schedules the evaluation. The drain makes it happen, so value_changed can
// be read as soon as this returns.
void fraction(MwInterpolator *i, float f)
{
    i->set_fraction.setValue(f);
    qbtest::drainSensors();
}

TEST(InterpEval, PositionTable)
{
    auto *p = make<MwPositionInterpolator>("PositionInterpolator { key [0 1] keyValue [0 0 0, 10 0 0] }");
    // Before the first key nothing is sent, while past the last key the last value is held: -0.5
    // leaves the output alone and 1.5 gives 10. Between keys the mix is linear, so 0.25 gives 0.25
    // * 10 = 2.5.
    struct Case {
        float f;
        bool sends;
        float x;
    } cases[] = {{0.25f, true, 2.5f}, {0.0f, true, 0.0f}, {1.0f, true, 10.0f}, {1.5f, true, 10.0f}, {-0.5f, false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.f);
        // A marker off the curve. It tells "nothing sent" (still 7) from "sent 0", which the
        // second case expects.
        p->value_changed.setValue(7, 7, 7);
        fraction(p, c.f);
        const SbVec3f v = p->value_changed.getValue();
        EXPECT_FLOAT_EQ(v[0], c.sends ? c.x : 7.0f);
    }
    p->unref();
}

TEST(InterpEval, KeyShapes)
{
    auto *p = make<MwPositionInterpolator>(
        "PositionInterpolator { key [0 0.5 1] keyValue [0 0 0, 1 1 1, 5 5 5] }");
    fraction(p, 0.5f);
    EXPECT_EQ(p->value_changed.getValue(), SbVec3f(1, 1, 1));
    // keyValue shorter than key: the last value present, nothing read past it.
    p->keyValue.setNum(2);
    // 0.75 lies between the keys 0.5 and 1, but the value for key 1 has just been cut off. The
    // result stays at the second value instead of moving towards 5 5 5.
    fraction(p, 0.75f);
    EXPECT_EQ(p->value_changed.getValue(), SbVec3f(1, 1, 1));

    // Zero-width first interval.
    p->key.setValues(0, 3, std::vector<float>{0, 0, 1}.data());
    p->keyValue.setValues(0, 3, std::vector<SbVec3f>{SbVec3f(1, 0, 0), SbVec3f(2, 0, 0), SbVec3f(4, 0, 0)}.data());
    fraction(p, 0.0f);
    EXPECT_EQ(p->value_changed.getValue(), SbVec3f(1, 0, 0));
    // With keys 0 0 1, fraction 0 took the first of the two equal keys, giving 1. Fraction 0.5
    // falls in the interval from the second 0 to 1, so the result is 2 + 0.5 * (4 - 2) = 3.
    fraction(p, 0.5f);
    EXPECT_EQ(p->value_changed.getValue(), SbVec3f(3, 0, 0));
    p->unref();

    auto *o = make<MwOrientationInterpolator>(
        "OrientationInterpolator { key [0 0 1] keyValue [0 1 0 0, 0 1 0 1, 0 1 0 2] }");
    // The orientation class treats the same key shape differently: a zero-width first interval
    // keeps it silent, even at 0.5 and 1, where the position class would send. Counting events
    // catches a send that happens to repeat the old value.
    EventCount events(&o->value_changed);
    for (float f : {0.0f, 0.5f, 1.0f})
        fraction(o, f);
    EXPECT_EQ(events.n, 0);
    o->unref();
}

TEST(InterpEval, OtherClasses)
{
    auto *s = make<MwScalarInterpolator>("ScalarInterpolator { key [0 1] keyValue [0 10] }");
    fraction(s, 0.3f);
    EXPECT_NEAR(s->value_changed.getValue(), 3.0f, 1e-5);
    s->unref();

    auto *c = make<MwColorInterpolator>("ColorInterpolator { key [0 1] keyValue [1 0 0, 0 0 1] }");
    fraction(c, 0.5f);
    EXPECT_TRUE(c->value_changed.getValue().equals(SbColor(0.5f, 0, 0.5f), 1e-6f));
    c->unref();

    auto *o = make<MwOrientationInterpolator>(
        "OrientationInterpolator { key [0 1] keyValue [0 1 0 0, 0 1 0 3.14] }");
    // Halfway between angles 0 and 3.14 about the y axis is 1.57 about the same axis. fabs accepts
    // the axis in either direction.
    fraction(o, 0.5f);
    SbVec3f axis;
    float angle;
    o->value_changed.getValue().getValue(axis, angle);
    EXPECT_NEAR(angle, 1.57, 1e-3);
    EXPECT_NEAR(std::fabs(axis[1]), 1.0, 1e-5);
    o->unref();

    auto *n = make<MwNormalInterpolator>("NormalInterpolator { key [0 1] keyValue [1 0 0, 0 1 0] }");
    // Components are mixed linearly and the result is not brought back to unit length: 0.5 0.5 0
    // is about 0.71 long.
    fraction(n, 0.5f);
    EXPECT_TRUE(n->value_changed.getValue().equals(SbVec3f(0.5f, 0.5f, 0), 1e-6f));
    fraction(n, 2.0f);   // past the last key: nothing for the normal class
    EXPECT_TRUE(n->value_changed.getValue().equals(SbVec3f(0.5f, 0.5f, 0), 1e-6f));
    fraction(n, 1.0f);
    EXPECT_TRUE(n->value_changed.getValue().equals(SbVec3f(0, 1, 0), 1e-6f));
    n->unref();

    // Short keyValue lists never make a class read past them.
    for (const char *body : {"ScalarInterpolator { key [0 0.5 1] keyValue [1] }",
                             "OrientationInterpolator { key [0 0.5 1] keyValue [0 1 0 1] }",
                             "NormalInterpolator { key [0 0.5 1] keyValue [1 0 0] }",
                             "ColorInterpolator { key [0 0.5 1] keyValue [] }"}) {
        // No output is compared here. The fractions cover the first key, both intervals, the last
        // key and beyond it, and the test passes by getting through them with one value or none
        // for three keys.
        SoNode *node = qbtest::parseOne(std::string("#VRML V2.0 utf8\n") + body);
        ASSERT_NE(node, nullptr);
        for (float f : {0.0f, 0.25f, 0.75f, 1.0f, 2.0f})
            fraction(static_cast<MwInterpolator *>(node), f);
        node->unref();
    }
}

TEST(InterpEval, CoordinateBlocks)
{
    auto *c = make<MwCoordinateInterpolator>(
        "CoordinateInterpolator { key [0 1] keyValue [0 0 0, 1 1 1, 10 10 10, 11 11 11] }");
    // Four points over two keys make two points per key. The output already holds the first block
    // after reading, before any fraction is set.
    ASSERT_EQ(c->value_changed.getNum(), 2);
    EXPECT_EQ(c->value_changed[1], SbVec3f(1, 1, 1));
    // Three stale points, one more than a block, so the next fraction has to shrink the output as
    // well as overwrite it.
    c->value_changed.setValues(0, 3, std::vector<SbVec3f>(3, SbVec3f(9, 9, 9)).data());
    // Points are mixed with their counterpart in the next block: 0 and 10 give 5, 1 and 11 give 6.
    fraction(c, 0.5f);
    ASSERT_EQ(c->value_changed.getNum(), 2);
    EXPECT_EQ(c->value_changed[0], SbVec3f(5, 5, 5));
    EXPECT_EQ(c->value_changed[1], SbVec3f(6, 6, 6));
    fraction(c, 1.0f);
    EXPECT_EQ(c->value_changed[0], SbVec3f(10, 10, 10));
    EXPECT_EQ(c->value_changed[1], SbVec3f(11, 11, 11));
    c->unref();
}

// A world's coordinate interpolator holds p points per key: the key
// operations keep keyValue in whole blocks of p.
TEST(InterpKeys, CoordinateKeysMoveWholeBlocks)
{
    // The x values tell the blocks apart: 0 1 belongs to key 0, 10 11 to key 0.5 and 20 21 to key
    // 1. Comparing x alone therefore shows whether a block was split or put in the wrong place.
    const char *body = "CoordinateInterpolator { key [0 0.5 1] keyValue [0 0 0, 1 1 1, 10 0 0, 11 0 0, 20 0 0, 21 0 0] }";
    auto xs = [](MwCoordinateInterpolator *c) {
        std::vector<float> out;
        for (int i = 0; i < c->keyValue.getNum(); i++)
            out.push_back(c->keyValue[i][0]);
        return out;
    };
    auto keyList = [](MwCoordinateInterpolator *c) {
        return std::vector<float>(c->key.getValues(0), c->key.getValues(0) + c->key.getNum());
    };
    // Lambdas without captures convert to plain function pointers, which lets the table carry the
    // edits. For "insert 0.25" the new block lies halfway between 0 1 and 10 11, which gives 5 6.
    struct Case {
        const char *what;
        void (*edit)(MwCoordinateInterpolator *);
        std::vector<float> key, x;
        // The expected currentKey is not always the index of the key just edited. Deleting index n
        // leaves n - 1, even for 7, where the list is unchanged and currentKey becomes 6. A move
        // leaves the target as passed, 2 for a key that lands at index 1. An append leaves the
        // previous last key, 2 out of four keys.
        int current;
    } cases[] = {
        // Between keys: the block the curve gives there.
        {"insert 0.25", [](MwCoordinateInterpolator *c) { c->insertKey(0.25f); },
         {0, 0.25f, 0.5f, 1}, {0, 1, 5, 6, 10, 11, 20, 21}, 1},
        // Outside the keys: a copy of the nearest key's block.
        {"insert 1.5", [](MwCoordinateInterpolator *c) { c->insertKey(1.5f); },
         {0, 0.5f, 1, 1.5f}, {0, 1, 10, 11, 20, 21, 20, 21}, 3},
        {"insert -1 at 0", [](MwCoordinateInterpolator *c) { c->insertKeyAt(0, -1.0f); },
         {-1, 0, 0.5f, 1}, {0, 1, 0, 1, 10, 11, 20, 21}, 0},
        {"delete 1", [](MwCoordinateInterpolator *c) { c->deleteKeyAt(1); }, {0, 1}, {0, 1, 20, 21}, 0},
        {"delete 2", [](MwCoordinateInterpolator *c) { c->deleteKey(1.0f); }, {0, 0.5f}, {0, 1, 10, 11}, 1},
        {"delete 7", [](MwCoordinateInterpolator *c) { c->deleteKeyAt(7); },
         {0, 0.5f, 1}, {0, 1, 10, 11, 20, 21}, 6},
        {"move 0 to 2", [](MwCoordinateInterpolator *c) { c->moveKeys(0, 2, 1); },
         {0.5f, 0, 1}, {10, 11, 0, 1, 20, 21}, 2},
        {"move 2 to 0", [](MwCoordinateInterpolator *c) { c->moveKeys(2, 0, 1); },
         {1, 0, 0.5f}, {20, 21, 0, 1, 10, 11}, 0},
        {"append 2", [](MwCoordinateInterpolator *c) { c->appendKey(2.0f); },
         {0, 0.5f, 1, 2}, {0, 1, 10, 11, 20, 21, 20, 21}, 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh node per case, so no edit builds on the one before.
        auto *c = make<MwCoordinateInterpolator>(body);
        ASSERT_EQ(c->pointsPerKey(), 2);
        k.edit(c);
        EXPECT_EQ(keyList(c), k.key);
        EXPECT_EQ(xs(c), k.x);
        EXPECT_EQ(c->currentKey, k.current);
        EXPECT_EQ(c->pointsPerKey(), 2);
        // Playing still sends whole blocks.
        fraction(c, 1.0f);
        EXPECT_EQ(c->value_changed.getNum(), 2);
        c->unref();
    }

    // A block goes back whole; a list of the wrong length is refused.
    auto *c = make<MwCoordinateInterpolator>(body);
    EXPECT_EQ(c->keyBlock(1), (std::vector<SbVec3f>{SbVec3f(10, 0, 0), SbVec3f(11, 0, 0)}));
    // Index 3 is one past the last key and gives an empty list rather than a partial block.
    EXPECT_TRUE(c->keyBlock(3).empty());
    c->setKeyBlock(1, {SbVec3f(7, 0, 0), SbVec3f(8, 0, 0)});
    // One vector cannot fill a block of two, so the call changes nothing and 20 21 survives below.
    c->setKeyBlock(2, {SbVec3f(9, 9, 9)});
    EXPECT_EQ(xs(c), (std::vector<float>{0, 1, 7, 8, 20, 21}));
    c->unref();

    // One point per key: the same operations on single vectors.
    c = make<MwCoordinateInterpolator>("CoordinateInterpolator { key [0 1] keyValue [0 0 0, 10 0 0] }");
    // The x values run 0 5 10 after the insert, then 0 5 10 10 after the append copies the last
    // one. Moving the first key to the end gives 5 10 10 0, and deleting index 0 leaves 10 10 0
    // for the keys 1 2 0.
    c->insertKey(0.5f);
    c->appendKey(2.0f);
    c->moveKeys(0, 4, 1);
    c->deleteKeyAt(0);
    EXPECT_EQ(keyList(c), (std::vector<float>{1, 2, 0}));
    EXPECT_EQ(xs(c), (std::vector<float>{10, 10, 0}));
    c->unref();
}

TEST(InterpRead, AliasesMoveIntoKeyAndKeyValue)
{
    // The alternative names are accepted when reading, but the data lands in the regular fields
    // and is written under the regular names.
    auto *p = make<MwPositionInterpolator>("PositionInterpolator { keys [0 0.5 1] values [0 0 0 1 1 1 2 2 2] }");
    ASSERT_EQ(p->key.getNum(), 3);
    EXPECT_FLOAT_EQ(p->key[1], 0.5f);
    ASSERT_EQ(p->keyValue.getNum(), 3);
    EXPECT_EQ(p->keyValue[2], SbVec3f(2, 2, 2));
    const std::string out = qbtest::write(p);
    // The trailing space matters: without it, keyValue alone would satisfy the search.
    EXPECT_NE(out.find("key "), std::string::npos) << out;
    EXPECT_NE(out.find("keyValue"), std::string::npos) << out;
    EXPECT_EQ(out.find("keys"), std::string::npos) << out;
    EXPECT_EQ(out.find("values"), std::string::npos) << out;
    p->unref();

    // A new node starts with the keys 0 and 1. A single value read through the alias replaces the
    // first and does not shorten the list, so the second key is still 1.
    auto *s = make<MwScalarInterpolator>("ScalarInterpolator { keys [0.5] }");
    EXPECT_EQ(s->key.getNum(), 2);
    EXPECT_FLOAT_EQ(s->key[1], 1.0f);
    s->unref();
}

TEST(InterpBase, NewNodeAndTable)
{
    auto *p = new MwPositionInterpolator;
    p->ref();
    EXPECT_EQ(p->key.getNum(), 2);
    EXPECT_EQ(p->currentKey, 0);
    EXPECT_EQ(p->keyEditing, 1);
    EXPECT_EQ(p->suspended, 0);
    ASSERT_NE(p->channel, nullptr);
    // Node and channel point at each other, so the link is checked from both ends.
    EXPECT_EQ(p->channel->interpolator, p);
    EXPECT_EQ(p->channel->kind, ANIM_POSITION);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(std::string(p->channel->name).rfind("Ani-", 0), 0u);
    p->unref();

    SoNode *base = new MwInterpolator;
    base->ref();
    EXPECT_EQ(MwRuntime::getDataLink(base), nullptr);
    base->unref();
    EXPECT_TRUE(MwCoordinateInterpolator::getClassTypeId().isDerivedFrom(MwInterpolator::getClassTypeId()));
}

// --- key editing ------------------------------------------------------------------------

class KeyEditing : public ::testing::Test {
protected:
    // The node keeps its default keys 0 and 1, with x running from 0 to 10 between them. The
    // output is set to 3 3 3, a point off that line, so a test can tell whether anything was sent.
    void SetUp() override
    {
        p = new MwPositionInterpolator;
        p->ref();
        p->keyValue.setValues(0, 2, std::vector<SbVec3f>{SbVec3f(0, 0, 0), SbVec3f(10, 0, 0)}.data());
        p->value_changed.setValue(3, 3, 3);
    }
    void TearDown() override { p->unref(); }
    // Makes x equal to the key time, so a value that lost its key is easy to spot. setValues can
    // lengthen a list but not shorten it, hence the setNum calls when the new list is shorter.
    void keys(std::vector<float> k)
    {
        p->key.setValues(0, static_cast<int>(k.size()), k.data());
        p->key.setNum(static_cast<int>(k.size()));
        std::vector<SbVec3f> v;
        for (float f : k)
            v.push_back(SbVec3f(f, 0, 0));
        p->keyValue.setValues(0, static_cast<int>(v.size()), v.data());
        p->keyValue.setNum(static_cast<int>(v.size()));
    }
    std::vector<float> keyList() const { return std::vector<float>(p->key.getValues(0), p->key.getValues(0) + p->key.getNum()); }
    // Edits raise these flags, so a test clears them first to see what the next call alone does.
    void clearFlags() { p->keysChanged = p->valuesChanged = 0; }
    MwPositionInterpolator *p = nullptr;
};

TEST_F(KeyEditing, InsertAndDelete)
{
    clearFlags();
    p->insertKey(0.5f);
    EXPECT_EQ(keyList(), (std::vector<float>{0, 0.5f, 1}));
    // The curve's value there, not the value last sent (3 3 3): the motion
    // stays as it was.
    EXPECT_EQ(p->keyValue[1], SbVec3f(5, 0, 0));
    EXPECT_EQ(p->value_changed.getValue(), SbVec3f(3, 3, 3));   // nothing sent
    EXPECT_EQ(p->currentKey, 1);
    EXPECT_TRUE(p->keysChanged && p->valuesChanged);

    clearFlags();
    // A key already exists at this time: the list stays as it is and neither flag is raised.
    p->insertKey(1.0f);
    EXPECT_EQ(p->key.getNum(), 3);
    EXPECT_FALSE(p->keysChanged || p->valuesChanged);

    p->insertKey(1.5f);
    EXPECT_FLOAT_EQ(p->key[3], 1.5f);
    EXPECT_EQ(p->currentKey, 3);
    EXPECT_EQ(p->keyValue.getNum(), 4);

    p->deleteKeyAt(0);
    EXPECT_EQ(p->currentKey, 0);
    EXPECT_EQ(keyList(), (std::vector<float>{0.5f, 1, 1.5f}));
    clearFlags();
    // An index past the end removes nothing, yet currentKey still becomes 7 - 1 = 6 and both flags
    // are raised. Code that uses currentKey afterwards has to check it against the list.
    p->deleteKeyAt(7);
    EXPECT_EQ(p->key.getNum(), 3);
    EXPECT_EQ(p->currentKey, 6);
    EXPECT_TRUE(p->keysChanged && p->valuesChanged);
    p->deleteKeyAt(-3);
    EXPECT_EQ(p->key.getNum(), 3);
    // deleteKey finds its key by time, deleteKeyAt by index. Here 1.0 is the time of the middle
    // key.
    p->deleteKey(1.0f);
    EXPECT_EQ(keyList(), (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(p->keyValue.getNum(), 2);
}

TEST_F(KeyEditing, CurrentTimeAndKey)
{
    p->setCurrentTime(0.25f);
    EXPECT_EQ(p->value_changed.getValue(), SbVec3f(3, 3, 3));   // through the delay queue
    qbtest::drainSensors();
    EXPECT_EQ(p->value_changed.getValue(), SbVec3f(2.5f, 0, 0));
    // Between keys there is no current key: an edit there goes nowhere.
    EXPECT_EQ(p->currentKey, 2);
    // The 2 above is the number of keys, one past the last valid index. Exactly on a key,
    // currentKey is that key's index and the value goes out at once, with no drain needed.
    p->setCurrentTime(1.0f);
    EXPECT_EQ(p->currentKey, 1);
    EXPECT_EQ(p->value_changed.getValue(), SbVec3f(10, 0, 0));
    // Switching key editing off blocks changes to the keys but not playback: time 0.5 still sends
    // 0.5 * 10 = 5.
    p->setKeyEditing(0);
    p->setCurrentTime(0.5f);
    qbtest::drainSensors();
    EXPECT_EQ(p->value_changed.getValue(), SbVec3f(5, 0, 0));
}

TEST_F(KeyEditing, KeyTimesAndMoves)
{
    keys({0, 0.5f, 1});
    // The list is not sorted again, so a key keeps its index even when its new time passes its
    // neighbour's.
    p->setKeyTime(1, 2.0f);
    EXPECT_EQ(keyList(), (std::vector<float>{0, 2.0f, 1}));
    EXPECT_EQ(p->currentKey, 1);
    // Indexes on both sides of the list are ignored.
    p->setKeyTime(-1, 5.0f);
    p->setKeyTime(3, 5.0f);
    EXPECT_EQ(p->key.getNum(), 3);

    struct Move {
        // The target counts in the list before the move, and the key goes in front of whatever
        // stood there. Moving 1 to 3 puts 0.2 before 0.8, which is index 2 once its old place has
        // closed up; moving 3 to 1 lands at index 1. currentKey takes the target as passed in both
        // cases.
        int from, to;
        std::vector<float> want;
    } moves[] = {{1, 3, {0, 0.5f, 0.2f, 0.8f, 1}}, {3, 1, {0, 0.8f, 0.2f, 0.5f, 1}}};
    for (const Move &m : moves) {
        keys({0, 0.2f, 0.5f, 0.8f, 1});
        p->moveKeys(m.from, m.to, 1);
        EXPECT_EQ(keyList(), m.want);
        // keyValue moves along with key.
        for (int i = 0; i < 5; i++)
            EXPECT_FLOAT_EQ(p->keyValue[i][0], m.want[i]);
        EXPECT_EQ(p->currentKey, m.to);
    }
    keys({0, 0.2f, 0.5f, 0.8f, 1});
    clearFlags();
    // Set to an index that a move accepted here would change, so a rejected call can be
    // recognised. The three calls are a move onto itself, a negative start, and a third argument
    // of 9 with only five keys.
    p->currentKey = 4;
    p->moveKeys(2, 2, 1);
    p->moveKeys(-1, 2, 1);
    p->moveKeys(3, 1, 9);
    EXPECT_EQ(keyList(), (std::vector<float>{0, 0.2f, 0.5f, 0.8f, 1}));
    EXPECT_FALSE(p->keysChanged || p->valuesChanged);
    EXPECT_EQ(p->currentKey, 4);
}

TEST_F(KeyEditing, AppendAndValues)
{
    keys({0, 0.5f});
    // The new key goes to the end even though 0.3 is earlier than 0.5, and it repeats the last
    // value. currentKey points at the old last key, not the new one.
    p->appendKey(0.3f);
    EXPECT_EQ(keyList(), (std::vector<float>{0, 0.5f, 0.3f}));
    EXPECT_EQ(p->keyValue[2], p->keyValue[1]);
    EXPECT_EQ(p->currentKey, 1);

    p->currentKey = 1;
    // For the position class this stores the value in the list and sends it straight away.
    p->setCurrentKeyValue(SbVec3f(4, 4, 4));
    EXPECT_EQ(p->keyValue[1], SbVec3f(4, 4, 4));
    EXPECT_EQ(p->value_changed.getValue(), SbVec3f(4, 4, 4));
    const SbVec3f v(6, 6, 6);
    // Index 9 does not lengthen the list, but it does become the current key, which is why the
    // next call finds nothing to write to.
    p->setKeyValue(9, &v);
    EXPECT_EQ(p->keyValue.getNum(), 3);
    EXPECT_EQ(p->currentKey, 9);
    p->setCurrentKeyValue(SbVec3f(1, 2, 3));   // current key past the list: nothing
    EXPECT_EQ(p->keyValue.getNum(), 3);

    // With key editing off, these four operations leave the list as it was.
    p->setKeyEditing(0);
    p->insertKey(0.7f);
    p->deleteKey(0.0f);
    p->setKeyTime(0, 0.1f);
    p->appendKey(0.9f);
    EXPECT_EQ(keyList(), (std::vector<float>{0, 0.5f, 0.3f}));

    auto *s = new MwScalarInterpolator;
    s->ref();
    // The appended scalar is the last value cut to a whole number: 2.7 is followed by 2.0.
    s->keyValue.setValues(0, 2, std::vector<float>{0, 2.7f}.data());
    s->appendKey(0.5f);
    EXPECT_FLOAT_EQ(s->keyValue[2], 2.0f);
    s->unref();

    auto *o = new MwOrientationInterpolator;
    o->ref();
    // With no last value to copy, the orientation class supplies one of its own. The four numbers
    // compared below are quaternion components x y z w, so it is a half turn about the z axis.
    o->key.setNum(0);
    o->keyValue.setNum(0);
    o->appendKey(0.0f);
    ASSERT_EQ(o->keyValue.getNum(), 1);
    EXPECT_TRUE(o->keyValue[0].equals(SbRotation(0, 0, 1, 0), 1e-6f));
    o->unref();

    auto *c = new MwColorInterpolator;
    c->ref();
    // Unlike the position class, the color class stores the new value without sending it, so this
    // marker stays in the output.
    c->value_changed.setValue(0.1f, 0.1f, 0.1f);
    c->setCurrentKeyValue(SbColor(1, 0, 0));
    EXPECT_EQ(c->keyValue[0], SbColor(1, 0, 0));
    EXPECT_EQ(c->value_changed.getValue(), SbColor(0.1f, 0.1f, 0.1f));
    c->unref();
}

// Every class keeps key and keyValue in step through the key-editing
// operations (which see one value per key, the coordinate class too), and a
// fraction exactly on a key sends that key's value.
TEST(InterpKeys, EveryClassEditsKeysAndValuesTogether)
{
    for (const char *body : {"ScalarInterpolator { key [0 0.5 1] keyValue [0 5 10] }",
                             "OrientationInterpolator { key [0 0.5 1] keyValue [0 1 0 0, 1 0 0 1, 0 0 1 2] }",
                             "ColorInterpolator { key [0 0.5 1] keyValue [1 0 0, 0 1 0, 0 0 1] }",
                             "NormalInterpolator { key [0 0.5 1] keyValue [1 0 0, 0 1 0, 0 0 1] }",
                             "PositionInterpolator { key [0 0.5 1] keyValue [1 0 0, 0 1 0, 0 0 1] }",
                             "CoordinateInterpolator { key [0 0.5 1] keyValue [1 0 0, 0 1 0, 0 0 1] }"}) {
        SCOPED_TRACE(body);
        SoNode *node = qbtest::parseOne(std::string("#VRML V2.0 utf8\n") + body);
        ASSERT_NE(node, nullptr);
        auto *in = static_cast<MwInterpolator *>(node);
        // Fields are fetched by name and values compared as text, so one loop body serves six
        // classes whose value types differ. With three values for three keys, the coordinate class
        // has one point per key.
        auto *key = static_cast<SoMFFloat *>(node->getField("key"));
        auto *keyValue = static_cast<SoMField *>(node->getField("keyValue"));
        ASSERT_TRUE(key && keyValue);
        auto valueText = [&](int k) {
            SbString one;
            keyValue->get1(k, one);
            return std::string(one.getString());
        };
        const std::string middle = valueText(1), last = valueText(2);

        // Exactly on a key: that key's value goes out.
        fraction(in, 0.5f);
        SoField *value = node->getField("value_changed");
        // An instance of the output's own field type parses the key's text, so the comparison is
        // between values and does not depend on how numbers are printed. It belongs to no node and
        // is deleted below.
        SoField *expected = static_cast<SoField *>(value->getTypeId().createInstance());
        expected->set(middle.c_str());
        SbString sent;
        value->get(sent);
        EXPECT_TRUE(*expected == *value) << sent.getString() << " vs " << middle;
        delete expected;

        // The new key takes index 1, which shifts the old middle and last values to 2 and 3.
        in->insertKey(0.25f);
        ASSERT_EQ(key->getNum(), 4);
        EXPECT_EQ(keyValue->getNum(), 4);
        EXPECT_EQ(valueText(2), middle);
        EXPECT_EQ(valueText(3), last);

        in->moveKeys(2, 4, 1);   // before the old index 4: to the end
        EXPECT_FLOAT_EQ((*key)[3], 0.5f);
        EXPECT_EQ(valueText(3), middle);
        EXPECT_EQ(valueText(2), last);

        // The keys are now 0 0.25 1 0.5. Dropping the first moves the middle value from index 3 to
        // 2.
        in->deleteKeyAt(0);
        EXPECT_EQ(key->getNum(), 3);
        EXPECT_EQ(keyValue->getNum(), 3);
        EXPECT_EQ(valueText(2), middle);

        // Changing a key's time must leave the number of values alone.
        in->setKeyTime(0, 0.1f);
        EXPECT_FLOAT_EQ((*key)[0], 0.1f);
        EXPECT_EQ(keyValue->getNum(), 3);
        node->unref();
    }
}

}  // namespace
