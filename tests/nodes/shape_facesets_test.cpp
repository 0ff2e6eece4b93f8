/*
 * Checks how an MwIndexedFaceSet turns its VRML fields into child nodes, and what the library's
 * SoIndexedFaceSet among them then draws. Most tests parse a short body, reach the library child
 * with childOf and compare its index lists with the node's own through follows. Others run a
 * callback traversal, where hintsOf reads the drawing state and trianglesOf collects the generated
 * triangles. The node is usually changed after that and measured again, which shows what takes
 * effect at once and what waits for a rebuild. A parsed node carries a reference that the test
 * gives back with unref.
 */
#include "core/MwVrmlText.h"
#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"
#include "nodes/MwTextureCoordinate.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoNormalBinding.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A 2 by 1 rectangle with its corners in counterclockwise order. The face 0 1 2 3 gives two
// triangles, and an index of 4 or more is past the end. The closing newline lets callers append
// further fields directly.
const char *kSquare = "coord Coordinate { point [ 0 0 0, 2 0 0, 2 1 0, 0 1 0 ] }\n";

// Uses EXPECT because a gtest ASSERT can't be used in a function that returns a value. A body that
// fails to parse therefore comes back as null, and callers assert on the result before using it.
MwIndexedFaceSet *readFaceSet(const std::string &body)
{
    SoNode *n = qbtest::parseOne("IndexedFaceSet { " + body + " }");
    EXPECT_NE(n, nullptr) << body;
    if (n) {
        EXPECT_EQ(n->getTypeId(), MwIndexedFaceSet::getClassTypeId());
    }
    return static_cast<MwIndexedFaceSet *>(n);
}

// Whether the library's list passes ours on: it holds the same values and
// takes a change of them.
bool follows(const SoMFInt32 &lib, SoMFInt32 &ours)
{
    // Equal values alone prove nothing, since two separate lists can hold the same numbers. The
    // append below decides whether they are linked.
    if (!(lib == ours))
        return false;
    const int n = ours.getNum();
    // Index n is one past the end, so this grows the list by one value. It is removed again before
    // returning, which leaves the node as it was and also shows whether the library's list follows
    // a shrink.
    ours.set1Value(n, 7);
    const bool took = lib.getNum() == n + 1 && lib[n] == 7;
    ours.deleteValues(n, 1);
    return took && lib == ours;
}

// Looks at direct children only and takes the first one of type T or a type derived from it. The
// result gets no reference of its own, so it is valid only while the group holds it, unless the
// caller refs it.
template <class T>
T *childOf(SoGroup *g)
{
    for (int i = 0; i < g->getNumChildren(); i++)
        if (g->getChild(i)->isOfType(T::getClassTypeId()))
            return static_cast<T *>(g->getChild(i));
    return nullptr;
}

// The shape hints and material binding in the state after the library face
// set's callback traversal (what it was drawn and picked with).
struct Hints {
    // No hint or binding has the value -1, so if the callback never runs the comparisons fail
    // instead of matching a default by accident.
    int ordering = -1, shapeType = -1, faceType = -1, binding = -1;
    float crease = -1;
};

Hints hintsOf(SoNode *node)
{
    Hints h;
    SoCallbackAction cb;
    // The callback hangs on the library face set, not on the outer node, so it runs while the
    // hints that shape was traversed with are still in the state. The action takes a plain
    // function pointer, so the lambda captures nothing and gets its result struct through the data
    // pointer.
    cb.addPostCallback(
        SoIndexedFaceSet::getClassTypeId(),
        [](void *data, SoCallbackAction *a, const SoNode *) {
            Hints *h = static_cast<Hints *>(data);
            h->ordering = a->getVertexOrdering();
            h->shapeType = a->getShapeType();
            h->faceType = a->getFaceType();
            h->crease = a->getCreaseAngle();
            h->binding = a->getMaterialBinding();
            return SoCallbackAction::CONTINUE;
        },
        &h);
    cb.apply(node);
    return h;
}

