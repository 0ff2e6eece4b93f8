/*
 * Checks the grouping nodes by parsing small VRML texts or building nodes by hand, then comparing
 * a node's own child field with the child list of the library's group class. The helpers turn
 * either list into a string, so one expected order can be held against both. Parsed nodes arrive
 * with a reference that the test has to release, while nodes made with new are referenced by the
 * test itself. Where a field change takes effect through sensors, the queue is drained before the
 * result is read.
 */
#include "nodes/MwAnchor.h"
#include "nodes/MwCollision.h"
#include "nodes/MwGroup.h"
#include "nodes/MwSwitch.h"
#include "nodes/MwWorldInfo.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Parses one node and returns it with its reference, which the caller must release. A null from
// the parser is passed on without a failure being recorded here, so callers assert on the result.
template <class T>
T *parseAs(const std::string &text)
{
    // A second top-level node keeps the node from standing for the whole
    // world (the reader moves the lights of a lone top-level group).
    SoNode *n = qbtest::parseOne("#VRML V2.0 utf8\n" + text + " WorldInfo { }");
    // The type must match exactly, so even a subclass is refused and the cast below is valid. The
    // caller gets only null, which is why the reference is dropped here.
    if (n && n->getTypeId() != T::getClassTypeId()) {
        ADD_FAILURE() << "read as " << n->getTypeId().getName().getString();
        n->unref();
        return nullptr;
    }
    return static_cast<T *>(n);
}

std::string vrmlName(const SoNode *n) { return n ? MwRuntime::vrmlNameOf(n->getTypeId()) : "NULL"; }

// Gives the type names joined by single spaces, and an empty string for an empty list.
std::string order(const SoMFNode &list)
{
    std::string s;
    for (int i = 0; i < list.getNum(); i++)
        s += (i ? " " : "") + vrmlName(list[i]);
    return s;
}

// Same format as order(), but read through getNumChildren and getChild, so the two strings can be
// compared directly.
std::string libraryOrder(SoGroup *g)
{
    std::string s;
    for (int i = 0; i < g->getNumChildren(); i++)
        s += (i ? " " : "") + vrmlName(g->getChild(i));
    return s;
}

}  // namespace

TEST(Grouping, OnlyGroupMovesLightsToTheFront)
{
    // The WorldInfo sits between two lights, so a list that moves lights and one that keeps file
    // order give different strings.
    const std::string kids = "[ PointLight { } WorldInfo { } DirectionalLight { } ]";
    MwGroup *g = parseAs<MwGroup>("Group { children " + kids + " }");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(order(g->children), "PointLight DirectionalLight WorldInfo");
    EXPECT_EQ(libraryOrder(g), "PointLight DirectionalLight WorldInfo");
    g->unref();

    // These three keep the order of the file. In a Switch a move would also change which child a
    // given whichChoice number stands for.
    MwAnchor *a = parseAs<MwAnchor>("Anchor { children " + kids + " }");
    MwCollision *c = parseAs<MwCollision>("Collision { children " + kids + " }");
    MwSwitch *s = parseAs<MwSwitch>("Switch { choice " + kids + " }");
    ASSERT_TRUE(a && c && s);
    EXPECT_EQ(order(a->children), "PointLight WorldInfo DirectionalLight");
    EXPECT_EQ(order(c->children), "PointLight WorldInfo DirectionalLight");
    EXPECT_EQ(order(s->choice), "PointLight WorldInfo DirectionalLight");
    EXPECT_EQ(libraryOrder(s), "PointLight WorldInfo DirectionalLight");
    a->unref();
    c->unref();
    s->unref();
}

// Every light goes in front of the other children, the lights in their own
// order and the rest in theirs: in a Group and at the top of a world.
TEST(Grouping, LightsGoToTheFrontInTheirOwnOrder)
{
    const std::string kids = "DEF A WorldInfo { } DEF L1 PointLight { } DEF B WorldInfo { } DEF L2 SpotLight { } "
                             "DEF L3 DirectionalLight { } DEF C WorldInfo { } DEF L4 PointLight { }";
    const std::string expected = "L1 L2 L3 L4 A B C";
    // The accessor is passed in so that the same loop can read a field, a group's child list and
    // the top separator.
    auto names = [](int n, const std::function<SoNode *(int)> &at) {
        std::string s;
        for (int i = 0; i < n; i++)
            s += (i ? " " : "") + std::string(at(i)->getName().getString());
        return s;
    };
    MwGroup *g = parseAs<MwGroup>("Group { children [ " + kids + " ] }");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(names(g->children.getNum(), [g](int i) { return g->children[i]; }), expected);
    EXPECT_EQ(names(g->getNumChildren(), [g](int i) { return g->getChild(i); }), expected);
    g->unref();

    // Parsed as a whole world, without the extra node parseAs adds, because here the sorting of
    // the top level itself is tested.
    SoSeparator *top = qbtest::parse("#VRML V2.0 utf8\n" + kids);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(names(top->getNumChildren(), [top](int i) { return top->getChild(i); }), expected);
    top->unref();
}

