/*
 * Checks MwTransform, which shows VRML fields and children to its users but is built from two
 * library children: a transform node or a manipulator first, then an inner group holding the drawn
 * children. The tests change one side, by fields, child calls, text, copying or dragging, and
 * compare it with the other. The transform node must follow the fields at once, while an attached
 * manipulator and children bound to a PROTO field are checked after qbtest::drainSensors. The
 * fixture replaces the static key hooks with functions that log to g_keyCalls, so tests see what a
 * drag sends.
 */
#include "core/MwRuntime.h"
#include "nodes/MwLights.h"
#include "nodes/MwTransform.h"
#include "nodes/MwWorldInfo.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbRotation.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoHandleEventAction.h>
#include <Inventor/events/SoLocation2Event.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/draggers/SoTransformerDragger.h>
#include <Inventor/manips/SoCenterballManip.h>
#include <Inventor/manips/SoTransformerManip.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds a node for the length of a test.
template <class T>
struct Held {
    // Takes a reference at once, so a node straight from new can be passed in; the destructor
    // gives it back even when an ASSERT leaves the test early.
    explicit Held(T *n) : node(n) { node->ref(); }
    ~Held() { node->unref(); }
    T *operator->() const { return node; }
    T *node;
};

// The SoGroup:: prefix bypasses MwTransform's own child methods, which count only the VRML
// children. Without it a test would never see the transform node and the inner group.
SoNode *firstLibraryChild(MwTransform *t) { return t->SoGroup::getChild(0); }
int libraryChildCount(MwTransform *t) { return t->SoGroup::getNumChildren(); }

// The inner group holds the non-NULL entries of children, in order.
void expectListsInStep(MwTransform *t)
{
    std::vector<SoNode *> expected;
    for (int i = 0; i < t->children.getNum(); i++)
        if (t->children[i])
            expected.push_back(t->children[i]);
    SoGroup *inner = t->getInnerGroup();
    ASSERT_EQ(inner->getNumChildren(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(inner->getChild(static_cast<int>(i)), expected[i]) << "position " << i;
    // Whatever the number of VRML children, the library side has exactly two, and the inner group
    // is the second; a manipulator takes the first place, not a third.
    ASSERT_EQ(libraryChildCount(t), 2);
    EXPECT_EQ(t->SoGroup::getChild(1), inner);
}

// One call of a key hook. Only one of vec and rot is filled, depending on kind.
struct KeyCall {
    SoNode *target;
    std::string kind;
    SbVec3f vec;
    SbRotation rot;
};
// Global because the hooks are plain function pointers with no room for user data; SetUp empties
// it, so no calls carry over between tests.
std::vector<KeyCall> g_keyCalls;
void fakePositionKey(SoNode *target, const SbVec3f &v) { g_keyCalls.push_back({target, "position", v, {}}); }
void fakeOrientationKey(SoNode *target, const SbRotation &r) { g_keyCalls.push_back({target, "orientation", {}, r}); }

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_keyCalls.clear();
        MwTransform::setPositionKeyValue = &fakePositionKey;
        MwTransform::setOrientationKeyValue = &fakeOrientationKey;
    }
    void TearDown() override
    {
        // Pending sensors run while the hooks are still set, so nothing queued by this test is
        // left for the next one.
        qbtest::drainSensors();
        MwTransform::setPositionKeyValue = nullptr;
        MwTransform::setOrientationKeyValue = nullptr;
    }
};

}  // namespace

TEST_F(TransformTest, NewTransformHasTransformNodeAndInnerGroup)
{
    Held<MwTransform> t(new MwTransform);
    ASSERT_EQ(libraryChildCount(t.node), 2);
    EXPECT_EQ(firstLibraryChild(t.node), t->getTransformNode());
    // The count seen by users is 0 although the library side already holds two nodes.
    EXPECT_EQ(t->getNumChildren(), 0);
    EXPECT_EQ(t->getManipulatorKind(), -1);
    EXPECT_EQ(t->getManipulatorDragger(), nullptr);

    for (int i = 0; i < 3; i++)
        t->addChild(new SoCube);
    EXPECT_EQ(t->getNumChildren(), 3);
    EXPECT_EQ(t->children.getNum(), 3);
    expectListsInStep(t.node);
}

