/*
 * Tests routes at three levels: the text of a route body, the lookup of nodes by name, and
 * connected ends that carry field values. The text tests read a body and compare the parsed names
 * with what is written back. The lookup tests use node lists built by hand and hold the index
 * against a plain search. The fixture tests parse a small world, add a route in code, resolve it
 * against the root's children, and then look at link counts or field values. Test mode is one
 * global field shared by all tests, so the fixture switches it off after each of its tests.
 */
#include "core/MwRoute.h"
#include "core/MwVrmlText.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/lists/SbPList.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The cast is unchecked: the global field must already exist and be an SoSFBool.
SoSFBool *testMode() { return static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode")); }

// Pending sensors run before this returns, so a caller sees the effect of the switch and not a
// half-done state.
void setTestMode(SbBool on)
{
    testMode()->setValue(on);
    qbtest::drainSensors();
}

// Reads a route body exactly as written (no text rewrite in between).
MwRoute *readRouteBody(const std::string &body)
{
    // SoDB::readAll needs a file header it knows, so one is put in front of the bare node text.
    const std::string text = std::string(MW_PRIVATE_HEADER) + "\nMwRoute " + body + "\n";
    SoInput in;
    // SoInput reads straight from this memory, so text has to stay alive until readAll is done.
    in.setBuffer(text.data(), text.size());
    SoSeparator *root = SoDB::readAll(&in);
    if (!root)
        return nullptr;
    // readAll hands back a root with no reference; taking one here lets the unref below destroy
    // it.
    root->ref();
    // The static_cast is valid because the type is compared exactly first. A root with no child,
    // several children or another node type gives null.
    MwRoute *r = root->getNumChildren() == 1 && root->getChild(0)->getTypeId() == MwRoute::getClassTypeId()
                     ? static_cast<MwRoute *>(root->getChild(0))
                     : nullptr;
    // The root may hold the only other reference, so the route is referenced before the root goes.
    // The caller receives that reference and must release it.
    if (r)
        r->ref();
    root->unref();
    return r;
}

// One input body with the four names expected from it. An empty written string means that no ROUTE
// line may appear in the output.
struct Body {
    const char *body;
    const char *fromNode, *fromField, *toNode, *toField;
    const char *written;
};

TEST(RouteText, BodiesGiveNamesAndLine)
{
    // The first dot ends the node name, so "a.b.c" gives node "a" and field "b.c". A missing
    // second half, node name, field name or dot empties all four names, even those of the half
    // that is well formed, yet the read still yields a route node.
    const Body cases[] = {
        {"{a.b , c.d }", "a", "b", "c", "d", "ROUTE a.b TO c.d\n"},
        {"{ a . b , c . d }", "a", "b", "c", "d", "ROUTE a.b TO c.d\n"},
        {"{a.b }", "", "", "", "", ""},
        {"{.b , c.d }", "", "", "", "", ""},
        {"{a. , c.d }", "", "", "", "", ""},
        {"{ab , c.d }", "", "", "", "", ""},
        {"{a.b.c , c.d }", "a", "b.c", "c", "d", "ROUTE a.b.c TO c.d\n"},
    };
    for (const Body &c : cases) {
        SCOPED_TRACE(c.body);
        MwRoute *r = readRouteBody(c.body);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->getFromNodeName().getString(), c.fromNode);
        EXPECT_STREQ(r->getFromFieldName().getString(), c.fromField);
        EXPECT_STREQ(r->getToNodeName().getString(), c.toNode);
        EXPECT_STREQ(r->getToFieldName().getString(), c.toField);
        const std::string out = qbtest::write(r);
        // Compares two truth values: ROUTE has to be present exactly when a written line is
        // expected.
        EXPECT_EQ(out.find("ROUTE") != std::string::npos, *c.written != '\0') << out;
        // Searching for an empty string succeeds at position 0, so this check would prove nothing
        // for the malformed bodies.
        if (*c.written) {
            EXPECT_NE(out.find(c.written), std::string::npos) << out;
        }
        r->unref();
    }
}

// Unlike a malformed body, a missing closing brace leaves no route at all.
TEST(RouteText, UnterminatedBodyFails)
{
    EXPECT_EQ(readRouteBody("{a.b , c.d"), nullptr);
}

TEST(RouteText, CopyKeepsNames)
{
    MwRoute *r = readRouteBody("{a.b , c.d }");
    ASSERT_NE(r, nullptr);
    // The copy is judged by its own written text, so the names must have travelled with it.
    SoNode *copy = MwRuntime::copyNode(r);
    copy->ref();
    EXPECT_NE(qbtest::write(copy).find("ROUTE a.b TO c.d"), std::string::npos);
    copy->unref();
    r->unref();
}

