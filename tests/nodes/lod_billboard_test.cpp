// LOD and Billboard: the LOD's library child list and placeholder, its range
// and level fields when read, written and copied; the billboard's facing
// rotation and what it writes.
#include "nodes/MwBillboard.h"
#include "nodes/MwGroup.h"
#include "nodes/MwLOD.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbLinear.h>
#include <Inventor/SbBox3f.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/nodes/SoShape.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares exact type ids, so an empty level of a class derived from SoGroup does not pass for the
// placeholder.
bool isPlaceholder(MwLOD *lod)
{
    return lod->getNumChildren() == 1 && lod->getChild(0)->getTypeId() == SoGroup::getClassTypeId() &&
           static_cast<SoGroup *>(lod->getChild(0))->getNumChildren() == 0;
}

// The node comes back with a reference that the caller must drop with unref(). `text` is shown
// when the result is not an LOD.
MwLOD *parseLod(const std::string &text)
{
    SoNode *n = qbtest::parseOne(text);
    EXPECT_TRUE(n && n->getTypeId() == MwLOD::getClassTypeId()) << text;
    return static_cast<MwLOD *>(n);
}

TEST(LodChildren, PlaceholderStandsInWhileThereAreNoLevels)
{
    MwLOD *lod = new MwLOD;
    lod->ref();
    EXPECT_TRUE(isPlaceholder(lod));

    MwGroup *a = new MwGroup, *b = new MwGroup;
    // The test's own references keep both groups alive once the LOD lets go of them, so `a` can be
    // added again further down.
    a->ref();
    b->ref();
    lod->addChild(a);
    lod->insertChild(b, 0);
    ASSERT_EQ(lod->getNumChildren(), 2);
    EXPECT_EQ(lod->getChild(0), b);
    EXPECT_EQ(lod->getChild(1), a);
    // A null child is ignored: `level` keeps its two entries.
    lod->addChild(nullptr);
    EXPECT_EQ(lod->level.getNum(), 2);

    // Index 0 is removed twice because `a` moves down into it once `b` is gone. Afterwards `level`
    // is empty while the child list holds one node, so the placeholder is never counted as a
    // level.
    lod->removeChild(0);
    lod->removeChild(0);
    EXPECT_EQ(lod->level.getNum(), 0);
    EXPECT_TRUE(isPlaceholder(lod));

    lod->addChild(a);
    lod->removeAllChildren();
    EXPECT_TRUE(isPlaceholder(lod));
    lod->unref();
    a->unref();
    b->unref();
}

TEST(LodChildren, LevelSensorFollowsFieldEdits)
{
    MwLOD *lod = new MwLOD;
    lod->ref();
    // Writes the field directly instead of calling addChild(). The child list is brought up to
    // date by a sensor, so the queue must be drained before the children are checked.
    lod->level.set1Value(0, new MwGroup);
    lod->level.set1Value(1, new MwGroup);
    qbtest::drainSensors();
    ASSERT_EQ(lod->getNumChildren(), 2);
    EXPECT_EQ(lod->getChild(1), lod->level[1]);
    // With no count given, deleteValues(0) removes everything from index 0 on.
    lod->level.deleteValues(0);
    qbtest::drainSensors();
    EXPECT_TRUE(isPlaceholder(lod));
    lod->unref();
}

TEST(LodReading, RangeLevelAndLevels)
{
    // Never set: no distances (VRML's default), not written; the library
    // range follows and the first level is the one drawn.
    MwLOD *lod = parseLod("LOD { level [ Transform { translation 5 0 0 children Shape { geometry Box { } } }"
                          " Transform { translation -5 0 0 children Shape { geometry Box { } } } ] }");
    EXPECT_EQ(lod->range.getNum(), 0);
    // MwLOD declares a `range` of its own that hides the inherited one; the qualified name reaches
    // the field the library uses.
    EXPECT_EQ(lod->SoLOD::range.getNum(), 0);
    EXPECT_EQ(lod->getNumChildren(), 2);
    SbBox3f drawn;
    SoCallbackAction walk;
    // Collects the first corner of each drawn triangle in world space. The boxes are 2 wide by
    // default, so the first level covers x from 4 to 6 and the second from -6 to -4; one point of
    // the second would pull the minimum below zero.
    walk.addTriangleCallback(SoShape::getClassTypeId(),
                             [](void *box, SoCallbackAction *a, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *,
                                const SoPrimitiveVertex *) {
                                 SbVec3f p;
                                 // Vertices arrive in the shape's own space. Without the model
                                 // matrix both boxes would lie around the origin and could not be
                                 // told apart.
                                 a->getModelMatrix().multVecMatrix(v1->getPoint(), p);
                                 static_cast<SbBox3f *>(box)->extendBy(p);
                             },
                             &drawn);
    walk.apply(lod);
    // Must come first: an empty box has a huge positive minimum, which would pass the next check
    // with nothing drawn.
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_GT(drawn.getMin()[0], 0.0f) << "the first level";
    std::string out = qbtest::write(lod);
    EXPECT_EQ(out.find("range"), std::string::npos) << out;
    lod->unref();

    // Children given under `levels` end up in `level`, leave `levels` empty and are written back
    // under `level`.
    lod = parseLod("LOD { range [ 10 20 ] center 1 2 3 levels [ Group {} Group {} Group {} ] }");
    EXPECT_EQ(lod->level.getNum(), 3);
    EXPECT_EQ(lod->levels.getNum(), 0);
    EXPECT_EQ(lod->getNumChildren(), 3);
    ASSERT_EQ(lod->SoLOD::range.getNum(), 2);
    EXPECT_EQ(lod->SoLOD::range[1], 20.0f);
    out = qbtest::write(lod);
    EXPECT_NE(out.find("level ["), std::string::npos) << out;
    EXPECT_EQ(out.find("levels"), std::string::npos) << out;
    EXPECT_NE(out.find("range [ 10, 20 ]"), std::string::npos) << out;
    EXPECT_NE(out.find("center 1 2 3"), std::string::npos) << out;
    lod->unref();

    // When both names are given `level` wins: one child, not two or three.
    lod = parseLod("LOD { level [ Group {} ] levels [ Group {} Group {} ] }");
    EXPECT_EQ(lod->level.getNum(), 1);
    EXPECT_EQ(lod->getNumChildren(), 1);
    lod->unref();
}