TEST_F(TransformTest, ChildOperationsKeepBothListsInStep)
{
    Held<MwTransform> t(new MwTransform);
    SoNode *a = new SoCube, *b = new SoCube, *c = new SoCube, *d = new SoCube;
    t->addChild(a);
    t->addChild(b);
    t->insertChild(c, 0);       // c a b
    // An index equal to the number of children appends.
    t->insertChild(d, 3);       // c a b d
    expectListsInStep(t.node);
    EXPECT_EQ(t->findChild(b), 2);

    SoNode *e = new SoCube;
    t->replaceChild(a, e);      // c e b d
    EXPECT_EQ(t->children[1], e);
    t->removeChild(b);          // c e d
    // The overload that takes a position: 0 removes c, the first entry, and leaves e and d.
    t->removeChild(0);          // e d
    expectListsInStep(t.node);
    EXPECT_EQ(t->children.getNum(), 2);
    EXPECT_EQ(t->children[0], e);

    // A node held by another group is not found, and removing it changes nothing.
    Held<SoSeparator> other(new SoSeparator);
    SoNode *foreign = new SoCube;
    other->addChild(foreign);
    EXPECT_EQ(t->findChild(foreign), -1);
    t->removeChild(foreign);
    // Position -1 is what findChild returns for an unknown node, so passing it on must have no
    // effect, neither here nor in replaceChild.
    t->removeChild(-1);
    t->replaceChild(-1, foreign);
    EXPECT_EQ(t->children.getNum(), 2);
    expectListsInStep(t.node);

    // A list filled directly (NULL entries included) is taken over by syncChildren.
    t->children.set1Value(2, nullptr);
    t->children.set1Value(3, new SoCube);
    t->syncChildren();
    expectListsInStep(t.node);

    t->removeAllChildren();
    EXPECT_EQ(t->children.getNum(), 0);
    expectListsInStep(t.node);
}

TEST_F(TransformTest, RuntimeDispatchReachesTheTransformsOwnOperations)
{
    Held<MwTransform> t(new MwTransform);
    SoNode *child = new SoCube;
    // The runtime gets a plain node and must find the transform's own methods; adding to the
    // library group directly would place the child beside the inner group.
    MwRuntime::addChild(t.node, child);
    EXPECT_EQ(t->findChild(child), 0);
    // The expected value needs the cast, since the address of a base class inside an object can
    // differ from the address of the object.
    EXPECT_EQ(MwRuntime::getDataLink(t.node), static_cast<MwDataLink *>(t.node));

    t->children.set1Value(1, new SoCube);
    MwRuntime::syncChildren(t.node);
    expectListsInStep(t.node);

    MwRuntime::clearNodeReferences(t.node);
    EXPECT_EQ(t->children.getNum(), 0);
    EXPECT_EQ(t->getInnerGroup()->getNumChildren(), 0);
}

