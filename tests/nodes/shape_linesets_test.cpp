/*
 * Checks how line sets and point sets built from VRML fields bind their colours, survive bad
 * indices, and behave when coordinates are absent. Line sets are judged by their material binding
 * child and by the segments a callback traversal generates. Point sets are judged by the text they
 * are written as, their bounds and the details of a pick. Several tests compare nodes made in code
 * with nodes read from text, because the two start with different children and field values.
 */
#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedLineSet.h"
#include "nodes/MwPointSet.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/details/SoPointDetail.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The line set keeps its colour binding in a child node, so it can be read without a traversal.
// Returns the first one among the direct children, or null.
SoMaterialBinding *bindingOf(SoGroup *g)
{
    for (int i = 0; i < g->getNumChildren(); i++)
        if (g->getChild(i)->isOfType(SoMaterialBinding::getClassTypeId()))
            return static_cast<SoMaterialBinding *>(g->getChild(i));
    return nullptr;
}

// Counts the segments generated for the shapes under the node. A line through k points adds k - 1,
// so 0 1 2 counts as 2.
int segmentsOf(SoNode *node)
{
    int n = 0;
    SoCallbackAction cb;
    cb.addLineSegmentCallback(
        SoShape::getClassTypeId(),
        [](void *data, SoCallbackAction *, const SoPrimitiveVertex *, const SoPrimitiveVertex *) {
            ++*static_cast<int *>(data);
        },
        &n);
    cb.apply(node);
    return n;
}

}  // namespace

// Without a colorIndex and without a Color the whole set has one colour. A list of just -1 counts
// as no index, so the binding is the unindexed PER_PART. With real indices, colorPerVertex chooses
// between vertices and parts, and the last case shows that this does not need a Color node.
TEST(LineSet, ColourBindingFollowsColorIndexAndColorPerVertex)
{
    struct Case {
        const char *body;
        int binding;
    } cases[] = {
        {"coordIndex [ 0 1 ]", SoMaterialBinding::OVERALL},
        {"color Color { color [ 1 0 0 ] } colorIndex [ -1 ]", SoMaterialBinding::PER_PART},
        {"color Color { color [ 1 0 0 ] } colorIndex [ 0 1 2 ]", SoMaterialBinding::PER_VERTEX_INDEXED},
        {"colorPerVertex FALSE colorIndex [ 0 1 2 ]", SoMaterialBinding::PER_PART_INDEXED},
    };
    for (const Case &c : cases) {
        SoNode *n = qbtest::parseOne(std::string("IndexedLineSet { ") + c.body + " }");
        ASSERT_NE(n, nullptr) << c.body;
        ASSERT_EQ(n->getTypeId(), MwIndexedLineSet::getClassTypeId());
        SoMaterialBinding *b = bindingOf(static_cast<SoGroup *>(n));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->value.getValue(), c.binding) << c.body;
        n->unref();
    }

    SoNode *n = qbtest::parseOne("IndexedLineSet { color Color { } colorIndex [ 0 1 2 ] }");
    MwIndexedLineSet *ls = static_cast<MwIndexedLineSet *>(n);
    ls->colorPerVertex = FALSE;
    // The change above is picked up without an explicit rebuild. Queued sensors are run first so
    // that the check does not depend on when they would fire.
    qbtest::drainSensors();
    EXPECT_EQ(bindingOf(ls)->value.getValue(), SoMaterialBinding::PER_PART_INDEXED);
    n->unref();
}