TEST(LodReading, GetFieldAnswersTheInterfaceOnly)
{
    MwLOD *lod = new MwLOD;
    lod->ref();
    // The name must lead to the node's own field, not to the hidden library field of the same
    // name.
    EXPECT_EQ(lod->getField("range"), &lod->range);
    EXPECT_EQ(lod->getField("center"), &lod->center);
    EXPECT_EQ(lod->getField("nosuch"), nullptr);
    lod->unref();
}

TEST(LodCopy, DuplicateCopiesLevelsAndRange)
{
    MwLOD *lod = parseLod("LOD { range [ 5 ] center 1 0 0 level [ DEF A Group {} DEF B Group {} ] }");
    SoNode *copy = MwRuntime::copyNode(lod);
    ASSERT_TRUE(copy && copy->getTypeId() == MwLOD::getClassTypeId());
    copy->ref();
    MwLOD *c = static_cast<MwLOD *>(copy);
    ASSERT_EQ(c->level.getNum(), 2);
    for (int i = 0; i < 2; i++) {
        // Each level is a new node with the same name, and the copy's child list must point at the
        // new nodes, not at the original's.
        EXPECT_NE(c->level[i], lod->level[i]);
        EXPECT_EQ(c->level[i]->getName(), lod->level[i]->getName());
        EXPECT_EQ(c->getChild(i), c->level[i]);
    }
    ASSERT_EQ(c->range.getNum(), 1);
    EXPECT_EQ(c->range[0], 5.0f);
    EXPECT_EQ(c->SoLOD::range[0], 5.0f);
    EXPECT_EQ(c->center.getValue(), SbVec3f(1, 0, 0));
    copy->unref();
    lod->unref();
}

TEST(LodWriting, UsedTwiceKeepsItsLevelsDrawn)
{
    SoNode *g = qbtest::parseOne("Group { children [ DEF L LOD { level [ Group {} Group {} ] } USE L ] }");
    ASSERT_TRUE(g);
    MwLOD *lod = static_cast<MwLOD *>(static_cast<MwGroup *>(g)->children[0]);
    const std::string out = qbtest::write(g);
    EXPECT_NE(out.find("USE L"), std::string::npos) << out;
    // Writing the node once in full and once as USE must leave its child list as it was.
    EXPECT_EQ(lod->getNumChildren(), 2);
    EXPECT_EQ(lod->getChild(0), lod->level[0]);
    g->unref();
}

TEST(LodWriting, RouteInsideTheBodyIsResolvedAndWrittenBack)
{
    SoNode *lod = qbtest::parseOne(
        "LOD { level [ DEF A Transform {} DEF B Transform {} ]\n"
        "ROUTE A.translation_changed TO B.set_translation\n}");
    ASSERT_TRUE(lod);
    MwLOD *l = static_cast<MwLOD *>(lod);
    EXPECT_EQ(l->getNumChildren(), 2);   // the ROUTE is no level
    const std::string out = qbtest::write(lod);
    const size_t route = out.find("ROUTE A.translation_changed TO B.set_translation");
    ASSERT_NE(route, std::string::npos) << out;
    // The last brace closes the LOD, so a ROUTE placed before it is still inside the body.
    EXPECT_LT(route, out.rfind('}')) << out;
    // Connected at both ends.
    EXPECT_EQ(MwRuntime::getDataLink(l->level[0])->findLinkByName("translation")->outgoing().getNum(), 1);
    // `translation_changed` and `set_translation` both belong to the link named `translation`:
    // outgoing on A, incoming on B.
    EXPECT_EQ(MwRuntime::getDataLink(l->level[1])->findLinkByName("translation")->incoming().getNum(), 1);
    lod->unref();
}