TEST(Grouping, ChildOperationsKeepBothListsInStep)
{
    MwGroup *g = new MwGroup;
    g->ref();
    // From here on the group holds the only references taken, so a pointer must not be used once
    // its node has been removed.
    MwWorldInfo *a = new MwWorldInfo, *b = new MwWorldInfo, *c = new MwWorldInfo;
    g->addChild(a);
    g->addChild(c);
    // Inserting b at 1 turns a c into a b c. Removing index 0 then leaves b c, and removing b
    // leaves c.
    g->insertChild(b, 1);
    ASSERT_EQ(g->children.getNum(), 3);
    EXPECT_EQ(g->children[1], b);
    EXPECT_EQ(g->getChild(1), b);
    g->removeChild(0);
    EXPECT_EQ(g->children[0], b);
    EXPECT_EQ(g->getChild(0), b);
    g->removeChild(b);   // the library's by-node form lands on ours
    EXPECT_EQ(g->children.getNum(), 1);
    EXPECT_EQ(g->getNumChildren(), 1);
    g->removeAllChildren();
    EXPECT_EQ(g->children.getNum(), 0);
    EXPECT_EQ(g->getNumChildren(), 0);
    g->unref();
}

TEST(Grouping, AnchorParametersJoinParameter)
{
    MwAnchor *a = parseAs<MwAnchor>("Anchor { parameter \"a\" parameters [ \"b\" \"c\" ] }");
    ASSERT_NE(a, nullptr);
    // One value from the first field and two from the second make three, with "c" last, so the
    // values are appended in file order.
    ASSERT_EQ(a->parameter.getNum(), 3);
    EXPECT_STREQ(a->parameter[2].getString(), "c");
    EXPECT_EQ(qbtest::write(a).find("parameters"), std::string::npos);
    a->unref();

    MwAnchor *none = parseAs<MwAnchor>("Anchor { }");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->parameter.getNum(), 0);
    none->unref();
}

TEST(Grouping, DuplicatesCopyEveryLevelAndShareTheProxy)
{
    // Four nested nodes, Group, Transform, Group and WorldInfo, matching the four turns of the
    // loop below.
    MwGroup *g = parseAs<MwGroup>("Group { children Transform { children Group { children WorldInfo { } } } }");
    ASSERT_NE(g, nullptr);
    SoNode *copy = MwRuntime::copyNode(g);
    ASSERT_NE(copy, nullptr);
    copy->ref();
    SoNode *a = g, *b = copy;
    // Walks both trees downwards through the first child. At each level the nodes must be
    // different objects of the same type.
    for (int level = 0; level < 4; level++) {
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b) << level;
        EXPECT_EQ(a->getTypeId(), b->getTypeId()) << level;
        MwFieldLink *ea = MwRuntime::getDataLink(a)->findLinkByName("children");
        MwFieldLink *eb = MwRuntime::getDataLink(b)->findLinkByName("children");
        // WorldInfo has no children field, so the walk ends there.
        if (!ea)
            break;
        a = static_cast<SoMFNode *>(ea->field)->getNum() ? (*static_cast<SoMFNode *>(ea->field))[0] : nullptr;
        b = static_cast<SoMFNode *>(eb->field)->getNum() ? (*static_cast<SoMFNode *>(eb->field))[0] : nullptr;
    }
    copy->unref();
    g->unref();

    MwCollision *c = parseAs<MwCollision>("Collision { proxy WorldInfo { } collide FALSE }");
    ASSERT_NE(c, nullptr);
    MwCollision *cc = static_cast<MwCollision *>(MwRuntime::copyNode(c));
    cc->ref();
    // Pointer equality: unlike the children above, the proxy node is not duplicated.
    EXPECT_EQ(cc->proxy.getValue(), c->proxy.getValue());
    EXPECT_FALSE(cc->collide.getValue());
    EXPECT_EQ(cc->getNumChildren(), 0);   // the proxy is not drawn
    cc->unref();
    c->unref();
}

TEST(Grouping, NamedGroupUsedTwiceIsWrittenAsDefThenUse)
{
    MwGroup *outer = parseAs<MwGroup>("Group { children [ DEF G Group { } USE G ] }");
    ASSERT_NE(outer, nullptr);
    const std::string text = qbtest::write(outer);
    EXPECT_NE(text.find("DEF G Group {"), std::string::npos) << text;
    // The line break in the pattern makes sure the name ends after G.
    EXPECT_NE(text.find("USE G\n"), std::string::npos) << text;
    EXPECT_EQ(outer->getNumChildren(), 2);   // the library children came back
    outer->unref();
}

// --- Switch ----------------------------------------------------------------------

