/*
 * Checks the interface table that program nodes carry and the MwRuntime functions that work on
 * nodes through it. The first tests cover lookup, growth and the point at which entries are made;
 * the next ones copying, adding children, switching notification and field connections; the last
 * one a graph with cycles. Nodes made with new start without a reference, so a test refs the ones
 * it holds and unrefs them at the end. liveCount of TestNode shows whether a release really frees
 * its nodes.
 */
#include "TestNodes.h"
#include "core/KvsRoot.h"
#include "core/MwMultipleFields.h"
#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwWorldInfo.h"
#include "tests/support/QbTest.h"

#include <Inventor/fields/SoSFString.h>
#include <Inventor/lists/SoNodeList.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(InterfaceTable, LookupByNameFindsSecondNamesAfterFullNames)
{
    TestNode::registerOnce();
    MwCoordinate *c = new MwCoordinate;
    c->ref();
    ASSERT_NE(c->findLinkByName("point"), nullptr);
    // The set_ and _changed forms lead to the same entry as the plain name; they are not entries
    // of their own.
    EXPECT_EQ(c->findLinkByName("set_point"), c->findLinkByName("point"));
    EXPECT_EQ(c->findLinkByName("point_changed"), c->findLinkByName("point"));
    EXPECT_EQ(c->findLinkByName("points"), nullptr);
    EXPECT_EQ(c->findLinkByField(&c->point), c->findLinkByName("point"));
    c->unref();

    TestNode *t = new TestNode;
    t->ref();
    // Two entries could answer here: setBind, registered as \"set_bind\", and bind under its set_
    // form. The full name has to win. No entry is registered as bind_changed or set_floats, so
    // those fall back to the second names.
    EXPECT_EQ(t->findLinkByName("set_bind")->field, &t->setBind);
    EXPECT_EQ(t->findLinkByName("bind_changed")->field, &t->bind);
    EXPECT_EQ(t->findLinkByName("set_floats")->field, &t->floats);
    // Registration order, kinds and ownership are kept.
    ASSERT_EQ(t->entries.size(), 11u);
    EXPECT_EQ(t->entries.front()->name, SbName("floats"));
    EXPECT_EQ(t->entries.back()->kind, MW_EVENT_IN);
    EXPECT_EQ(t->entries.back()->own, 1);
    SbPList exposed;
    t->getFieldsOfKind(exposed, MW_EXPOSED_FIELD);
    // floats, children, link and bind are the four that TestNode registers as exposed.
    EXPECT_EQ(exposed.getLength(), 4);
    t->unref();
}

// A node's class entries share one block with their list; a table that
// grows past them moves its list out, and a copy of a list is its own.
TEST(InterfaceTable, ListGrowsPastTheClassEntriesAndCopiesStandAlone)
{
    MwWorldInfo *first = new MwWorldInfo;
    first->ref();
    MwWorldInfo *w = new MwWorldInfo;
    w->ref();
    // Taken before anything is added, this count is also the index at which the first added field
    // must land.
    const size_t classEntries = w->entries.size();
    for (int i = 0; i < 40; i++)
        w->addField(new SoSFString, ("note" + std::to_string(i)).c_str(), MW_FIELD, FALSE);
    ASSERT_EQ(w->entries.size(), classEntries + 40);
    EXPECT_EQ(w->entries.back()->name, SbName("note39"));
    const MwDataLink::Entries copy = first->entries;
    // Kept to compare addresses after the node is gone; it must not be followed then.
    const MwFieldLink *firstEntry = first->entries[0];
    first->unref();
    ASSERT_EQ(copy.size(), classEntries);
    // The copied list carries the same pointers, but the storage for them is its own, so it can
    // still be read after first is released.
    EXPECT_EQ(copy[0], firstEntry);
    EXPECT_EQ(w->findLinkByName("note0"), w->entries[classEntries]);
    w->unref();
}

