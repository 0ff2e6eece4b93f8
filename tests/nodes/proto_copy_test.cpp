// A PROTO body copied node by node must be what reading the body's text
// makes of it: the same nodes with the same values and default flags, IS
// names, DEF/USE sharing, library children and ROUTE ends. Compared for
// every PROTO of the corpus and for bodies that reach the node classes'
// own read steps.
#include "core/MwDataLink.h"
#include "core/MwProto.h"
#include "core/MwProtoInstance.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "tests/nodes/CorpusWorlds.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoFieldData.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/lists/SbPList.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/sensors/SoNodeSensor.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Builds each PROTO body twice, once from its text with mwReadBodyCopy and once with
// mwCopyBodyNodes, and checks that the two results agree. Compare walks both trees in step,
// pairing each text node with its counterpart, and checks ROUTE ends only after the walk, when the
// pairing is complete. compareCopies runs this for corpus worlds and for hand-written bodies, and
// also reports whether a body could be copied by nodes at all. The remaining tests parse small
// worlds with several instances and change instance fields, to see that values reach the right
// body copy and no other.
SoNode *mwReadBodyCopy(MwProto *proto, MwProto *bodyOwner, bool &empty);

namespace {

using qbtest::flat;

// Walks a text copy beside a node-by-node copy.
struct Compare {
    // Prefixed to each failure, since one test runs through many bodies and the node's type alone
    // would not tell which one differed.
    std::string where;
    // Maps a text node to the copied node it was first met with. It doubles as the visited mark
    // that ends the walk at shared nodes.
    std::unordered_map<const SoNode *, const SoNode *> seen;
    // Held back until the walk is over, because a ROUTE can be met before the nodes at its ends.
    std::vector<std::pair<const MwRoute *, const MwRoute *>> routes;
    int mismatches = 0;

    void fail(const std::string &what, const SoNode *node)
    {
        // The counter is tested before it is raised, so counts 0 to 4 are reported and later
        // mismatches are only counted. This keeps one badly copied body from flooding the output.
        if (mismatches++ < 5)
            ADD_FAILURE() << where << ": " << what << " in "
                          << (node ? node->getTypeId().getName().getString() : "(none)");
    }

    // The first field comes from the text copy, the second from the node copy. Node fields lead
    // back into node(), so field() and node() recurse through each other down the whole body.
    void field(const SoField *a, const SoField *b, const SoNode *owner, const char *name)
    {
        // The casts below choose b's type by looking at a, so fields of different types must not
        // get past this point.
        if (a->getTypeId() != b->getTypeId())
            return fail(std::string("type of ") + name, owner);
        // A wrong flag does not end the comparison, because the value can be wrong as well and is
        // worth its own message.
        if (a->isDefault() != b->isDefault())
            fail(std::string("default flag of ") + name, owner);
        // Two copies hold different node pointers by design, so node values are walked rather than
        // compared directly.
        if (a->isOfType(SoSFNode::getClassTypeId())) {
            node(static_cast<const SoSFNode *>(a)->getValue(), static_cast<const SoSFNode *>(b)->getValue());
        } else if (a->isOfType(SoMFNode::getClassTypeId())) {
            const SoMFNode *ma = static_cast<const SoMFNode *>(a), *mb = static_cast<const SoMFNode *>(b);
            // The loop indexes both lists by the length of the first, so unequal lengths must
            // leave before it.
            if (ma->getNum() != mb->getNum())
                return fail(std::string("length of ") + name, owner);
            for (int i = 0; i < ma->getNum(); i++)
                node((*ma)[i], (*mb)[i]);
        } else {
            SbString ta, tb;
            // The library's get() is not const, hence the cast. Plain values count as equal when
            // the library writes them as the same text.
            const_cast<SoField *>(a)->get(ta);
            const_cast<SoField *>(b)->get(tb);
            if (ta != tb)
                fail(std::string(name) + " " + ta.getString() + " against " + tb.getString(), owner);
        }
    }