// Triangles the library generates for `node` (the callback traversal).
struct Triangles {
    // Both vectors get three entries per triangle in vertex order, so triangle k owns entries 3k
    // to 3k + 2. For example, points[3] is the first corner of the second triangle.
    int count = 0;
    std::vector<int> materials;
    std::vector<SbVec3f> points;
};

// Registered for SoShape, so triangles of derived shapes count too. Faces arrive already split:
// one with four corners adds 2 to the count, and one that is left out adds nothing.
Triangles trianglesOf(SoNode *node)
{
    Triangles t;
    SoCallbackAction cb;
    cb.addTriangleCallback(SoShape::getClassTypeId(),
                           [](void *data, SoCallbackAction *, const SoPrimitiveVertex *a, const SoPrimitiveVertex *b,
                              const SoPrimitiveVertex *c) {
                               Triangles *t = static_cast<Triangles *>(data);
                               t->count++;
                               for (const SoPrimitiveVertex *v : {a, b, c}) {
                                   t->materials.push_back(v->getMaterialIndex());
                                   t->points.push_back(v->getPoint());
                               }
                           },
                           &t);
    cb.apply(node);
    return t;
}

}  // namespace

// A node made in code starts without children, unlike one that was read, so the build has to be
// asked for here.
TEST(FaceSetBuild, NewNodeIsEmptyUntilBuiltThenHasTheDefaultTable)
{
    MwIndexedFaceSet *fs = new MwIndexedFaceSet;
    fs->ref();
    EXPECT_EQ(fs->getNumChildren(), 0);
    MwRuntime::syncChildren(fs);   // builds it, as undo and PROTO instancing do
    ASSERT_EQ(fs->getNumChildren(), 1);
    // The only child is the library face set, so these values do not come from hint or binding
    // nodes beside it. They are still the VRML defaults: counterclockwise, solid and convex.
    const Hints h = hintsOf(fs);
    EXPECT_EQ(h.ordering, SoShapeHints::COUNTERCLOCKWISE);
    EXPECT_EQ(h.shapeType, SoShapeHints::SOLID);
    EXPECT_EQ(h.faceType, SoShapeHints::CONVEX);
    EXPECT_EQ(h.crease, 0.0f);
    EXPECT_EQ(h.binding, SoMaterialBinding::OVERALL);
    SoIndexedFaceSet *lib = childOf<SoIndexedFaceSet>(fs);
    ASSERT_NE(lib, nullptr);
    // The untouched coordIndex is too short to be passed on, so there is no link and nothing to
    // draw.
    EXPECT_FALSE(follows(lib->coordIndex, fs->coordIndex));
    EXPECT_EQ(trianglesOf(fs).count, 0);
    fs->unref();
}

// A list is linked to the library's only when it holds enough to be of use. One coordinate index
// is too few and two are enough. A colorIndex of just -1 counts as none, while a single 3 counts.
// Six texture indices for a four-value coordIndex are refused, and eight are taken. None of these
// bodies has a coord, so the decision rests on the lists and not on the points.
TEST(FaceSetBuild, IndexListsFollowTheThresholds)
{
    struct Case {
        std::string body;
        bool coord, material, texture;
    } cases[] = {
        {"coordIndex [ ]", false, false, false},
        {"coordIndex [ 0 ]", false, false, false},
        {"coordIndex [ 0 1 ]", true, false, false},
        {"color Color { } coordIndex [ 0 1 2 -1 ] colorIndex [ -1 ]", true, false, false},
        {"color Color { } coordIndex [ 0 1 2 -1 ] colorIndex [ 3 ]", true, true, false},
        {"coordIndex [ 0 1 2 -1 ] texCoordIndex [ 0 1 2 -1 -1 3 ]", true, false, false},
        {"coordIndex [ 0 1 2 -1 ] texCoordIndex [ 0 1 2 -1 3 4 5 -1 ]", true, false, true},
    };
    for (const Case &c : cases) {
        MwIndexedFaceSet *fs = readFaceSet(c.body);
        ASSERT_NE(fs, nullptr);
        SoIndexedFaceSet *lib = childOf<SoIndexedFaceSet>(fs);
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(follows(lib->coordIndex, fs->coordIndex), c.coord) << c.body;
        EXPECT_EQ(follows(lib->materialIndex, fs->colorIndex), c.material) << c.body;
        EXPECT_EQ(follows(lib->textureCoordIndex, fs->texCoordIndex), c.texture) << c.body;
        fs->unref();
    }
}