// A node read from text takes its class fields from its class's description
// and makes no entries until its list is asked for: reading, writing,
// collecting and releasing it go over the description. The entries made
// then are the ones it walked, and it writes the same before and after.
TEST(InterfaceTable, ReadNodeMakesItsEntriesWhenTheListIsAsked)
{
    // The parts of an entry worth comparing, taken by value, so that what the walk showed can be
    // held against the entries made later.
    struct Seen {
        SbName name;
        SoField *field;
        int kind, own, holdsNodes;
        SoType type;
        bool operator==(const Seen &o) const
        {
            return name == o.name && field == o.field && kind == o.kind && own == o.own &&
                   holdsNodes == o.holdsNodes && type == o.type;
        }
    };
    auto seen = [](const MwFieldLink *e) { return Seen{e->name, e->field, e->kind, e->own, e->holdsNodes, e->type}; };
    for (const char *text : {"Transform { translation 1 2 3 rotation 0 1 0 1.5 children [ PointLight { location 1 2 3 "
                             "} WorldInfo { } ] }",
                             "PointLight { on FALSE radius 7 }", "WorldInfo { title \"t\" info [ \"a\" \"b\" ] }"}) {
        SCOPED_TRACE(text);
        SoNode *first = qbtest::parseOne(text);   // the class is described by now
        SoNode *node = qbtest::parseOne(text);
        ASSERT_TRUE(first && node);
        MwDataLink *link = MwRuntime::getDataLink(node);
        ASSERT_TRUE(link);
        // This must stand before any use of link->entries, since asking for the list is what makes
        // the entries. The write, the collecting, the notify switches and the walk that follow are
        // covered by the second check below.
        ASSERT_FALSE(link->entriesMade());
        const std::string written = qbtest::write(node);
        SbPList collected;
        link->collectNodes(collected);
        // The Transform gives three nodes: itself, the PointLight and the WorldInfo. The other two
        // texts hold a lone node, which is collected itself.
        EXPECT_EQ(collected.getLength(), std::string(text).find("children") != std::string::npos ? 3 : 1);
        MwRuntime::enableNotify(node, FALSE);
        MwRuntime::enableNotify(node, TRUE);
        std::vector<Seen> walked;
        link->forEachLink([&](const MwFieldLink *e) { walked.push_back(seen(e)); });
        EXPECT_FALSE(link->entriesMade());

        // This is the first use of the list on this node; from here on entriesMade is expected to
        // be true.
        ASSERT_EQ(link->entries.size(), walked.size());
        EXPECT_TRUE(link->entriesMade());
        for (size_t i = 0; i < walked.size(); i++) {
            EXPECT_TRUE(seen(link->entries[i]) == walked[i]) << walked[i].name.getString();
            EXPECT_EQ(walked[i].own, 1);
            EXPECT_EQ(walked[i].field->getContainer(), node) << walked[i].name.getString();
        }
        EXPECT_EQ(qbtest::write(node), written);
        // first never had its list asked for, so it still writes from the description and must
        // give the same text.
        EXPECT_EQ(qbtest::write(first), written);

        // A release walks the description as well.
        SoNode *other = qbtest::parseOne(text);
        {
            // The list holds references to the nodes it gathers, so it lives in a block of its
            // own: other gives up the test's reference first, and the list lets go at the closing
            // brace.
            SoNodeList done;
            MwRuntime::getDataLink(other)->prepareRelease(done);
            EXPECT_FALSE(MwRuntime::getDataLink(other)->entriesMade());
            other->unref();
        }
        first->unref();
        node->unref();
    }
}

TEST(InterfaceTable, GetDataLinkOnlyForProgramNodes)
{
    SoSeparator *sep = new SoSeparator;
    KvsRoot *root = new KvsRoot;
    MwWorldInfo *w = new MwWorldInfo;
    sep->ref();
    root->ref();
    w->ref();
    EXPECT_EQ(MwRuntime::getDataLink(nullptr), nullptr);
    EXPECT_EQ(MwRuntime::getDataLink(sep), nullptr);
    // KvsRoot stands with the library's separator here: it is a node without an interface table,
    // so the answer is null.
    EXPECT_EQ(MwRuntime::getDataLink(root), nullptr);
    EXPECT_EQ(MwRuntime::getDataLink(w), static_cast<MwDataLink *>(w));
    EXPECT_EQ(w->owner, w);
    sep->unref();
    root->unref();
    w->unref();
}