namespace {
// Owns a Switch filled with the wanted number of WorldInfo nodes. Both the constructor and
// choose() drain the sensors, so a test sees settled values.
struct SwitchFixture {
    MwSwitch *s = new MwSwitch;
    SwitchFixture(int children)
    {
        s->ref();
        for (int i = 0; i < children; i++)
            s->addChild(new MwWorldInfo);
        qbtest::drainSensors();
    }
    ~SwitchFixture() { s->unref(); }
    void choose(int w)
    {
        s->whichChoice = w;
        qbtest::drainSensors();
    }
};
}  // namespace

TEST(Switch, ChoiceRules)
{
    {
        SwitchFixture f(0);
        EXPECT_EQ(f.s->whichChoice.getValue(), -1);
        EXPECT_EQ(f.s->whichChild.getValue(), -1);
        qbtest::drainSensors();
        // After draining, an empty Switch must leave no delay sensor queued; one that kept
        // rescheduling itself would show up here.
        EXPECT_FALSE(SoDB::getSensorManager()->isDelaySensorPending());
    }
    {
        SwitchFixture f(2);
        EXPECT_EQ(f.s->getNumChildren(), 2);
        EXPECT_EQ(f.s->whichChild.getValue(), -1);
        // With two children only 0 and 1 are valid, so 5 shows nothing and whichChild stays at -1.
        f.choose(5);
        EXPECT_EQ(f.s->whichChild.getValue(), -1);
        f.choose(1);
        EXPECT_EQ(f.s->whichChild.getValue(), 1);
    }
    struct RemoveCase {
        int index;
        int expected;
    };
    // Child 2 of three is shown. Removing child 0 shifts it down to 1; removing child 2 itself
    // falls back to the new last child, also 1.
    for (const RemoveCase &c : {RemoveCase{0, 1}, RemoveCase{2, 1}}) {
        SwitchFixture f(3);
        f.choose(2);
        f.s->removeChild(c.index);
        qbtest::drainSensors();
        EXPECT_EQ(f.s->whichChoice.getValue(), c.expected) << c.index;
        EXPECT_EQ(f.s->whichChild.getValue(), c.expected) << c.index;
    }
    {
        // Once the last child is gone the choice must be -1, not an index with nothing behind it.
        SwitchFixture f(3);
        f.choose(2);
        for (int i = 0; i < 3; i++) {
            f.s->removeChild(0);
            qbtest::drainSensors();
        }
        EXPECT_EQ(f.s->whichChoice.getValue(), -1);
        EXPECT_EQ(f.s->whichChild.getValue(), -1);
    }
}

TEST(Switch, WritingRecordsTheShownChild)
{
    SwitchFixture f(2);
    f.choose(0);
    // Sets whichChild directly, so it differs from whichChoice until the write carries the 1 over.
    f.s->whichChild = 1;
    const std::string text = qbtest::write(f.s);
    EXPECT_NE(text.find("whichChoice 1"), std::string::npos) << text;
    EXPECT_EQ(f.s->whichChoice.getValue(), 1);
    EXPECT_EQ(f.s->whichChild.getValue(), 1);
    EXPECT_EQ(f.s->getNumChildren(), 2);
}

// Children bound to a PROTO field follow it into the library's child list.
TEST(Grouping, ChildrenBoundToAProtoFieldAreDrawn)
{
    for (const char *type : {"Group", "Anchor", "Collision", "Billboard"}) {
        SCOPED_TRACE(type);
        SoSeparator *root = qbtest::parse(std::string("#VRML V2.0 utf8\n"
                                                      "PROTO Holder [ exposedField MFNode kids [ ] ] { ") +
                                          type + " { children IS kids } }\nHolder { kids [ WorldInfo { } ] }\n");
        ASSERT_NE(root, nullptr);
        // The instance is at index 1 of the root, and its first child is the node from the PROTO
        // body.
        SoGroup *instance = static_cast<SoGroup *>(root->getChild(1));
        ASSERT_GT(instance->getNumChildren(), 0);
        SoGroup *g = static_cast<SoGroup *>(instance->getChild(0));
        SoMFNode *bound = static_cast<SoMFNode *>(g->getField("children"));
        SoMFNode *kids = static_cast<SoMFNode *>(instance->getField("kids"));
        ASSERT_TRUE(bound && kids);
        // Starting from the one child in the file, the list is refilled, emptied, and filled again
        // from empty.
        for (int n : {2, 0, 3}) {
            SCOPED_TRACE(n);
            kids->setNum(0);
            for (int i = 0; i < n; i++)
                kids->set1Value(i, new MwWorldInfo);
            qbtest::drainSensors();
            // The qualified calls bypass overrides and read the library's own list, the one this
            // test is about.
            ASSERT_EQ(g->SoGroup::getNumChildren(), n);
            for (int i = 0; i < n; i++)
                EXPECT_EQ(g->SoGroup::getChild(i), (*kids)[i]);
        }
        root->unref();
    }
}