// Inventor traverses children in order, so the data nodes and the normal binding must stand before
// the face set that uses them. The body names normal before texCoord, yet texCoord is child 2 and
// normal child 3: the node fixes the order, not the text.
TEST(FaceSetBuild, ChildrenComeInTheirOrder)
{
    MwIndexedFaceSet *fs = readFaceSet(std::string("color Color { color [ 1 0 0 ] } ") + kSquare +
                                       "normal Normal { vector [ 0 0 1 ] } normalPerVertex FALSE "
                                       "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1 ] } "
                                       "coordIndex [ 0 1 2 3 -1 ]");
    ASSERT_NE(fs, nullptr);
    ASSERT_EQ(fs->getNumChildren(), 6);
    EXPECT_EQ(fs->getChild(0), fs->color.getValue());
    EXPECT_EQ(fs->getChild(1), fs->coord.getValue());
    EXPECT_EQ(fs->getChild(2), fs->texCoord.getValue());
    EXPECT_EQ(fs->getChild(3), fs->normal.getValue());
    ASSERT_TRUE(fs->getChild(4)->isOfType(SoNormalBinding::getClassTypeId()));
    EXPECT_EQ(static_cast<SoNormalBinding *>(fs->getChild(4))->value.getValue(), SoNormalBinding::PER_FACE_INDEXED);
    EXPECT_TRUE(fs->getChild(5)->isOfType(SoIndexedFaceSet::getClassTypeId()));
    // There is no material binding child. The binding shows up only in the state, and is per
    // vertex because colorPerVertex was left at its default.
    EXPECT_EQ(hintsOf(fs).binding, SoMaterialBinding::PER_VERTEX_INDEXED);

    // Written with its fields only; the built children stay.
    const std::string text = qbtest::write(fs);
    EXPECT_NE(text.find("IndexedFaceSet {"), std::string::npos);
    EXPECT_EQ(text.find("ShapeHints"), std::string::npos);
    EXPECT_EQ(text.find("Binding"), std::string::npos);
    EXPECT_EQ(fs->getNumChildren(), 6);
    fs->unref();
}

// A FALSE field turns into the library's UNKNOWN value, which promises nothing about the shape,
// and not into an opposite hint. The second case changes only the colour binding and so shows that
// the other hints keep their defaults.
TEST(FaceSetBuild, FieldsBecomeTheHintsItIsDrawnWith)
{
    struct Case {
        std::string body;
        int ordering, shapeType, faceType, binding;
        float crease;
    } cases[] = {
        {"ccw FALSE solid FALSE convex FALSE creaseAngle 0.5", SoShapeHints::CLOCKWISE,
         SoShapeHints::UNKNOWN_SHAPE_TYPE, SoShapeHints::UNKNOWN_FACE_TYPE, SoMaterialBinding::OVERALL, 0.5f},
        {"color Color { color [ 1 0 0 ] } colorPerVertex FALSE", SoShapeHints::COUNTERCLOCKWISE,
         SoShapeHints::SOLID, SoShapeHints::CONVEX, SoMaterialBinding::PER_FACE_INDEXED, 0},
    };
    for (const Case &c : cases) {
        MwIndexedFaceSet *fs = readFaceSet(std::string(kSquare) + "coordIndex [ 0 1 2 3 -1 ] " + c.body);
        ASSERT_NE(fs, nullptr);
        const Hints h = hintsOf(fs);
        EXPECT_EQ(h.ordering, c.ordering) << c.body;
        EXPECT_EQ(h.shapeType, c.shapeType) << c.body;
        EXPECT_EQ(h.faceType, c.faceType) << c.body;
        EXPECT_EQ(h.binding, c.binding) << c.body;
        EXPECT_FLOAT_EQ(h.crease, c.crease) << c.body;
        // The four-cornered face must still give two triangles, whichever hints are in force.
        EXPECT_EQ(trianglesOf(fs).count, 2) << c.body;
        fs->unref();
    }
}