// --- Billboard ------------------------------------------------------------------------

SbViewVolume perspectiveFrom(const SbVec3f &eye)
{
    SbViewVolume v;
    // The view looks along -z wherever the eye is moved, so in the cases below the billboard is
    // often outside the view. The expected turn follows from the eye's position, not from the
    // viewing direction.
    v.perspective(0.78f, 1.0f, 0.1f, 100.0f);
    v.translateCamera(eye);
    return v;
}

TEST(BillboardFacing, TurnsAboutItsAxisTowardsTheEye)
{
    // `zTo` and `yTo` are the unit directions the local z and y axes should end up in. For eye
    // (3,7,3) and axis y, dropping the y part leaves (3,0,3), which normalizes to 0.7071 in x and
    // z.
    struct Case {
        SbVec3f position, eye, axis, zTo, yTo;
    } cases[] = {
        // Level with the eye: +z turns to the eye.
        {{10, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 0, -5}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}},
        // Eye above: still a turn about the axis only, no tilt.
        {{10, 0, 0}, {0, 30, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {3, 7, 3}, {0, 1, 0}, {0.70710678f, 0, 0.70710678f}, {0, 1, 0}},
        // About x: the eye straight above turns +z up.
        {{0, 0, 0}, {0, 5, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        // Eye on the axis: nothing to turn.
        {{0, 0, 0}, {0, 9, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case &c : cases) {
        SbMatrix model;
        model.setTranslate(c.position);
        SbMatrix scale;
        scale.setScale(2.0f);
        // multRight() would scale the translation too and put position 10 at 20.
        model.multLeft(scale);   // scale, then translate
        const SbMatrix m = MwBillboard::facingMatrix(model, perspectiveFrom(c.eye), c.axis);
        SbVec3f z, y, origin;
        // Directions ignore the translation; the transformed origin shows where the billboard
        // stands.
        m.multDirMatrix(SbVec3f(0, 0, 1), z);
        m.multDirMatrix(SbVec3f(0, 1, 0), y);
        m.multVecMatrix(SbVec3f(0, 0, 0), origin);
        // Measured before normalizing, to show that the model's scale of 2 survives the turn.
        EXPECT_NEAR(z.length(), 2.0f, 1e-4f);
        z.normalize();
        y.normalize();
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(z[i], c.zTo[i], 1e-4f) << "eye " << c.eye[0] << " " << c.eye[1] << " " << c.eye[2];
            EXPECT_NEAR(y[i], c.yTo[i], 1e-4f) << "eye " << c.eye[0] << " " << c.eye[1] << " " << c.eye[2];
            EXPECT_NEAR(origin[i], c.position[i], 1e-4f);
        }
    }
}

TEST(BillboardFacing, ZeroAxisTakesTheViewsAlignment)
{
    SbViewVolume v = perspectiveFrom(SbVec3f(0, 0, 10));
    v.rotateCamera(SbRotation(SbVec3f(1, 1, 0), 0.5f));
    SbMatrix model;
    model.setTransform(SbVec3f(1, 2, 3), SbRotation(SbVec3f(0, 0, 1), 1.0f), SbVec3f(3, 3, 3));
    // The model's own turn about z must be replaced by the view's rotation, not combined with it,
    // while position and scale stay.
    const SbMatrix m = MwBillboard::facingMatrix(model, v, SbVec3f(0, 0, 0));
    SbVec3f t, s;
    SbRotation r, so;
    m.getTransform(t, r, s, so);
    EXPECT_TRUE(t.equals(SbVec3f(1, 2, 3), 1e-4f));
    EXPECT_TRUE(s.equals(SbVec3f(3, 3, 3), 1e-4f));
    // FALSE asks for the exact alignment, not one snapped to right angles.
    EXPECT_TRUE(r.equals(v.getAlignRotation(FALSE), 1e-4f));
}

TEST(BillboardWriting, DefaultsAreLeftOut)
{
    // Both fields are given explicitly with their default values, so leaving them out depends on
    // the value, not on whether the file named them.
    SoNode *b = qbtest::parseOne("Billboard { axisOfRotation 0 1 0 bboxSize -1 -1 -1 children [ Group {} ] }");
    ASSERT_TRUE(b && b->getTypeId() == MwBillboard::getClassTypeId());
    std::string out = qbtest::write(b);
    EXPECT_EQ(out.find("axisOfRotation"), std::string::npos) << out;
    EXPECT_EQ(out.find("bboxSize"), std::string::npos) << out;
    EXPECT_NE(out.find("children"), std::string::npos) << out;
    EXPECT_EQ(static_cast<MwBillboard *>(b)->getNumChildren(), 1);

    // A zero axis differs from the default and selects alignment with the view, so dropping it on
    // writing would change how the billboard turns.
    static_cast<MwBillboard *>(b)->axisOfRotation.setValue(0, 0, 0);
    out = qbtest::write(b);
    EXPECT_NE(out.find("axisOfRotation 0 0 0"), std::string::npos) << out;
    b->unref();
}

}  // namespace