TEST_F(TransformTest, WritesOnlyFieldsAwayFromTheirDefaults)
{
    // For each body, the pieces that must appear in the output and those that must not. The bodies
    // also set some fields to their default values, which must not be written either.
    struct Case {
        const char *body;
        std::vector<const char *> written;
        std::vector<const char *> left;
    };
    const Case cases[] = {
        {"translation 1 1 1 rotation 0 1 0 1.57 scale 1 1 1 center 0 0 0",
         {"translation 1 1 1", "rotation 0 1 0 "},
         {"scale", "center", "scaleOrientation", "bbox"}},
        {"translation 0 0 0 rotation 1 0 0 0 scale 2 2 2 scaleOrientation 0 1 0 0",
         {"scale 2 2 2"},
         {"translation", "rotation", "center", "scaleOrientation"}},
        {"center 1 0 0 bboxSize 2 2 2 bboxCenter 0 0 0", {"center 1 0 0", "bboxSize 2 2 2"}, {"bboxCenter"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        SoNode *n = qbtest::parseOne(std::string("#VRML V2.0 utf8\nTransform { ") + c.body + " }\n");
        ASSERT_NE(n, nullptr);
        ASSERT_EQ(n->getTypeId(), MwTransform::getClassTypeId());
        const std::string text = qbtest::write(n);
        // rfind with start 0 can match only at the very beginning, so this checks that the text
        // starts with the node itself, with no header or DEF before it.
        EXPECT_EQ(text.rfind("Transform {", 0), 0u) << text;
        for (const char *w : c.written)
            EXPECT_NE(text.find(w), std::string::npos) << w << " in\n" << text;
        for (const char *l : c.left)
            EXPECT_EQ(text.find(l), std::string::npos) << l << " in\n" << text;
        // Writing leaves the library children as they were.
        MwTransform *t = static_cast<MwTransform *>(n);
        EXPECT_EQ(libraryChildCount(t), 2);
        EXPECT_EQ(firstLibraryChild(t), t->getTransformNode());
        n->unref();
    }
}

TEST_F(TransformTest, ReadTransformNodeFollowsTheFields)
{
    SoNode *n = qbtest::parseOne(
        "#VRML V2.0 utf8\nTransform { translation 1 2 3 scale 2 2 2 center 0 1 0 children [ Transform {} ] }\n");
    ASSERT_NE(n, nullptr);
    MwTransform *t = static_cast<MwTransform *>(n);
    EXPECT_EQ(t->getTransformNode()->translation.getValue(), SbVec3f(1, 2, 3));
    EXPECT_EQ(t->getTransformNode()->scaleFactor.getValue(), SbVec3f(2, 2, 2));
    EXPECT_EQ(t->getTransformNode()->center.getValue(), SbVec3f(0, 1, 0));
    expectListsInStep(t);

    t->translation.setValue(4, 0, 0);
    // No sensors are drained in between: the transform node has to follow a field change at once.
    EXPECT_EQ(t->getTransformNode()->translation.getValue(), SbVec3f(4, 0, 0));
    n->unref();
}

// The transform node keeps a copy of the five fields: every way a field can
// change reaches it, and what is drawn moves with it.
TEST_F(TransformTest, TheTransformNodeFollowsEveryKindOfChange)
{
    SoSeparator *other = new SoSeparator;
    other->ref();
    // The source for the case with a connected field; other holds it through the whole loop, so
    // the connection never outlives its source.
    SoTransform *master = new SoTransform;
    other->addChild(master);
    struct Case {
        const char *how;
        void (*change)(MwTransform *t, SoTransform *master);
    };
    const Case cases[] = {
        {"set", [](MwTransform *t, SoTransform *) { t->translation.setValue(1, 2, 3); }},
        {"set with notification off",
         [](MwTransform *t, SoTransform *) {
             // With notification off, nothing announces the change, yet the transform node must
             // show the new value when it is asked for.
             MwRuntime::enableNotify(t, FALSE);
             t->translation.setValue(1, 2, 3);
             MwRuntime::enableNotify(t, TRUE);
         }},
        {"from a connected field",
         [](MwTransform *t, SoTransform *m) {
             t->translation.connectFrom(&m->translation);
             m->translation.setValue(1, 2, 3);
         }},
        {"text", [](MwTransform *t, SoTransform *) { t->translation.set("1 2 3"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        MwTransform *t = new MwTransform;
        t->ref();
        t->addChild(new SoCube);
        c.change(t, master);
        EXPECT_EQ(t->getTransformNode()->translation.getValue(), SbVec3f(1, 2, 3));
        SoGetBoundingBoxAction box{SbViewportRegion(100, 100)};
        box.apply(t);
        // The cube is centred on the origin, so the centre of the box equals the translation. This
        // checks what is drawn and not only the value stored in the node.
        EXPECT_TRUE(box.getBoundingBox().getCenter().equals(SbVec3f(1, 2, 3), 1e-5f));
        // A copy starts from the values, not from a connection.
        MwTransform *copy = t->duplicate();
        copy->ref();
        EXPECT_EQ(copy->getTransformNode()->translation.getValue(), SbVec3f(1, 2, 3));
        copy->unref();
        // The connection is cut and master set back to zero, so the next case cannot succeed by a
        // value left over from this one.
        t->translation.disconnect();
        t->unref();
        master->translation.setValue(0, 0, 0);
    }
    MwTransform *t = new MwTransform;
    t->ref();
    t->rotation.setValue(SbVec3f(0, 1, 0), 1);
    t->scale.setValue(1, 2, 3);
    t->scaleOrientation.setValue(SbVec3f(1, 0, 0), 0.5f);
    t->center.setValue(3, 2, 1);
    // Rotations are compared with a tolerance, as an axis and angle are converted to a quaternion
    // and rounded; the plain vectors can be compared exactly.
    EXPECT_TRUE(t->getTransformNode()->rotation.getValue().equals(SbRotation(SbVec3f(0, 1, 0), 1), 1e-6f));
    EXPECT_EQ(t->getTransformNode()->scaleFactor.getValue(), SbVec3f(1, 2, 3));
    EXPECT_TRUE(t->getTransformNode()->scaleOrientation.getValue().equals(SbRotation(SbVec3f(1, 0, 0), 0.5f), 1e-6f));
    EXPECT_EQ(t->getTransformNode()->center.getValue(), SbVec3f(3, 2, 1));
    t->unref();
    other->unref();
}

// Children bound to a PROTO field follow it into the drawn children.
TEST_F(TransformTest, ChildrenBoundToAProtoFieldAreDrawn)
{
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\n"
                                      "PROTO Holder [ exposedField MFNode kids [ ] ] { Transform { children IS kids } }\n"
                                      "DEF H Holder { kids [ WorldInfo { title \"a\" } ] }\n");
    ASSERT_NE(root, nullptr);
    SoGroup *instance = static_cast<SoGroup *>(root->getChild(1));
    ASSERT_GT(instance->getNumChildren(), 0);
    ASSERT_TRUE(instance->getChild(0)->isOfType(MwTransform::getClassTypeId()));
    MwTransform *t = static_cast<MwTransform *>(instance->getChild(0));
    // The connection delivers the children through sensors, so the inner group is compared only
    // after they have run.
    qbtest::drainSensors();
    EXPECT_EQ(t->getInnerGroup()->getNumChildren(), t->children.getNum());

    SoMFNode *kids = static_cast<SoMFNode *>(instance->getField("kids"));
    ASSERT_NE(kids, nullptr);
    // The sizes make the list grow, shrink and grow again, so children left over from a longer
    // list would be noticed.
    for (int n : {2, 1, 3}) {
        SCOPED_TRACE(n);
        // The list is emptied and refilled entry by entry before the sensors run, so several
        // changes are pending together and only the final state counts.
        kids->setNum(0);
        for (int i = 0; i < n; i++)
            kids->set1Value(i, new SoCube);
        qbtest::drainSensors();
        EXPECT_EQ(t->children.getNum(), n);
        ASSERT_EQ(t->getInnerGroup()->getNumChildren(), n);
        for (int i = 0; i < n; i++)
            EXPECT_EQ(t->getInnerGroup()->getChild(i), (*kids)[i]);
    }
    root->unref();
}

TEST_F(TransformTest, ReadMovesLightsToTheFront)
{
    SoNode *n = qbtest::parseOne("#VRML V2.0 utf8\n"
                                 "Transform { children [ WorldInfo { title \"a\" } SpotLight {} "
                                 "WorldInfo { title \"b\" } PointLight {} ] }\n");
    ASSERT_NE(n, nullptr);
    MwTransform *t = static_cast<MwTransform *>(n);
    ASSERT_EQ(t->children.getNum(), 4);
    // In the library a light affects only what is traversed after it, so lights have to stand
    // before their siblings. The move is stable: the spotlight stays before the point light, and
    // title a before title b.
    EXPECT_EQ(t->children[0]->getTypeId(), MwSpotLight::getClassTypeId());
    EXPECT_EQ(t->children[1]->getTypeId(), MwPointLight::getClassTypeId());
    EXPECT_EQ(static_cast<MwWorldInfo *>(t->children[2])->title.getValue(), "a");
    EXPECT_EQ(static_cast<MwWorldInfo *>(t->children[3])->title.getValue(), "b");
    expectListsInStep(t);
    n->unref();
}

TEST_F(TransformTest, DuplicateCopiesFieldsAndChildrenDeeply)
{
    Held<MwTransform> t(new MwTransform);
    t->setName("Arm");
    t->translation.setValue(2, 0, 0);
    t->scale.setValue(1, 2, 3);
    t->bboxSize.setValue(4, 4, 4);
    MwTransform *inner = new MwTransform;
    inner->rotation.setValue(SbRotation(SbVec3f(0, 1, 0), 1.0f));
    inner->addChild(new SoCube);
    t->addChild(inner);
    // A NULL entry must be copied as well, or the entries after it would change their positions.
    t->children.set1Value(1, nullptr);

    SoNode *copyNode = MwRuntime::copyNode(t.node);
    ASSERT_NE(copyNode, nullptr);
    // The copy gets its own holder, so it is released separately from the original.
    Held<SoNode> hold(copyNode);
    ASSERT_EQ(copyNode->getTypeId(), MwTransform::getClassTypeId());
    MwTransform *copy = static_cast<MwTransform *>(copyNode);
    EXPECT_EQ(copy->getName(), SbName("Arm"));
    EXPECT_EQ(copy->translation.getValue(), SbVec3f(2, 0, 0));
    EXPECT_EQ(copy->scale.getValue(), SbVec3f(1, 2, 3));
    EXPECT_EQ(copy->bboxSize.getValue(), SbVec3f(4, 4, 4));
    EXPECT_EQ(copy->getTransformNode()->translation.getValue(), SbVec3f(2, 0, 0));
    EXPECT_EQ(copy->getTransformNode()->scaleFactor.getValue(), SbVec3f(1, 2, 3));
    ASSERT_EQ(copy->children.getNum(), 2);
    EXPECT_EQ(copy->children[1], nullptr);
    // A deep copy: the nested transform and the cube inside it are new nodes, so a later change to
    // the original cannot reach the copy.
    ASSERT_NE(copy->children[0], inner);
    ASSERT_EQ(copy->children[0]->getTypeId(), MwTransform::getClassTypeId());
    MwTransform *innerCopy = static_cast<MwTransform *>(copy->children[0]);
    EXPECT_EQ(innerCopy->rotation.getValue(), SbRotation(SbVec3f(0, 1, 0), 1.0f));
    ASSERT_EQ(innerCopy->getNumChildren(), 1);
    EXPECT_NE(innerCopy->children[0], inner->children[0]);
    expectListsInStep(copy);
}

TEST_F(TransformTest, TransformMovesItsChildrenOnly)
{
    Held<SoSeparator> root(new SoSeparator);
    MwTransform *t = new MwTransform;
    t->translation.setValue(10, 0, 0);
    SoCube *inside = new SoCube;
    t->addChild(inside);
    root->addChild(t);
    root->addChild(new SoCube);

    SoGetBoundingBoxAction bbox(SbViewportRegion(100, 100));
    // Applied to the transform alone, so the second cube under root cannot shift the centre.
    bbox.apply(t);
    EXPECT_NEAR(bbox.getBoundingBox().getCenter()[0], 10.0f, 1e-4);

    // Callback traversals (triangle gathering, export) see the cube after
    // the Transform where it stands.
    std::vector<float> xs;
    SoCallbackAction cb;
    cb.addPreCallback(
        SoCube::getClassTypeId(),
        [](void *data, SoCallbackAction *action, const SoNode *) {
            // The library multiplies row vectors by matrices, so the translation is in the last
            // row and [3][0] is its x part.
            static_cast<std::vector<float> *>(data)->push_back(action->getModelMatrix()[3][0]);
            return SoCallbackAction::CONTINUE;
        },
        &xs);
    cb.apply(root.node);
    ASSERT_EQ(xs.size(), 2u);
    // Values come in traversal order. The cube inside is at x = 10 and the one after the transform
    // at 0, so the translation does not leak to later siblings as it would from a plain group.
    EXPECT_NEAR(xs[0], 10.0f, 1e-4);
    EXPECT_NEAR(xs[1], 0.0f, 1e-4);
}

TEST_F(TransformTest, SearchFindsNodesInsideWithOrWithoutManipulator)
{
    Held<SoSeparator> root(new SoSeparator);
    MwTransform *t = new MwTransform;
    root->addChild(t);
    MwTransform *nested = new MwTransform;
    t->addChild(nested);
    SoCube *cube = new SoCube;
    nested->addChild(cube);

    // The kinds used in this file are -1 for none, 1 for the transformer and 2 for the centerball.
    for (int kind : {-1, 1, 2}) {
        SCOPED_TRACE(kind);
        t->setManipulator(kind);
        SoSearchAction search;
        search.setNode(cube);
        search.apply(root.node);
        ASSERT_NE(search.getPath(), nullptr);
        EXPECT_EQ(search.getPath()->getTail(), cube);
        // The length is the same for every kind, because a manipulator replaces the transform node
        // and adds no level above the children.
        EXPECT_EQ(search.getPath()->getLength(), 6);  // root, t, inner, nested, inner, cube
    }
    t->setManipulator(-1);
}

TEST_F(TransformTest, ManipulatorsTakeTheTransformNodesPlace)
{
    Held<MwTransform> t(new MwTransform);
    t->translation.setValue(2, 0, 0);

    // A newly attached manipulator gives a null result, so null is no sign of failure; the dragger
    // is fetched with getManipulatorDragger.
    EXPECT_EQ(t->setManipulator(1), nullptr);
    SoNode *first = firstLibraryChild(t.node);
    ASSERT_TRUE(first->isOfType(SoTransformerManip::getClassTypeId()));
    EXPECT_EQ(static_cast<SoTransformerManip *>(first)->translation.getValue(), SbVec3f(2, 0, 0));
    SoNode *dragger = t->getManipulatorDragger();
    ASSERT_NE(dragger, nullptr);
    EXPECT_EQ(static_cast<SoTransformerDragger *>(dragger)->translation.getValue(), SbVec3f(2, 0, 0));

    // Asking again for the transformer hands back its dragger and changes nothing.
    EXPECT_EQ(t->setManipulator(1), dragger);
    EXPECT_EQ(firstLibraryChild(t.node), first);
    EXPECT_EQ(t->getManipulatorDragger(), dragger);

    EXPECT_EQ(t->setManipulator(2), nullptr);
    ASSERT_TRUE(firstLibraryChild(t.node)->isOfType(SoCenterballManip::getClassTypeId()));
    EXPECT_EQ(t->getManipulatorKind(), 2);
    // Unlike the transformer, a centerball asked for again gives null and not its dragger; callers
    // must not rely on the result to tell whether it is attached.
    EXPECT_EQ(t->setManipulator(2), nullptr);
    EXPECT_EQ(t->getManipulatorKind(), 2);
    EXPECT_EQ(libraryChildCount(t.node), 2);

    EXPECT_EQ(t->setManipulator(-1), nullptr);
    // Detaching puts the same transform node back in first place, with its values kept.
    EXPECT_EQ(firstLibraryChild(t.node), t->getTransformNode());
    EXPECT_EQ(t->getManipulatorKind(), -1);
    EXPECT_EQ(t->getManipulatorDragger(), nullptr);
    EXPECT_EQ(t->getTransformNode()->translation.getValue(), SbVec3f(2, 0, 0));
}

TEST_F(TransformTest, WritingKeepsTheManipulatorShown)
{
    Held<MwTransform> t(new MwTransform);
    t->setManipulator(1);
    SoNode *manip = firstLibraryChild(t.node);
    const std::string text = qbtest::write(t.node);
    EXPECT_EQ(text.find("Transformer"), std::string::npos) << text;
    // The same manipulator node must be in place after writing, not a new one of the same kind, or
    // pointers to it and its dragger would go stale.
    EXPECT_EQ(firstLibraryChild(t.node), manip);
    EXPECT_EQ(libraryChildCount(t.node), 2);
    t->setManipulator(-1);
}

TEST_F(TransformTest, DragChangesFieldsOnlyAtTheFinish)
{
    Held<MwTransform> t(new MwTransform);
    SoNode *posKeys = new SoCube, *rotKeys = new SoCube, *scaleKeys = new SoCube;
    // The key targets belong to no scene, so the test itself has to keep them alive while the
    // manipulator refers to them.
    Held<SoNode> h1(posKeys), h2(rotKeys), h3(scaleKeys);
    t->translation.setValue(2, 0, 0);
    t->setManipulatorWithCallbacks(1, posKeys, rotKeys, scaleKeys);
    SoTransformManip *manip = t->getManipulator();
    SoDragger *dragger = static_cast<SoDragger *>(t->getManipulatorDragger());
    ASSERT_NE(manip, nullptr);

    // The callbacks are called directly with the transform as user data, which plays a drag
    // without mouse events; the manipulator's fields are set by hand as a dragger would.
    MwTransform::dragStartCB(t.node, dragger);
    EXPECT_TRUE(t->isDragging());
    manip->translation.setValue(5, 0, 0);
    manip->scaleFactor.setValue(2, 2, 2);
    MwTransform::dragMotionCB(t.node, dragger);
    qbtest::drainSensors();
    // During the drag the fields keep their old values even after the sensors have run; only the
    // manipulator and the key hooks see the motion.
    EXPECT_EQ(t->translation.getValue(), SbVec3f(2, 0, 0));
    EXPECT_EQ(t->scale.getValue(), SbVec3f(1, 1, 1));

    // One motion sends position, rotation and scale in this order. Scale goes through the position
    // hook, since both are vectors, so only the target tells the two apart.
    ASSERT_EQ(g_keyCalls.size(), 3u);
    EXPECT_EQ(g_keyCalls[0].target, posKeys);
    EXPECT_EQ(g_keyCalls[0].vec, SbVec3f(5, 0, 0));
    EXPECT_EQ(g_keyCalls[1].target, rotKeys);
    EXPECT_EQ(g_keyCalls[1].kind, "orientation");
    EXPECT_EQ(g_keyCalls[2].target, scaleKeys);
    EXPECT_EQ(g_keyCalls[2].vec, SbVec3f(2, 2, 2));

    MwTransform::dragFinishCB(t.node, dragger);
    EXPECT_FALSE(t->isDragging());
    // The finish copies the manipulator's values into the fields before it returns, so no drain is
    // needed here.
    EXPECT_EQ(t->translation.getValue(), SbVec3f(5, 0, 0));
    EXPECT_EQ(t->scale.getValue(), SbVec3f(2, 2, 2));
    qbtest::drainSensors();
    // The field changes made by the finish queue an update back to the manipulator, which must
    // leave it where the drag ended.
    EXPECT_EQ(manip->translation.getValue(), SbVec3f(5, 0, 0));

    // The centerball gives its rotation to the rotation target only.
    g_keyCalls.clear();
    t->setManipulatorWithCallbacks(2, posKeys, rotKeys, nullptr);
    // Changing the kind replaces the dragger, so the pointer taken for the transformer must not be
    // used from here on.
    SoDragger *ball = static_cast<SoDragger *>(t->getManipulatorDragger());
    const SbRotation turn(SbVec3f(1, 0, 0), 0.5f);
    MwTransform::dragStartCB(t.node, ball);
    t->getManipulator()->rotation.setValue(turn);
    MwTransform::dragMotionCB(t.node, ball);
    // A position target is given too, yet a single call is expected, so the kind of manipulator
    // decides what is sent and not only which targets are set.
    ASSERT_EQ(g_keyCalls.size(), 1u);
    EXPECT_EQ(g_keyCalls[0].target, rotKeys);
    EXPECT_TRUE(g_keyCalls[0].rot.equals(turn, 1e-5f));
    MwTransform::dragFinishCB(t.node, ball);
    EXPECT_TRUE(t->rotation.getValue().equals(turn, 1e-5f));

    // Without the interpolators' hooks a drag still works.
    MwTransform::setPositionKeyValue = nullptr;
    MwTransform::setOrientationKeyValue = nullptr;
    // With both hooks null, the motion has nowhere to send its keys and must simply go on.
    MwTransform::dragMotionCB(t.node, ball);
    t->setManipulatorWithCallbacks(-1, nullptr, nullptr, nullptr);
}

TEST_F(TransformTest, FieldChangesMoveTheManipulatorUnlessDragging)
{
    Held<MwTransform> t(new MwTransform);
    t->setManipulator(1);
    SoTransformManip *manip = t->getManipulator();
    SoTransformerDragger *dragger = static_cast<SoTransformerDragger *>(t->getManipulatorDragger());

    t->translation.setValue(3, 0, 0);
    t->scale.setValue(2, 1, 1);
    t->center.setValue(0, 1, 0);
    // The manipulator and its dragger are updated by sensors, unlike the transform node, which
    // follows the fields directly.
    qbtest::drainSensors();
    EXPECT_EQ(manip->translation.getValue(), SbVec3f(3, 0, 0));
    EXPECT_EQ(dragger->translation.getValue(), SbVec3f(3, 0, 0));
    EXPECT_EQ(manip->scaleFactor.getValue(), SbVec3f(2, 1, 1));
    EXPECT_EQ(manip->center.getValue(), SbVec3f(0, 1, 0));

    MwTransform::dragStartCB(t.node, dragger);
    // While a drag runs, a change to the field must not pull the manipulator away from the user's
    // hand, so it stays at 3.
    t->translation.setValue(7, 0, 0);
    qbtest::drainSensors();
    EXPECT_EQ(manip->translation.getValue(), SbVec3f(3, 0, 0));
    MwTransform::dragFinishCB(t.node, dragger);

    t->setManipulator(2);
    // Fetched again, because the first manipulator was replaced and manip no longer refers to the
    // one in use.
    SoCenterballManip *ball = static_cast<SoCenterballManip *>(t->getManipulator());
    const SbRotation turn(SbVec3f(0, 1, 0), 1.0f);
    t->rotation.setValue(turn);
    qbtest::drainSensors();
    EXPECT_TRUE(ball->rotation.getValue().equals(turn, 1e-5f));
    t->setManipulator(-1);
}

TEST_F(TransformTest, TransformThatHadAManipulatorIsFreedByItsLastHolder)
{
    SoCube *child = new SoCube;
    // The test's own reference keeps the cube alive through the three blocks. A count of 1 after
    // each shows that the transform was really freed and let go of its child.
    child->ref();
    {
        MwTransform *t = new MwTransform;
        t->ref();
        t->addChild(child);
        t->setManipulator(1);
        t->setManipulator(-1);
        // Attaching and detaching must leave no reference behind; an extra one would keep the node
        // alive after its last holder lets go.
        EXPECT_EQ(t->getRefCount(), 1);
        t->unref();
    }
    EXPECT_EQ(child->getRefCount(), 1);

    {
        // No holder at all while the manipulator comes and goes.
        MwTransform *t = new MwTransform;
        t->addChild(child);
        t->setManipulator(2);
        t->setManipulator(-1);
        // With a count of 0, a ref and unref pair inside setManipulator would delete the node, so
        // it must come through both calls alive with its count unchanged.
        EXPECT_EQ(t->getRefCount(), 0);
        t->ref();
        t->unref();
    }
    EXPECT_EQ(child->getRefCount(), 1);

    {
        // Released while the manipulator is still attached.
        MwTransform *t = new MwTransform;
        t->ref();
        t->addChild(child);
        t->setManipulator(1);
        // The manipulator and its callbacks must not hold the transform, or this last unref would
        // free neither it nor the child.
        t->unref();
    }
    EXPECT_EQ(child->getRefCount(), 1);
    child->unref();
}

TEST_F(TransformTest, BoundingBoxSizeChangesAreCounted)
{
    Held<MwTransform> t(new MwTransform);
    SoCube *cube = new SoCube;
    t->addChild(cube);
    SoGetBoundingBoxAction bbox(SbViewportRegion(100, 100));
    // The counter is static and shared by all transforms, so it is set to zero before anything is
    // measured.
    MwTransform::bboxChangeCount = 0;
    bbox.apply(t.node);
    bbox.apply(t.node);
    // The first traversal counts because there was no size before it; the second finds the same
    // size and adds nothing.
    EXPECT_EQ(MwTransform::bboxChangeCount, 1);
    cube->width = 5;
    bbox.apply(t.node);
    EXPECT_EQ(MwTransform::bboxChangeCount, 2);
    t->translation.setValue(3, 0, 0);  // moved, same size
    bbox.apply(t.node);
    EXPECT_EQ(MwTransform::bboxChangeCount, 2);
}

TEST_F(TransformTest, MouseEventsReachTheDraggerThroughTheTransform)
{
    Held<SoSeparator> root(new SoSeparator);
    SoPerspectiveCamera *camera = new SoPerspectiveCamera;
    root->addChild(camera);
    MwTransform *t = new MwTransform;
    t->addChild(new SoCube);
    root->addChild(t);
    t->setManipulator(1);
    const SbViewportRegion viewport(200, 200);
    // The camera is set after the manipulator is attached, so both are in view and the object lies
    // around pixel (100, 100), the middle of the 200 × 200 window.
    camera->viewAll(root.node, viewport, 2.0f);

    SoHandleEventAction action(viewport);
    // Position and time are set for each event before it goes through the whole scene, as events
    // from a window would.
    auto send = [&](SoEvent &event, int x, int y) {
        event.setPosition(SbVec2s(static_cast<short>(x), static_cast<short>(y)));
        event.setTime(SbTime::getTimeOfDay());
        action.setEvent(&event);
        action.apply(root.node);
    };
    SoMouseButtonEvent press;
    press.setButton(SoMouseButtonEvent::BUTTON1);
    press.setState(SoButtonEvent::DOWN);
    send(press, 100, 100);
    // The press has to be picked by the dragger inside the transform and reach dragStartCB; no
    // callback is called by hand in this test.
    EXPECT_TRUE(t->isDragging());

    SoLocation2Event move;
    // Eight moves from x = 105 to 140 at the same height, sent one after another as a real drag
    // would do.
    for (int x = 105; x <= 140; x += 5)
        send(move, x, 100);
    // A known value is set, so the manipulator is surely away from the start when the fields are
    // checked to be still at zero.
    t->getManipulator()->translation.setValue(1, 0, 0);
    qbtest::drainSensors();
    EXPECT_EQ(t->translation.getValue(), SbVec3f(0, 0, 0));

    SoMouseButtonEvent release;
    release.setButton(SoMouseButtonEvent::BUTTON1);
    release.setState(SoButtonEvent::UP);
    send(release, 140, 100);
    EXPECT_FALSE(t->isDragging());
    // Compared with the manipulator and not with a fixed number, since the distance dragged
    // depends on the camera.
    EXPECT_EQ(t->translation.getValue(), t->getManipulator()->translation.getValue());
    t->setManipulator(-1);
}