// An index edit reaches the drawing at once, because the library face set follows that list. A
// field such as solid is read when the children are built, so its change stays unseen until
// forceRebuild.
TEST(FaceSetBuild, OtherFieldsWaitForARebuildIndicesDoNot)
{
    MwIndexedFaceSet *fs = readFaceSet(std::string(kSquare) + "coordIndex [ 0 1 2 -1 ]");
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(trianglesOf(fs).count, 1);
    // setValues copies the eight values, so the temporary vector may die at the end of this
    // statement.
    fs->coordIndex.setValues(0, 8, std::vector<int32_t>{0, 1, 2, -1, 0, 2, 3, -1}.data());
    EXPECT_EQ(trianglesOf(fs).count, 2);

    fs->solid = FALSE;
    EXPECT_EQ(hintsOf(fs).shapeType, SoShapeHints::SOLID);
    fs->forceRebuild();
    EXPECT_EQ(hintsOf(fs).shapeType, SoShapeHints::UNKNOWN_SHAPE_TYPE);
    fs->unref();
}

// The face set reads the index list where the node keeps it, short or
// long (one copy of the list, drawn or not): edits that move the values,
// grow or shrink them or empty the list reach it, and it draws them.
TEST(FaceSetBuild, LongAndShortIndexListsFollowEdits)
{
    MwIndexedFaceSet *fs = readFaceSet(std::string(kSquare) + "coordIndex [ 0 1 2 -1 ]");
    ASSERT_NE(fs, nullptr);
    SoIndexedFaceSet *lib = childOf<SoIndexedFaceSet>(fs);
    ASSERT_NE(lib, nullptr);
    // Makes n copies of the same face, 4n values in all, so the expected triangle count is simply
    // n.
    const auto triangles = [](int n) {
        std::vector<int32_t> list;
        for (int i = 0; i < n; i++)
            list.insert(list.end(), {0, 1, 2, -1});
        return list;
    };
    // The sizes jump between 0 and 4000 values so that the storage has to grow, shrink and move.
    // At 0 the link must hold, although a list that is already empty when the node is built is not
    // linked at all.
    for (int n : {1, 600, 2, 300, 1000, 3, 0, 2}) {
        const std::vector<int32_t> list = triangles(n);
        fs->coordIndex.setValues(0, static_cast<int>(list.size()), list.data());
        // setValues never shortens a list. Going from 600 faces to 2 would leave 2392 old values
        // behind the new 8 without this call, and for n = 0 it is the call that empties the list.
        fs->coordIndex.setNum(static_cast<int>(list.size()));
        // The lists are not joined by a field connection, which would keep a second copy. The
        // equal addresses below show that both use the same storage.
        EXPECT_FALSE(lib->coordIndex.isConnected()) << n;
        EXPECT_EQ(lib->coordIndex.getNum(), static_cast<int>(list.size())) << n;
        if (n > 0)
            EXPECT_EQ(lib->coordIndex.getValues(0), fs->coordIndex.getValues(0)) << n;
        EXPECT_TRUE(follows(lib->coordIndex, fs->coordIndex)) << n;
        EXPECT_EQ(trianglesOf(fs).count, n);
    }
    // Edited in place, the list is drawn as it now stands: the face set is
    // told, so its index check sees the point that is not there.
    int32_t *values = fs->coordIndex.startEditing();
    // The loop ends with two faces, so entry 4 is the first index of the second one. Point 9 does
    // not exist in the square, and that face must drop out.
    values[4] = 9;
    fs->coordIndex.finishEditing();
    EXPECT_EQ(trianglesOf(fs).count, 1);
    fs->coordIndex.set1Value(4, 3);
    const Triangles t = trianglesOf(fs);
    ASSERT_EQ(t.count, 2);
    // With entry 4 set to 3, the second face reads 3 1 2. Its first corner is point 3 of the
    // square, at (0, 1, 0).
    EXPECT_EQ(t.points[3], SbVec3f(0, 1, 0));
    // A copy reads its own lists, and the original's face set keeps reading
    // the original's after the copy is gone.
    MwIndexedFaceSet *copy = static_cast<MwIndexedFaceSet *>(fs->duplicate());
    copy->ref();
    SoIndexedFaceSet *copyLib = childOf<SoIndexedFaceSet>(copy);
    ASSERT_NE(copyLib, nullptr);
    EXPECT_EQ(copyLib->coordIndex.getValues(0), copy->coordIndex.getValues(0));
    EXPECT_NE(copyLib->coordIndex.getValues(0), fs->coordIndex.getValues(0));
    copy->unref();
    EXPECT_EQ(trianglesOf(fs).count, 2);
    // The face set may outlive the node: it then holds no list of the node's.
    lib->ref();
    // This drops the node while the extra reference keeps its face set alive. The shared storage
    // goes with the node, so the face set must have let go of it by then or it would read freed
    // memory.
    fs->unref();
    EXPECT_EQ(lib->coordIndex.getNum(), 0);
    lib->unref();
}