TEST(InterfaceTable, SharedFieldDataIsBuiltOnce)
{
    MwWorldInfo *a = new MwWorldInfo;
    a->ref();
    const SoFieldData *data = a->getFieldData();
    // Read before the second node is made; if its constructor added the fields again, the shared
    // data would grow.
    const int fields = data->getNumFields();
    MwWorldInfo *b = new MwWorldInfo;
    b->ref();
    EXPECT_EQ(b->getFieldData(), data);
    EXPECT_EQ(data->getNumFields(), fields);
    a->unref();
    b->unref();
}

// --- dispatch ----------------------------------------------------------------------

TEST(Dispatch, CopyNodeCopiesLibraryGroupsLevelByLevelWithNames)
{
    SoGroup *group = new SoGroup;
    group->ref();
    group->setName("G");
    SoSeparator *sep = new SoSeparator;
    sep->setName("S");
    MwWorldInfo *w = new MwWorldInfo;
    w->setName("W");
    w->title.setValue("t");
    sep->addChild(w);
    group->addChild(sep);

    SoNode *copy = MwRuntime::copyNode(group);
    ASSERT_NE(copy, nullptr);
    // The copy comes without a reference for the caller, so one is taken before it is used
    // further.
    copy->ref();
    ASSERT_EQ(copy->getTypeId(), SoGroup::getClassTypeId());
    EXPECT_EQ(copy->getName(), SbName("G"));
    SoGroup *g2 = static_cast<SoGroup *>(copy);
    ASSERT_EQ(g2->getNumChildren(), 1);
    // Each level must be a new node of the same type: sharing sep or w with the original would
    // make a change in one graph show in the other.
    SoNode *s2 = g2->getChild(0);
    EXPECT_NE(s2, sep);
    EXPECT_EQ(s2->getTypeId(), SoSeparator::getClassTypeId());
    EXPECT_EQ(s2->getName(), SbName("S"));
    SoNode *w2 = static_cast<SoGroup *>(s2)->getChild(0);
    ASSERT_EQ(w2->getTypeId(), MwWorldInfo::getClassTypeId());
    EXPECT_NE(w2, w);
    EXPECT_EQ(w2->getName(), SbName("W"));
    EXPECT_STREQ(static_cast<MwWorldInfo *>(w2)->title.getValue().getString(), "t");
    copy->unref();
    group->unref();
}

TEST(Dispatch, AddChildOnlyOnExactLibraryGroups)
{
    SoSeparator *sep = new SoSeparator;
    SoGroup *group = new SoGroup;
    sep->ref();
    group->ref();
    MwRuntime::addChild(sep, new MwWorldInfo);
    MwRuntime::addChild(group, new MwWorldInfo);
    // SoSeparator derives from SoGroup, so a test by derivation would have let this one through;
    // the type must be SoGroup itself.
    EXPECT_EQ(sep->getNumChildren(), 0);
    EXPECT_EQ(group->getNumChildren(), 1);
    sep->unref();
    group->unref();
}

TEST(Dispatch, EnableNotifySwitchesNodeAndConnectedInterfaceFields)
{
    MwWorldInfo *w = new MwWorldInfo;
    w->ref();
    SoSFString source;
    // The switch is looked at on a connected field, so title needs a source for this test.
    w->title.connectFrom(&source);
    MwRuntime::enableNotify(w, FALSE);
    EXPECT_FALSE(w->isNotifyEnabled());
    EXPECT_FALSE(w->title.isConnectionEnabled());
    MwRuntime::enableNotify(w, TRUE);
    EXPECT_TRUE(w->isNotifyEnabled());
    EXPECT_TRUE(w->title.isConnectionEnabled());
    // Cut before the source, a local variable, goes out of scope.
    w->title.disconnect();
    w->unref();
}