TEST(RouteFind, NearestBeforeThenLast)
{
    SoSeparator *holder = new SoSeparator;
    holder->ref();
    SoNode *before = new SoSeparator, *after = new SoSeparator;
    before->setName("X");
    after->setName("X");
    MwRoute *r = new MwRoute;
    holder->addChild(before);
    holder->addChild(r);
    holder->addChild(after);
    // SbPList stores bare pointers and takes no references; holder keeps the nodes alive while the
    // lists are in use.
    SbPList both;
    both.append(before);
    both.append(r);
    both.append(after);
    // The route is at position 1, so the search goes back to position 0 and stops there, although
    // a later node has the same name.
    EXPECT_EQ(r->findNode("X", &both), before);
    SbPList onlyAfter;
    onlyAfter.append(r);
    onlyAfter.append(after);
    // Nothing stands before the route here, so the search starts again from the end of the list.
    EXPECT_EQ(r->findNode("X", &onlyAfter), after);
    SbPList without;
    without.append(before);
    EXPECT_EQ(r->findNode("X", &without), nullptr);   // the route is not in the list
    // The route itself is unnamed, so comparing names without a special case for "" would match
    // it.
    EXPECT_EQ(r->findNode("", &both), nullptr);
    holder->unref();
}

// The index finds what the plain search finds: backwards from the route,
// then backwards from the end; a node listed twice (USE) counts at each place;
// nodes of the name outside the list do not count.
TEST(RouteFind, IndexAgreesWithTheSearchOfTheList)
{
    SoSeparator *holder = new SoSeparator;
    holder->ref();
    // A null name leaves the node unnamed. The holder owns each node made here, whether or not it
    // is put in the list.
    auto make = [&](const char *name) {
        SoNode *n = new SoSeparator;
        if (name)
            n->setName(name);
        holder->addChild(n);
        return n;
    };
    SoNode *a1 = make("A"), *unnamed = make(nullptr), *b = make("B"), *a2 = make("A"), *c = make("C");
    MwRoute *r1 = new MwRoute, *r2 = new MwRoute, *r3 = new MwRoute;
    // A route can be a named node too, so r3 is itself a candidate for "A".
    r3->setName("A");
    for (SoNode *r : {static_cast<SoNode *>(r1), static_cast<SoNode *>(r2), static_cast<SoNode *>(r3)})
        holder->addChild(r);
    SbPList list;
    // Positions run from 0 to 11. a1 is at 1 and 7, b at 4 and 10, r2 at 5 and 11; the null at 3
    // has to be skipped.
    for (SoNode *n : std::initializer_list<SoNode *>{r1, a1, unnamed, nullptr, b, r2, a2, a1, r3, c, b, r2})
        list.append(n);

    // The plain search used as the yardstick. list.find returns the first position, so r2 searches
    // from 5 and not from 11. The second pass covers the whole list, the route's own place
    // included.
    auto search = [&](const char *name, SoNode *route) -> SoNode * {
        const int self = list.find(route);
        if (!*name || self < 0)
            return nullptr;
        for (int i = self - 1; i >= 0; i--)
            if (list[i] && static_cast<SoNode *>(list[i])->getName() == SbName(name))
                return static_cast<SoNode *>(list[i]);
        for (int i = list.getLength() - 1; i >= 0; i--)
            if (list[i] && static_cast<SoNode *>(list[i])->getName() == SbName(name))
                return static_cast<SoNode *>(list[i]);
        return nullptr;
    };
    // Many more nodes named B outside the list (as the same DEF in every
    // PROTO instance's body): they are found by no route of the list.
    for (int i = 0; i < 40; i++)
        make("B");
    const MwRouteIndex index(list);
    // This route belongs neither to the list nor to holder, so it needs a reference of its own,
    // and every lookup from it must give null.
    MwRoute *outside = new MwRoute;
    outside->ref();
    for (MwRoute *r : {r1, r2, r3, outside})
        for (const char *name : {"A", "B", "C", "D", ""}) {
            SCOPED_TRACE(std::string(name) + " from route " + std::to_string(list.find(r)));
            EXPECT_EQ(index.find(name, r), search(name, r));
            EXPECT_EQ(r->findNode(name, &list), search(name, r));
        }
    // Fixed answers guard against a mistake shared by search and index. From position 5 the search
    // passes b, the null and the unnamed node, and reaches a1 at 1.
    EXPECT_EQ(index.find("A", r2), a1);
    // r1 is at position 0, so the search starts from the end: r2 at 11, b at 10, then c at 9.
    EXPECT_EQ(index.find("C", r1), c);
    // r3 is at 8 and carries the name "A" itself, but the second listing of a1 at 7 is met first,
    // ahead of a2 at 6.
    EXPECT_EQ(index.find("A", r3), a1);
    outside->unref();
    holder->unref();
}