// A line set made in code has no children until something needs them. Here the bounding box action
// is the first to ask, and it must leave the node built.
TEST(LineSet, ProgramsLineSetIsBuiltAtItsFirstBoundingBox)
{
    MwIndexedLineSet *ls = new MwIndexedLineSet;
    ls->ref();
    EXPECT_EQ(ls->getNumChildren(), 0);
    SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
    bba.apply(ls);
    EXPECT_TRUE(ls->isBuilt());
    // It draws from an empty Coordinate of its own; the field stays NULL
    // and nothing is written for it.
    EXPECT_EQ(ls->coord.getValue(), nullptr);
    SoNode *coord = nullptr;
    for (int i = 0; i < ls->getNumChildren(); i++)
        if (ls->getChild(i)->getTypeId() == MwCoordinate::getClassTypeId())
            coord = ls->getChild(i);
    ASSERT_NE(coord, nullptr);
    EXPECT_EQ(static_cast<MwCoordinate *>(coord)->point.getNum(), 0);
    EXPECT_EQ(segmentsOf(ls), 0);   // coordIndex [0] into no points
    // The trailing space matters: a search for coord alone would also match coordIndex.
    EXPECT_EQ(qbtest::write(ls).find("coord "), std::string::npos) << qbtest::write(ls);
    ls->unref();
}

TEST(LineSet, TextWithoutTheVrml2HeaderHasOnlyTheLibraryLineSet)
{
    const char *text = "#Inventor V2.1 ascii\nMwIndexedLineSet { coordIndex [ 0, 1 ] materialIndex [ 0, 0 ] }\n";
    SoInput in;
    in.setBuffer(text, std::strlen(text));
    SoNode *n = nullptr;
    ASSERT_TRUE(SoDB::read(&in, n));
    ASSERT_NE(n, nullptr);
    // The node returned by SoDB::read has no reference yet, and the unref at the end needs one to
    // give back.
    n->ref();
    MwIndexedLineSet *ls = static_cast<MwIndexedLineSet *>(n);
    EXPECT_FALSE(ls->isVrml2());
    ASSERT_EQ(ls->getNumChildren(), 1);
    SoIndexedLineSet *lib = static_cast<SoIndexedLineSet *>(ls->getChild(0));
    // Here the library line set is fed through a field connection, so isConnected is enough to
    // prove the link.
    EXPECT_TRUE(lib->materialIndex.isConnected());
    n->unref();
}

TEST(LineSet, BadIndicesAreLeftOutOrFallBack)
{
    struct Case {
        const char *body;
        int segments;
    } cases[] = {
        {"coordIndex [ 0 1 2 -1 0 9 -1 ]", 2},
        {"color Color { color [ 1 0 0 ] } coordIndex [ 0 1 2 ] colorIndex [ 0 4 0 ]", 2},
        {"color Color { color [ 1 0 0 ] } coordIndex [ 0 1 2 -1 1 2 ]", 3},
        {"color Color { color [ 1 0 0 ] } colorPerVertex FALSE coordIndex [ 0 1 -1 1 2 ] colorIndex [ 0 3 ]", 2},
    };
    for (const Case &c : cases) {
        SoNode *n = qbtest::parseOne(std::string("IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } ") +
                                     c.body + " }");
        ASSERT_NE(n, nullptr) << c.body;
        EXPECT_EQ(segmentsOf(n), c.segments) << c.body;
        n->unref();
    }
}

// A point set made in code brings its own Color and Coordinate nodes. They are real field values,
// so they are written out, unlike the stand-by Coordinate of a line set.
TEST(PointSet, NewPointSetIsOneWhitePointAndIsWrittenWithItsNodes)
{
    MwPointSet *ps = new MwPointSet;
    ps->ref();
    ASSERT_NE(ps->color.getValue(), nullptr);
    EXPECT_EQ(static_cast<MwColor *>(ps->color.getValue())->color[0], SbColor(1, 1, 1));
    ASSERT_NE(ps->coord.getValue(), nullptr);
    EXPECT_EQ(static_cast<MwCoordinate *>(ps->coord.getValue())->point[0], SbVec3f(0, 0, 0));
    const std::string text = qbtest::write(ps);
    EXPECT_NE(text.find("color Color {"), std::string::npos);
    EXPECT_NE(text.find("coord Coordinate {"), std::string::npos);
    ps->unref();
}