    void node(const SoNode *a, const SoNode *b)
    {
        // Two nulls agree, as with an unset node field on both sides. With one null, the node that
        // exists names the failure.
        if (!a || !b) {
            if (a != b)
                fail("a node against none", a ? a : b);
            return;
        }
        // A node met again must have the same partner as before. If the text gives one node for
        // DEF S and USE S but the copy made two, the second visit finds S paired with the first
        // copy and reports the sharing.
        auto done = seen.find(a);
        if (done != seen.end()) {
            if (done->second != b)
                fail("sharing", a);
            return;
        }
        // Recorded before going down, so that a path leading back to this node stops at the lookup
        // above instead of recursing without end.
        seen.emplace(a, b);
        // Everything below casts or indexes b on the strength of a's type, so a mismatch ends this
        // branch.
        if (a->getTypeId() != b->getTypeId())
            return fail("type", a);
        if (a->getName() != b->getName())
            fail("DEF name", a);
        // A route is compared by its text here and by its ends in routeEnds(). It returns early,
        // so its own fields are not walked.
        if (MwRuntime::isRoute(a)) {
            const MwRoute *ra = static_cast<const MwRoute *>(a), *rb = static_cast<const MwRoute *>(b);
            if (std::string(ra->getText().getString()) != rb->getText().getString())
                fail("route text", a);
            routes.emplace_back(ra, rb);
            return;
        }
        const MwDataLink *la = MwRuntime::getDataLink(a), *lb = MwRuntime::getDataLink(b);
        // Exactly one side having a table is an error. If neither has one, the node is compared
        // through the library's field data further down.
        if ((la == nullptr) != (lb == nullptr))
            return fail("interface table", a);
        if (la) {
            if (la->entries.size() != lb->entries.size())
                return fail("interface size", a);
            // Entries are paired by position, so the copy must keep the order of the interface as
            // well as its names.
            for (size_t i = 0; i < la->entries.size(); i++) {
                const MwFieldLink *ea = la->entries[i], *eb = lb->entries[i];
                // For an IS binding only the presence of a target is compared, not which field it
                // is.
                if (ea->name != eb->name || ea->isName() != eb->isName() || (ea->isTarget() == nullptr) != (eb->isTarget() == nullptr))
                    fail(std::string("entry ") + ea->name.getString(), a);
                field(ea->field, eb->field, a, ea->name.getString());
            }
            // A different count is reported without returning, so the library children are still
            // compared afterwards.
            if (la->statements.getNum() != lb->statements.getNum())
                fail("statements", a);
            else
                for (int i = 0; i < la->statements.getNum(); i++)
                    node(la->statements[i], lb->statements[i]);
        } else if (const SoFieldData *fd = a->getFieldData()) {
            // Library nodes the program's nodes keep for drawing.
            for (int i = 0; i < fd->getNumFields(); i++)
                field(fd->getField(a, i), fd->getField(b, i), a, fd->getFieldName(i).getString());
        }
        // An instance's own body copy is built apart from the text; the
        // library children of everything else follow from what was read.
        if (a->isOfType(SoGroup::getClassTypeId())) {
            const SoGroup *ga = static_cast<const SoGroup *>(a), *gb = static_cast<const SoGroup *>(b);
            // Children already met through a field end at once in the seen lookup; what this adds
            // is their number, their order and the nodes that only the library's list holds.
            if (ga->getNumChildren() != gb->getNumChildren())
                return fail("library children", a);
            for (int i = 0; i < ga->getNumChildren(); i++)
                node(ga->getChild(i), gb->getChild(i));
        }
    }