// Under the Inventor header the node takes the library's field names, such as textureCoordIndex,
// and has the library face set as its only child.
TEST(FaceSetBuild, TextWithoutTheVrml2HeaderUsesTheLibraryBody)
{
    const char *text = "#Inventor V2.1 ascii\n"
                       "MwIndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] textureCoordIndex [ 0, 1, 2, -1 ]"
                       " }\n";
    SoInput in;
    in.setBuffer(text, std::strlen(text));
    SoNode *root = nullptr;
    ASSERT_TRUE(SoDB::read(&in, root));
    ASSERT_NE(root, nullptr);
    // SoDB::read hands back a node with no reference, so the test must take one before using it.
    root->ref();
    ASSERT_EQ(root->getTypeId(), MwIndexedFaceSet::getClassTypeId());
    MwIndexedFaceSet *fs = static_cast<MwIndexedFaceSet *>(root);
    EXPECT_FALSE(fs->isVrml2());
    ASSERT_EQ(fs->getNumChildren(), 1);
    SoIndexedFaceSet *lib = childOf<SoIndexedFaceSet>(fs);
    EXPECT_TRUE(follows(lib->textureCoordIndex, fs->textureCoordIndex));
    EXPECT_TRUE(follows(lib->coordIndex, fs->coordIndex));
    root->unref();
}

// The longest side of the bounding box becomes s from 0 to 1, and the next longest becomes t,
// divided by the same length to keep proportions. In the second case the sides are 0.5 and 0.25,
// so the corner (1, 0.75) gives s = 0.5 / 0.5 = 1 and t = 0.25 / 0.5 = 0.5. Points that all
// coincide have no extent and must give 0, not the NaN of 0 / 0.
TEST(DefaultTexCoords, MapTheLongestSideToZeroOne)
{
    struct Case {
        std::vector<SbVec3f> points;
        std::vector<SbVec2f> expected;
    } cases[] = {
        {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}}},
        {{{0.5f, 0.5f, 0}, {1, 0.5f, 0}, {1, 0.75f, 0}}, {{0, 0}, {1, 0}, {1, 0.5f}}},
        {{{0, 0, 0}, {0, 0, 3}, {0, 1, 3}}, {{0, 0}, {1, 0}, {1, 1.0f / 3}}},   // z longest, then y
        {{{5, 5, 5}}, {{0, 0}}},
        {{{1, 2, 3}, {1, 2, 3}}, {{0, 0}, {0, 0}}},
    };
    for (const Case &c : cases) {
        MwCoordinate *coord = new MwCoordinate;
        coord->ref();
        coord->point.setValues(0, static_cast<int>(c.points.size()), c.points.data());
        // Cuts off whatever a new coordinate node holds beyond the case's points, so that the
        // bounding box covers those alone.
        coord->point.setNum(static_cast<int>(c.points.size()));
        MwTextureCoordinate *tc = new MwTextureCoordinate;
        tc->ref();
        MwIndexedFaceSet::computeDefaultTexCoords(coord, tc);
        // Asserted because the loop below indexes tc->point by the expected size.
        ASSERT_EQ(tc->point.getNum(), static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); i++) {
            EXPECT_FALSE(std::isnan(tc->point[i][0]) || std::isnan(tc->point[i][1]));
            EXPECT_NEAR(tc->point[i][0], c.expected[i][0], 1e-6) << i;
            EXPECT_NEAR(tc->point[i][1], c.expected[i][1], 1e-6) << i;
        }
        coord->unref();
        tc->unref();
    }
}