// Reading must not leave the nodes of a new point set in fields the text did not mention.
// Otherwise writing the world back would add a color or coord that it never had.
TEST(PointSet, ReadPointSetHasOnlyTheNodesTheWorldGave)
{
    SoNode *n = qbtest::parseOne("#VRML V2.0 utf8\nPointSet { coord Coordinate { point [ 1 2 3 ] } }");
    ASSERT_TRUE(n);
    MwPointSet *ps = static_cast<MwPointSet *>(n);
    EXPECT_EQ(ps->color.getValue(), nullptr);
    ASSERT_NE(ps->coord.getValue(), nullptr);
    std::string text = qbtest::write(ps);
    EXPECT_EQ(text.find("color"), std::string::npos) << text;
    n->unref();

    n = qbtest::parseOne("#VRML V2.0 utf8\nPointSet { }");
    ASSERT_TRUE(n);
    ps = static_cast<MwPointSet *>(n);
    EXPECT_EQ(ps->coord.getValue(), nullptr);
    text = qbtest::write(ps);
    EXPECT_EQ(text.find("Coordinate"), std::string::npos) << text;
    n->unref();
}

TEST(PointSet, PickReportsIndicesAndBoundsCentreIsTheMean)
{
    SoSeparator *root = qbtest::parse(
        "PointSet { coord Coordinate { point [ 0 0 0, 1 0 0, 2 0 0, 3 0 0, 10 0 0 ] }"
        " color Color { color [ 1 0 0, 0 1 0, 0 0 1, 1 1 0, 0 1 1 ] } }");
    ASSERT_NE(root, nullptr);
    SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
    bba.apply(root);
    // The action's centre is the mean of the points, (0 + 1 + 2 + 3 + 10) / 5 = 3.2, while the
    // middle of the box is (0 + 10) / 2 = 5. The lone point at 10 pulls the two apart, so a mix-up
    // would show.
    EXPECT_NEAR(bba.getCenter()[0], 16.0f / 5, 1e-5);
    EXPECT_NEAR(bba.getBoundingBox().getCenter()[0], 5.0f, 1e-5);

    SoRayPickAction pick(SbViewportRegion(100, 100));
    // The ray runs down the z axis through x = 2, which is where point 2 lies. A point has no
    // area, so the pick radius supplies the tolerance for a hit.
    pick.setRay(SbVec3f(2, 0, 10), SbVec3f(0, 0, -1));
    pick.setRadius(2);
    pick.apply(root);
    SoPickedPoint *pp = pick.getPickedPoint();
    ASSERT_NE(pp, nullptr);
    ASSERT_NE(pp->getDetail(), nullptr);
    ASSERT_TRUE(pp->getDetail()->isOfType(SoPointDetail::getClassTypeId()));
    const SoPointDetail *d = static_cast<const SoPointDetail *>(pp->getDetail());
    EXPECT_EQ(d->getCoordinateIndex(), 2);
    // Each point has a colour of its own here, so the material index equals the coordinate index.
    EXPECT_EQ(d->getMaterialIndex(), 2);
    root->unref();
}

TEST(PointSet, WithoutCoordinatesNothingIsBoundedOrGenerated)
{
    MwPointSet *ps = new MwPointSet;
    ps->ref();
    // A new point set comes with a one-point Coordinate, so it has to be taken away to reach the
    // case without any. The box must then stay empty, not shrink to the origin, and the point
    // callback must not run.
    ps->coord.setValue(nullptr);
    SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
    bba.apply(ps);
    EXPECT_TRUE(bba.getBoundingBox().isEmpty());
    int points = 0;
    SoCallbackAction cb;
    cb.addPointCallback(SoShape::getClassTypeId(),
                        [](void *d, SoCallbackAction *, const SoPrimitiveVertex *) { ++*static_cast<int *>(d); },
                        &points);
    cb.apply(ps);
    EXPECT_EQ(points, 0);
    ps->unref();
}