TEST(Dispatch, ProgramFieldsConnectToLibraryFieldsOfTheSameValueType)
{
    MwColor *c = new MwColor;
    c->ref();
    MwCoordinate *coord = new MwCoordinate;
    coord->ref();
    TestNode *t = new TestNode;
    t->ref();
    t->vec3s.setValue(1, 2, 3);
    // The two fields have different classes but both hold lists of SbVec3f, which is enough for
    // the connection.
    ASSERT_TRUE(coord->point.connectFrom(&t->vec3s));
    EXPECT_EQ(coord->point.getNum(), 1);
    EXPECT_EQ(coord->point[0], SbVec3f(1, 2, 3));
    c->color.setValue(0, 0, 1);
    EXPECT_EQ(c->rgb[0], SbColor(0, 0, 1));
    // The source is a member of t, so the connection ends before t is released.
    coord->point.disconnect();
    t->unref();
    coord->unref();
    c->unref();
}

// A node list bound to another takes its nodes; when it gets fewer nodes
// than it had, the ones it let go of are freed (held by nobody else).
TEST(Dispatch, BoundNodeListLetsGoOfTheNodesItDrops)
{
    struct Case {
        int before, after;
    };
    // Nodes 0 to 2 serve as the list before and nodes 3 to 5 as the list after, so no node is in
    // both. {2, 1} goes from nodes 0 and 1 to node 3 alone.
    for (const Case c : {Case{2, 1}, Case{3, 0}, Case{1, 1}, Case{1, 3}}) {
        std::vector<SoNode *> nodes;
        for (int i = 0; i < 6; i++) {
            nodes.push_back(new MwWorldInfo);
            // The test's own reference keeps the node alive, so its count can still be read at the
            // end.
            nodes.back()->ref();
        }
        MwChildren master, slave;
        for (int i = 0; i < c.before; i++)
            master.set1Value(i, nodes[i]);
        ASSERT_TRUE(slave.connectFrom(&master));
        ASSERT_EQ(slave.getNum(), c.before);
        // The master passes through the empty list before it is filled again, and the slave has to
        // follow both steps.
        master.setNum(0);
        for (int i = 0; i < c.after; i++)
            master.set1Value(i, nodes[3 + i]);
        EXPECT_EQ(slave.getNum(), c.after);
        slave.disconnect();
        master.setNum(0);
        slave.setNum(0);
        for (SoNode *n : nodes) {
            // Both lists are empty by now, so 1 is the test's own reference; a higher count means
            // that a dropped node is still held.
            EXPECT_EQ(n->getRefCount(), 1) << c.before << " then " << c.after;
            n->unref();
        }
    }
}

// --- node collection and release over cycles ----------------------------------------

TEST(Cycles, CollectAndReleaseTerminateOnBackReferences)
{
    TestNode::registerOnce();
    const int before = TestNode::liveCount;
    TestNode *a = new TestNode;
    a->ref();
    TestNode *b = new TestNode;
    TestNode *c = new TestNode;
    a->children.set1Value(0, b);
    a->children.set1Value(1, c);
    // The graph is a to b, c and c again; b links back to a, and c holds b. Walking it goes a, b
    // (its link leads to an ancestor and is not followed), c, b under c, then c and b once more:
    // six entries for three nodes.
    a->children.set1Value(2, c);  // shared: collected twice
    b->link.setValue(a);          // back to the ancestor
    c->children.setValue(b);

    SbPList nodes;
    a->collectNodes(nodes);
    ASSERT_EQ(nodes.getLength(), 6);
    EXPECT_EQ(nodes[0], a);
    EXPECT_EQ(nodes[1], b);
    EXPECT_EQ(nodes[2], c);
    EXPECT_EQ(nodes[3], b);
    EXPECT_EQ(nodes[4], c);
    EXPECT_EQ(nodes[5], b);

    {
        SoNodeList done;
        a->prepareRelease(done);
        // Unlike the collected list, this one has a shared node once.
        EXPECT_EQ(done.getLength(), 3);
        // a and b refer to each other, so dropping the test's reference alone would leave them
        // alive. prepareRelease has to undo those links first; then the end of the block frees all
        // three.
        a->unref();
        EXPECT_EQ(TestNode::liveCount, before + 3);  // `done` still holds them
    }
    EXPECT_EQ(TestNode::liveCount, before);
}