TEST(DefaultTexCoords, MadeOnlyForOneToFourPoints)
{
    MwIndexedFaceSet *three =
        readFaceSet("coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ]");
    MwTextureCoordinate *tc = childOf<MwTextureCoordinate>(three);
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->point.getNum(), 3);
    EXPECT_EQ(three->texCoord.getValue(), nullptr);   // generated, not a field value
    three->unref();

    // The face uses only three of the five points, yet nothing is generated: the number of points
    // in coord counts, not the number of indices.
    MwIndexedFaceSet *five = readFaceSet(
        "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 0 2 0 ] } coordIndex [ 0 1 2 -1 ]");
    EXPECT_EQ(childOf<MwTextureCoordinate>(five), nullptr);
    five->unref();
}

// The copy must have data nodes with equal values at different addresses, so that editing one node
// leaves the other alone. solid is set to FALSE because a default value would match even if it
// were not copied.
TEST(FaceSetCopy, CopyGetsItsOwnEqualDataNodes)
{
    MwIndexedFaceSet *src = readFaceSet(std::string(kSquare) +
                                        "color Color { color [ 1 0 0, 0 1 0 ] } "
                                        "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] } "
                                        "solid FALSE coordIndex [ 0 1 2 3 -1 ] colorIndex [ 0 1 0 1 -1 ]");
    ASSERT_NE(src, nullptr);
    MwIndexedFaceSet *dst = new MwIndexedFaceSet;
    dst->ref();
    dst->copyFrom(src);
    ASSERT_NE(dst->texCoord.getValue(), nullptr);
    EXPECT_NE(dst->texCoord.getValue(), src->texCoord.getValue());
    EXPECT_TRUE(static_cast<MwTextureCoordinate *>(dst->texCoord.getValue())->point ==
                static_cast<MwTextureCoordinate *>(src->texCoord.getValue())->point);
    EXPECT_NE(dst->coord.getValue(), src->coord.getValue());
    EXPECT_TRUE(static_cast<MwCoordinate *>(dst->coord.getValue())->point ==
                static_cast<MwCoordinate *>(src->coord.getValue())->point);
    EXPECT_NE(dst->color.getValue(), src->color.getValue());
    EXPECT_TRUE(dst->colorIndex == src->colorIndex);
    EXPECT_FALSE(dst->solid.getValue());
    EXPECT_EQ(trianglesOf(dst).count, 2);

    // The copy dispatch goes through the class's duplicate.
    SoNode *dup = MwRuntime::copyNode(src);
    ASSERT_NE(dup, nullptr);
    dup->ref();
    EXPECT_EQ(dup->getTypeId(), MwIndexedFaceSet::getClassTypeId());
    EXPECT_EQ(trianglesOf(dup).count, 2);
    dup->unref();
    src->unref();
    dst->unref();
}