    // Call this after node() has returned for the whole body; before that, an end not yet visited
    // would look like a missing one.
    void routeEnds()
    {
        // An end that is null or was not met in the walk gives null, and then the copy's end has
        // to be null too.
        auto copyOf = [&](const SoNode *n) -> const SoNode * {
            auto it = seen.find(n);
            return it == seen.end() ? nullptr : it->second;
        };
        for (const auto &[a, b] : routes) {
            if (copyOf(a->getFromNode()) != b->getFromNode() || copyOf(a->getToNode()) != b->getToNode())
                fail(std::string("ends of ") + a->getText().getString(), a);
        }
    }
};

// Both copies of `proto`'s body; FALSE when it is copied through its text
// only. The text's copy must read.
bool compareCopies(MwProto *proto, const std::string &where)
{
    // A null result means the body cannot be copied by nodes. Otherwise this function holds a
    // reference and releases it at the end.
    SoGroup *nodes = mwCopyBodyNodes(proto);
    if (!nodes)
        return false;
    bool empty = false;
    SoNode *text = mwReadBodyCopy(proto, nullptr, empty);
    EXPECT_NE(text, nullptr) << where;
    if (text) {
        Compare c{where, {}, {}, 0};
        // The text copy goes first: it is the standard, its nodes are the keys of the pairing, and
        // failures name its nodes.
        c.node(text, nodes);
        c.routeEnds();
        // Released only after routeEnds(), since the pairing and the route list hold bare pointers
        // into both copies.
        text->unref();
    }
    nodes->unref();
    return true;
}

std::vector<MwProto *> protosUnder(SoNode *world)
{
    SbPList all;
    MwDataLink::collectNodesUnder(world, all);
    std::vector<MwProto *> protos;
    for (int i = 0; i < all.getLength(); i++) {
        SoNode *n = static_cast<SoNode *>(all[i]);
        // The type must match exactly, so instances and derived classes are left out, and a PROTO
        // with an empty body has nothing to compare.
        if (n && n->getTypeId() == MwProto::getClassTypeId() && static_cast<MwProto *>(n)->body.getLength() > 0)
            protos.push_back(static_cast<MwProto *>(n));
    }
    return protos;
}

TEST(ProtoBodyCopy, CorpusBodiesCopyAsTheirTextReads)
{
    int compared = 0;
    const bool ran = corpus::forEachWorld([] { return std::string("."); },
                                          [&](const std::string &file, SoNode *world) {
                                              // The bool adds 0 or 1, so the sum counts bodies
                                              // that were copied by nodes, not all PROTOs found.
                                              for (MwProto *p : protosUnder(world))
                                                  compared += compareCopies(p, file + " " + p->protoName.getString());
                                          });
    if (!ran)
        return;   // failed: no corpus
    // Without this floor the test would pass even if nearly every body fell back to its text and
    // nothing was compared.
    EXPECT_GT(compared, 20);
}

// Bodies that go through the classes' own steps around reading (defaults
// set before, geometry and library children built after), DEF/USE, ROUTEs
// in and between nodes, rotations as written, nested instances; and bodies
// that only their text copies.
TEST(ProtoBodyCopy, ClassesReadStepsGiveWhatTheTextGives)
{
    struct Case {
        const char *body;
        // The expected answer of compareCopies: true for a copy made node by node, false for a
        // body left to its text.
        bool byNodes;
    };
    const Case cases[] = {
        {"DEF T Transform { rotation 0 1 0 3.14 children [ DEF S Shape { appearance Appearance { material "
         "Material { diffuseColor IS c } } geometry Box { size 1 2 3 } } USE S ] }\n"
         "DEF I OrientationInterpolator { key [ 0 1 ] keyValue [ 0 1 0 0, 0.6 0.8 0 3.14159 ] }\n"
         "DEF C TimeSensor { loop TRUE }\nROUTE C.fraction_changed TO I.set_fraction\n"
         "ROUTE I.value_changed TO T.set_rotation",
         true},
        {"Group { children [ DEF A Switch { whichChoice IS n } DEF B Switch { choice [ Group { } ] } ]\n"
         "  ROUTE A.whichChoice TO B.set_whichChoice }\nLOD { level [ Group { } WorldInfo { } ] range [ 2 ] }",
         true},
        {"Viewpoint { description \"v\" }\nViewpoint { position 1 2 3 }\nNavigationInfo { }\nBackground { }\n"
         "Fog { fogType \"EXPONENTIAL\" }\nShape { geometry PointSet { } }",
         true},
        {"Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ] "
         "color Color { color [ 1 0 0 ] } } }\n"
         "Shape { geometry Extrusion { spine [ 0 0 0, 0 1 0 ] } }\n"
         "Shape { geometry ElevationGrid { xDimension 2 zDimension 2 height [ 0 1 2 3 ] } }\n"
         "Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0 ] } coordIndex [ 0 1 ] } }",
         true},
        {"Inner { parts [ DEF W WorldInfo { title \"w\" } USE W ] on IS on }\nInner { }", true},
        {"Script { field SFInt32 k IS n }", false},
        {"PROTO Local [ ] { Group { } }\nLocal { }", false},
    };
    for (const Case &c : cases) {
        // The wrapper supplies what the bodies refer to: the fields c, n and on for their IS
        // names, and the PROTO Inner for nested instances.
        const std::string text =
            std::string("PROTO Inner [ exposedField MFNode parts [ ] exposedField SFBool on TRUE ] "
                        "{ Group { children IS parts } Collision { collide IS on } }\n"
                        "PROTO P [ exposedField SFColor c 1 0 0 exposedField SFInt32 n 1 exposedField SFBool on "
                        "FALSE ] {\n") +
            c.body + "\n}\nP { }\n";
        SoSeparator *world = qbtest::parse(text);
        ASSERT_NE(world, nullptr) << c.body;
        // Inner is child 0 and P is child 1; the instance of P follows as child 2.
        MwProto *p = static_cast<MwProto *>(world->getChild(1));
        EXPECT_EQ(compareCopies(p, c.body), c.byNodes) << c.body;
        world->unref();
    }
}

// Instances built from one body, node by node after the first: each has
// bodies, values and bindings of its own, and writes as it was read.
TEST(ProtoBodyCopy, InstancesStayApartFromTheBodyAndEachOther)
{
    const std::string text = "PROTO Lamp [ exposedField SFBool lit TRUE exposedField SFInt32 n 0 ] {\n"
                             "  DEF G Group { children [ DEF L DirectionalLight { on IS lit } USE L ] }\n"
                             "  DEF S Switch { whichChoice IS n }\n"
                             "}\n"
                             "Lamp { }\nLamp { lit FALSE }\nLamp { n 2 }\n";
    SoSeparator *world = qbtest::parse(text);
    ASSERT_NE(world, nullptr);
    MwProto *proto = static_cast<MwProto *>(world->getChild(0));
    // The PROTO is child 0, so the index i from 1 to 3 is both the child index and the number of
    // the Lamp in the text.
    auto lamp = [&](int i) { return static_cast<MwProtoInstance *>(world->getChild(i)); };
    // Reads the children field from G's interface table, where k = 0 is the DEF and k = 1 the USE
    // of the same light.
    auto light = [&](int i, int k) {
        SoNode *g = lamp(i)->getChild(0);
        return (*static_cast<SoMFNode *>(MwRuntime::getDataLink(g)->findLinkByName("children")->field))[k];
    };
    auto on = [&](SoNode *n) {
        return static_cast<SoSFBool *>(MwRuntime::getDataLink(n)->findLinkByName("on")->field)->getValue();
    };
    // The checks below are about node copies, so the test stops here if this body is not given to
    // that way of copying.
    ASSERT_EQ(proto->nodeCopyVerdict(), 1);
    for (int i = 1; i <= 3; i++) {
        // Two children, the Group and the Switch, match the two nodes at the top of the body.
        ASSERT_EQ(lamp(i)->getNumChildren(), 2) << i;
        EXPECT_EQ(light(i, 0), light(i, 1)) << i;   // USE shares within one copy
        EXPECT_NE(lamp(i)->getChild(0), proto->body[0]) << i;
    }
    EXPECT_NE(light(2, 0), light(3, 0));
    EXPECT_TRUE(on(light(1, 0)));
    EXPECT_FALSE(on(light(2, 0)));
    // Read back on the next line with no draining of sensors, so the change has to reach the bound
    // light at once.
    static_cast<SoSFBool *>(lamp(3)->getField("lit"))->setValue(FALSE);
    EXPECT_FALSE(on(light(3, 0)));
    EXPECT_TRUE(on(light(1, 0)));
    // An edit inside one copy stays there.
    static_cast<SoSFBool *>(MwRuntime::getDataLink(light(2, 0))->findLinkByName("on")->field)->setValue(TRUE);
    // Only the light was edited: lamp 2's own lit field is still FALSE, which matters for the
    // written text checked at the end.
    EXPECT_TRUE(on(light(2, 0)));
    EXPECT_FALSE(on(light(3, 0)));
    SoNode *bodyLight =
        (*static_cast<SoMFNode *>(MwRuntime::getDataLink(proto->body[0])->findLinkByName("children")->field))[0];
    // The body's own light stays bound to the PROTO's field. Each copy must instead point at the
    // field of its own instance, or a change to one lamp would show in all.
    EXPECT_EQ(MwRuntime::getDataLink(bodyLight)->findLinkByName("on")->isTarget(), proto->getField("lit"));
    for (int i = 1; i <= 3; i++)
        EXPECT_EQ(MwRuntime::getDataLink(light(i, 0))->findLinkByName("on")->isTarget(), lamp(i)->getField("lit")) << i;
    auto which = [&](int i) {
        return static_cast<SoSFInt32 *>(MwRuntime::getDataLink(lamp(i)->getChild(1))->findLinkByName("whichChoice")->field)
            ->getValue();
    };
    EXPECT_EQ(which(1), 0);
    EXPECT_EQ(which(3), 2);
    std::string written;
    for (int i = 1; i <= 3; i++)
        written += qbtest::write(lamp(i));
    // Lamp 1 has only defaults and writes none. Lamp 2 still writes lit FALSE although its light
    // was switched on inside the body. Lamp 3 gains lit FALSE from the change above, beside its n
    // 2.
    EXPECT_EQ(flat(written), "Lamp { } Lamp { lit FALSE } Lamp { lit FALSE n 2 }");
    world->unref();
}

// A node bound to an instance field takes the instance's value into what it
// keeps for the library (the transform node, the cube's sides, the ambient
// colour) when the body is bound, in the text's copy and in the copies made
// node by node; a later change of the instance field reaches them and is
// seen above the instance.
TEST(ProtoBodyCopy, BoundNodesFollowTheirInstanceFields)
{
    const std::string text =
        "PROTO B [ exposedField SFVec3f t 0 0 0 exposedField SFVec3f s 1 1 1 exposedField SFFloat a 0.2 ] {\n"
        "  Transform { translation IS t children [ Shape {\n"
        "    appearance Appearance { material Material { ambientIntensity IS a } }\n"
        "    geometry Box { size IS s } } ] }\n"
        "}\n"
        "B { t 1 2 3 s 2 3 4 a 0.5 }\nB { t 4 5 6 s 5 6 7 a 0.25 }\nB { t 7 8 9 s 8 9 10 a 0.75 }\n";
    SoSeparator *world = qbtest::parse(text);
    ASSERT_NE(world, nullptr);
    // Lets pending sensors run now, before values are read and before notifications are counted.
    qbtest::drainSensors();
    auto instance = [&](int i) { return static_cast<MwProtoInstance *>(world->getChild(i)); };
    auto valueOf = [](SoNode *n, const char *name) { return MwRuntime::getDataLink(n)->findLinkByName(name)->field; };
    auto transformOf = [&](int i) { return static_cast<SoGroup *>(instance(i)->getChild(0)); };
    // The qualified call reads the library's own child list, where the transform node comes before
    // the children given in the file.
    auto library = [&](int i) { return static_cast<SoTransform *>(transformOf(i)->SoGroup::getChild(0)); };
    auto shapeOf = [&](int i) { return (*static_cast<SoMFNode *>(valueOf(transformOf(i), "children")))[0]; };
    auto cube = [&](int i) { return static_cast<SoCube *>(static_cast<SoSFNode *>(valueOf(shapeOf(i), "geometry"))->getValue()); };
    auto ambient = [&](int i) {
        SoNode *app = static_cast<SoSFNode *>(valueOf(shapeOf(i), "appearance"))->getValue();
        SoNode *mat = static_cast<SoSFNode *>(valueOf(app, "material"))->getValue();
        // Red alone is enough here: the test expects the bound intensity itself as the component,
        // so a 0.25 must read 0.25.
        return (*static_cast<SoMFColor *>(valueOf(mat, "ambientColor")))[0][0];
    };
    const float a[] = {0.5f, 0.25f, 0.75f};
    for (int i = 1; i <= 3; i++) {
        // The instances' numbers rise in threes. For i = 2 the base is 3, giving translation 4 5
        // 6, width 5 and depth 7, as in the second B.
        const float base = 3.0f * (i - 1);
        EXPECT_EQ(library(i)->translation.getValue(), SbVec3f(base + 1, base + 2, base + 3)) << i;
        EXPECT_FLOAT_EQ(cube(i)->width.getValue(), base + 2) << i;
        EXPECT_FLOAT_EQ(cube(i)->depth.getValue(), base + 4) << i;
        EXPECT_FLOAT_EQ(ambient(i), a[i - 1]) << i;
    }
    int changes = 0;
    SoNodeSensor sensor([](void *data, SoSensor *) { ++*static_cast<int *>(data); }, &changes);
    // Priority 0 makes the sensor fire during the change itself, so the counter can be read
    // straight after setValue.
    sensor.setPriority(0);
    sensor.attach(world);
    static_cast<SoSFVec3f *>(instance(3)->getField("t"))->setValue(0, 0, -1);
    // One change may notify more than once on its way up, so only the fact of a notification is
    // checked.
    EXPECT_GT(changes, 0);
    EXPECT_EQ(library(3)->translation.getValue(), SbVec3f(0, 0, -1));
    // The box tells its shape (not only the instance its own field).
    int shapeChanges = 0;
    SoNodeSensor shapeSensor([](void *data, SoSensor *) { ++*static_cast<int *>(data); }, &shapeChanges);
    shapeSensor.setPriority(0);
    shapeSensor.attach(shapeOf(2));
    static_cast<SoSFVec3f *>(instance(2)->getField("s"))->setValue(1, 1, 1);
    EXPECT_GT(shapeChanges, 0);
    EXPECT_FLOAT_EQ(cube(2)->width.getValue(), 1);
    shapeSensor.detach();
    static_cast<SoSFFloat *>(instance(1)->getField("a"))->setValue(1);
    EXPECT_FLOAT_EQ(ambient(1), 1);
    // Instance 2 keeps its value, which shows that the two materials are not fed from the same
    // field.
    EXPECT_FLOAT_EQ(ambient(2), 0.25f);
    // The sensor watches the world, so it is detached before the world is released.
    sensor.detach();
    world->unref();
}

// A Material keeps its colours and transparency as the library's lists; a
// single value bound to one makes the list that one value, exactly, at the
// binding and at every change, tells the shape, and lets go when the
// instance's interface is rebuilt or the world goes.
TEST(ProtoBodyCopy, MaterialListsFollowSingleInstanceValues)
{
    const std::string text =
        "PROTO M [ exposedField SFColor c 1 0 0 exposedField SFFloat tr 0 ] {\n"
        "  Shape { appearance Appearance { material Material { diffuseColor IS c transparency IS tr } } }\n"
        "}\n"
        "M { c 0 0.123456789 1 tr 0.5 }\nM { }\n";
    SoSeparator *world = qbtest::parse(text);
    ASSERT_NE(world, nullptr);
    qbtest::drainSensors();
    auto instance = [&](int i) { return static_cast<MwProtoInstance *>(world->getChild(i)); };
    auto valueOf = [](SoNode *n, const char *name) { return MwRuntime::getDataLink(n)->findLinkByName(name)->field; };
    auto material = [&](int i) {
        SoNode *app = static_cast<SoSFNode *>(valueOf(instance(i)->getChild(0), "appearance"))->getValue();
        return static_cast<SoSFNode *>(valueOf(app, "material"))->getValue();
    };
    auto diffuse = [&](int i) { return static_cast<SoMFColor *>(valueOf(material(i), "diffuseColor")); };
    auto transparency = [&](int i) { return static_cast<SoMFFloat *>(valueOf(material(i), "transparency")); };
    struct Case { int instance; SbColor colour; float transparency; };
    // The colour has more digits than a short decimal form keeps, and it is compared exactly. A
    // value passed on as 0.123457 would fail. The second instance shows the PROTO's defaults.
    for (const Case &c : {Case{1, SbColor(0, 0.123456789f, 1), 0.5f}, Case{2, SbColor(1, 0, 0), 0}}) {
        ASSERT_EQ(diffuse(c.instance)->getNum(), 1) << c.instance;
        EXPECT_EQ((*diffuse(c.instance))[0], c.colour) << c.instance;
        ASSERT_EQ(transparency(c.instance)->getNum(), 1) << c.instance;
        EXPECT_EQ((*transparency(c.instance))[0], c.transparency) << c.instance;
    }
    int changes = 0;
    SoNodeSensor sensor([](void *data, SoSensor *) { ++*static_cast<int *>(data); }, &changes);
    sensor.setPriority(0);
    // Attached to the Shape and not to the Material, so a notification has to travel up through
    // the Appearance to be counted.
    sensor.attach(instance(2)->getChild(0));
    const SbColor several[] = {SbColor(1, 1, 1), SbColor(0, 0, 0)};
    // Puts two colours straight into the list, so that the next change of c has to shrink it back
    // to one as well as set the value.
    diffuse(2)->setValues(0, 2, several);
    static_cast<SoSFColor *>(instance(2)->getField("c"))->setValue(0.25f, 0.5f, 0.75f);
    EXPECT_GT(changes, 0);
    ASSERT_EQ(diffuse(2)->getNum(), 1);
    EXPECT_EQ((*diffuse(2))[0], SbColor(0.25f, 0.5f, 0.75f));
    static_cast<SoSFFloat *>(instance(2)->getField("tr"))->setValue(0.75f);
    EXPECT_EQ((*transparency(2))[0], 0.75f);
    // Instance 1 still has its first colour after all the changes made to instance 2.
    EXPECT_EQ((*diffuse(1))[0], SbColor(0, 0.123456789f, 1));
    sensor.detach();
    // A rebuild drops the instance fields before the body copies.
    MwProto *proto = static_cast<MwProto *>(world->getChild(0));
    proto->updateInstances();
    qbtest::drainSensors();
    // The rebuilt instance has the PROTO's default red, not the blue-green colour it was read
    // with. The helpers look the material up afresh at each call, so they reach the new body.
    EXPECT_EQ((*diffuse(1))[0], SbColor(1, 0, 0));
    // The field is fetched again because the rebuild dropped the earlier one; the new field must
    // drive the new list just as the old one did.
    static_cast<SoSFColor *>(instance(1)->getField("c"))->setValue(0, 1, 0);
    EXPECT_EQ((*diffuse(1))[0], SbColor(0, 1, 0));
    world->unref();
}

}  // namespace