// Two scalar interpolators and a timer, routes made in code.
class RouteConnect : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A maps fractions 0 to 1 onto 0 to 10, so its output is ten times its input. parse hands
        // over a reference, which TearDown releases.
        root = qbtest::parse("#VRML V2.0 utf8\n"
                             "DEF A ScalarInterpolator { key [0 1] keyValue [0 10] }\n"
                             "DEF B ScalarInterpolator { }\n"
                             "DEF C TimeSensor { }\n");
        ASSERT_NE(root, nullptr);
        // Bare pointers that stay valid only while root keeps these children.
        a = root->getChild(0);
        b = root->getChild(1);
        c = root->getChild(2);
    }
    void TearDown() override
    {
        // Switched off while the nodes still exist, and so that the next test starts outside test
        // mode.
        setTestMode(FALSE);
        if (root)
            root->unref();
    }
    // The route is owned by root and the returned pointer is borrowed. It stays unconnected until
    // resolve is called.
    MwRoute *route(const char *text, const char *to)
    {
        MwRoute *r = new MwRoute;
        root->addChild(r);
        r->setRoute(text, to);
        return r;
    }
    // Built anew on each call so that a route just added is in it; findNode finds nothing for a
    // route outside the list.
    SbPList nodes()
    {
        SbPList list;
        for (int i = 0; i < root->getNumChildren(); i++)
            list.append(root->getChild(i));
        return list;
    }
    // The field must have a link on the node, as the result of findLinkByName is used unchecked.
    static int outgoing(SoNode *n, const char *field)
    {
        return MwRuntime::getDataLink(n)->findLinkByName(field)->outgoing().getNum();
    }
    static int incoming(SoNode *n, const char *field)
    {
        return MwRuntime::getDataLink(n)->findLinkByName(field)->incoming().getNum();
    }
    SoSeparator *root = nullptr;
    SoNode *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(RouteConnect, UnknownToFieldLeavesFromListed)
{
    MwRoute *r = route("A.value_changed", "B.no_such_field");
    // resolve reports failure but keeps the end it could connect, so disconnect has to clear a
    // half-made route.
    EXPECT_FALSE(r->resolve(nodes()));
    EXPECT_EQ(r->getFromNode(), a);
    EXPECT_EQ(r->getToNode(), nullptr);
    EXPECT_EQ(outgoing(a, "value_changed"), 1);
    r->disconnect(TRUE);
    EXPECT_EQ(outgoing(a, "value_changed"), 0);
}

TEST_F(RouteConnect, DisconnectLeavesBothLists)
{
    MwRoute *r = route("A.value_changed", "B.set_fraction");
    ASSERT_TRUE(r->resolve(nodes()));
    EXPECT_EQ(outgoing(a, "value_changed"), 1);
    EXPECT_EQ(incoming(b, "set_fraction"), 1);
    r->disconnect(TRUE);
    EXPECT_EQ(outgoing(a, "value_changed"), 0);
    EXPECT_EQ(incoming(b, "set_fraction"), 0);
    EXPECT_EQ(r->getFromNode(), nullptr);
    EXPECT_EQ(r->getToNode(), nullptr);
}

TEST_F(RouteConnect, DeletingFromNodeKeepsNamedRoute)
{
    MwRoute *r = route("A.value_changed", "B.set_fraction");
    r->ref();
    ASSERT_TRUE(r->resolve(nodes()));
    // From here on the fixture's pointer a leads to a destroyed node and must not be used; the
    // route has to have dropped its own pointers.
    root->removeChild(a);   // the last reference on A
    EXPECT_EQ(r->getFromNode(), nullptr);
    EXPECT_EQ(r->getFromField(), nullptr);
    // The names are kept apart from the node pointers, so the route can still be written.
    EXPECT_NE(qbtest::write(r).find("ROUTE A.value_changed TO B.set_fraction"), std::string::npos);
    // Carrying events without a FROM end does nothing.
    setTestMode(TRUE);
    r->unref();
}