TEST(FaceSetIndices, BadIndicesAreLeftOutOrFallBack)
{
    // Three points; the second face reaches past them.
    const std::string points = "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } ";
    // A bad coordinate index, too high or negative like -5, costs only the face it stands in. A
    // bad or absent colour, normal or texture index costs no triangle. In the last case the
    // doubled -1 encloses an empty face that adds nothing, and the final face counts without a
    // closing -1, which makes 2.
    struct Case {
        std::string body;
        int triangles;
    } cases[] = {
        {"coordIndex [ 0 1 2 -1 0 1 7 -1 ]", 1},
        {"coordIndex [ 0 1 2 -1 0 -5 1 -1 ]", 1},
        {"color Color { color [ 1 0 0 ] } coordIndex [ 0 1 2 -1 ] colorIndex [ 0 9 0 -1 ]", 1},
        {"color Color { color [ 1 0 0 ] } coordIndex [ 0 1 2 -1 ] colorIndex [ 0 ]", 1},
        {"color Color { color [ 1 0 0 ] } colorPerVertex FALSE coordIndex [ 0 1 2 -1 2 1 0 -1 ]", 2},
        {"color Color { color [ 1 0 0 ] } colorPerVertex FALSE coordIndex [ 0 1 2 -1 ] colorIndex [ 4 ]", 1},
        {"normal Normal { vector [ 0 0 1 ] } coordIndex [ 0 1 2 -1 ] normalIndex [ 0 3 0 -1 ]", 1},
        {"normal Normal { vector [ 0 0 1 ] } normalPerVertex FALSE coordIndex [ 0 1 2 -1 2 1 0 -1 ]", 2},
        {"texCoord TextureCoordinate { point [ 0 0 ] } coordIndex [ 0 1 2 -1 ] texCoordIndex [ 0 5 0 -1 ]", 1},
        {"texCoord TextureCoordinate { point [ ] } coordIndex [ 0 1 2 -1 ]", 1},
        {"coordIndex [ 0 1 2 -1 -1 0 1 2 ]", 2},
    };
    for (const Case &c : cases) {
        MwIndexedFaceSet *fs = readFaceSet(points + c.body);
        ASSERT_NE(fs, nullptr);
        Triangles t = trianglesOf(fs);
        EXPECT_EQ(t.count, c.triangles) << c.body;
        // With one colour, index 0 is the only one in range. Without colorIndex the second face
        // would ask for colour 1, so this shows that the fallback stays inside the list.
        for (int m : t.materials)
            EXPECT_EQ(m, 0) << c.body;   // the only colour
        fs->unref();
    }
}

TEST(FaceSetIndices, ChangedIndicesAreCheckedAgain)
{
    MwIndexedFaceSet *fs = readFaceSet(std::string(kSquare) + "coordIndex [ 0 1 2 -1 0 2 3 -1 ]");
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(trianglesOf(fs).count, 2);
    // Entry 6 is the last index of the second face, 0 2 3. Putting the 3 back must restore the
    // triangle, so the check has to run again after each edit and leave the node's own values
    // alone.
    fs->coordIndex.set1Value(6, 9);   // past the four points
    EXPECT_EQ(trianglesOf(fs).count, 1);
    fs->coordIndex.set1Value(6, 3);
    EXPECT_EQ(trianglesOf(fs).count, 2);
    fs->unref();
}

TEST(FaceSetIndices, PerFaceColoursWithoutIndexTakeOneColourPerFace)
{
    MwIndexedFaceSet *fs = readFaceSet(std::string(kSquare) +
                                       "color Color { color [ 1 0 0, 0 1 0 ] } colorPerVertex FALSE "
                                       "coordIndex [ 0 1 2 -1 0 2 3 -1 ]");
    ASSERT_NE(fs, nullptr);
    Triangles t = trianglesOf(fs);
    ASSERT_EQ(t.count, 2);
    // Face k takes colour k, repeated for its three corners. The extra parentheses keep the commas
    // of the initializer from splitting the macro's arguments.
    EXPECT_EQ(t.materials, (std::vector<int>{0, 0, 0, 1, 1, 1}));
    fs->unref();
}