TEST_F(RouteConnect, TestModeCarriesAndRestores)
{
    MwRoute *r = route("A.value_changed", "B.set_fraction");
    ASSERT_TRUE(r->resolve(nodes()));
    SoSFFloat &bIn = *static_cast<SoSFFloat *>(b->getField("set_fraction"));
    // No step of the loop below yields 0.125, so finding it again later proves a restore.
    bIn.setValue(0.125f);
    qbtest::drainSensors();
    setTestMode(TRUE);
    SoSFFloat &aIn = *static_cast<SoSFFloat *>(a->getField("set_fraction"));
    for (int i = 1; i <= 20; i++) {
        aIn.setValue(i / 20.0f);
        qbtest::drainSensors();
        // The fraction i/20 times 10 is i/2: for i = 5, 0.25 goes in and 2.5 arrives.
        EXPECT_FLOAT_EQ(bIn.getValue(), i / 2.0f);
    }
    // A repeated TRUE must not change what is restored.
    setTestMode(TRUE);
    // The target holds 10 after the loop. Had the second TRUE saved the value again, 10 would come
    // back instead of 0.125.
    setTestMode(FALSE);
    EXPECT_FLOAT_EQ(bIn.getValue(), 0.125f);
    aIn.setValue(0.5f);
    qbtest::drainSensors();
    EXPECT_FLOAT_EQ(bIn.getValue(), 0.125f);   // nothing carried outside test mode
}

TEST_F(RouteConnect, FloatIntoTime)
{
    MwRoute *r = route("A.value_changed", "C.startTime");
    ASSERT_TRUE(r->resolve(nodes()));
    setTestMode(TRUE);
    static_cast<SoSFFloat *>(a->getField("set_fraction"))->setValue(0.25f);
    qbtest::drainSensors();
    // The float 0.25 * 10 = 2.5 is converted to a time; 2.5 is exact in both types.
    EXPECT_DOUBLE_EQ(static_cast<SoSFTime *>(c->getField("startTime"))->getValue().getValue(), 2.5);
}

// Worlds read one after another, whether or not routes of earlier worlds
// were connected or are still alive.
TEST_F(RouteConnect, ReaderResolvesRoutesOfTheWorld)
{
    auto routeOf = [](SoSeparator *w) -> MwRoute * {
        for (int i = 0; i < w->getNumChildren(); i++)
            if (w->getChild(i)->getTypeId() == MwRoute::getClassTypeId())
                return static_cast<MwRoute *>(w->getChild(i));
        return nullptr;
    };
    SoSeparator *dangling = qbtest::parse("#VRML V2.0 utf8\nDEF A ScalarInterpolator { }\n"
                                          "ROUTE A.value_changed TO Nowhere.set_fraction\n");
    ASSERT_NE(dangling, nullptr);
    ASSERT_NE(routeOf(dangling), nullptr);
    // A exists, but with an unknown target node not even the FROM end is set.
    EXPECT_EQ(routeOf(dangling)->getFromNode(), nullptr);
    SoSeparator *none = qbtest::parse("#VRML V2.0 utf8\nDEF A ScalarInterpolator { }\n");
    ASSERT_NE(none, nullptr);
    // First the unconnected route stays alive beside the new worlds, then it is released. Two
    // rounds each let one world follow another that was resolved and destroyed.
    for (bool keepDangling : {true, false}) {
        SCOPED_TRACE(keepDangling ? "beside an unconnected route" : "alone");
        if (!keepDangling && dangling) {
            dangling->unref();
            dangling = nullptr;
        }
        for (int round = 0; round < 2; round++) {
            // The ROUTE stands before DEF B, so it can only be resolved once B has been read. Its
            // extra blanks and tab must not reach the names or the written line.
            SoSeparator *w = qbtest::parse("#VRML V2.0 utf8\n"
                                           "DEF A ScalarInterpolator { }\n"
                                           "ROUTE  A.value_changed \t TO B.set_fraction\n"
                                           "DEF B ScalarInterpolator { }\n");
            ASSERT_NE(w, nullptr);
            MwRoute *r = routeOf(w);
            ASSERT_NE(r, nullptr);
            // The route is child 1, between A and B. The fixture's world has nodes of the same
            // names, so comparing pointers shows that the route took those of its own world.
            EXPECT_EQ(r->getFromNode(), w->getChild(0));
            EXPECT_EQ(r->getToNode(), w->getChild(2));
            EXPECT_NE(qbtest::write(w).find("ROUTE A.value_changed TO B.set_fraction"), std::string::npos);
            w->unref();
        }
    }
    none->unref();
}

}  // namespace
