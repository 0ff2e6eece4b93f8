// The normals the face-set editor draws with are the ones the scene library
// makes itself, for every crease angle and vertex order, also after points
// have moved and only the faces around them were computed again.
#include <gtest/gtest.h>

#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/details/SoFaceDetail.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>

#include <cmath>
#include <string>
#include <vector>

#include "editors/FaceSetShading.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"
#include "tests/support/QbTest.h"

namespace {

struct Corner {
    int point;
    SbVec3f normal;
};

// The scene library's own normals of the node's faces, corner by corner in
// the order of coordIndex (the sheets' points are all apart).
std::vector<std::vector<Corner>> libraryNormals(MwIndexedFaceSet *node)
{
    auto *root = new SoSeparator;
    root->ref();
    auto *hints = new SoShapeHints;
    hints->vertexOrdering = node->ccw.getValue() ? SoShapeHints::COUNTERCLOCKWISE : SoShapeHints::CLOCKWISE;
    hints->creaseAngle = node->creaseAngle.getValue();
    root->addChild(hints);
    auto *coords = new SoCoordinate3;
    const SoMFVec3f &points = static_cast<MwCoordinate *>(node->coord.getValue())->point;
    coords->point = points;
    root->addChild(coords);
    auto *faces = new SoIndexedFaceSet;
    faces->coordIndex = node->coordIndex;
    root->addChild(faces);
    struct Seen {
        int face;
        SbVec3f point, normal;
    };
    std::vector<Seen> seen;
    SoCallbackAction action;
    action.addTriangleCallback(
        SoIndexedFaceSet::getClassTypeId(),
        [](void *data, SoCallbackAction *, const SoPrimitiveVertex *a, const SoPrimitiveVertex *b,
           const SoPrimitiveVertex *c) {
            for (const SoPrimitiveVertex *v : {a, b, c})
                static_cast<std::vector<Seen> *>(data)->push_back(
                    {static_cast<const SoFaceDetail *>(v->getDetail())->getFaceIndex(), v->getPoint(), v->getNormal()});
        },
        &seen);
    action.apply(root);
    std::vector<std::vector<Corner>> out(1);
    const int num = node->coordIndex.getNum();
    for (int j = 0; j < num; j++) {
        const int p = node->coordIndex[j];
        if (p < 0) {
            if (j + 1 < num)
                out.emplace_back();
            continue;
        }
        for (const Seen &s : seen)
            if (s.face == int(out.size()) - 1 && s.point == points[p]) {
                out.back().push_back({p, s.normal});
                break;
            }
    }
    root->unref();
    return out;
}

// The shading's normals by face, as libraryNormals gives them.
std::vector<std::vector<Corner>> shadingNormals(MwIndexedFaceSet *node, const FaceSetShading &shading)
{
    std::vector<std::vector<Corner>> out(1);
    int corner = 0;
    const int num = node->coordIndex.getNum();
    for (int j = 0; j < num; j++) {
        if (node->coordIndex[j] < 0) {
            if (j + 1 < num)
                out.emplace_back();
            continue;
        }
        out.back().push_back({node->coordIndex[j], shading.normals()->vector[corner++]});
    }
    EXPECT_EQ(corner, shading.normals()->vector.getNum());
    return out;
}

void expectSameNormals(const std::vector<std::vector<Corner>> &expected, const std::vector<std::vector<Corner>> &got,
                       float tolerance)
{
    ASSERT_EQ(expected.size(), got.size());
    for (size_t f = 0; f < expected.size(); f++) {
        ASSERT_EQ(expected[f].size(), got[f].size()) << "face " << f;
        for (size_t i = 0; i < expected[f].size(); i++) {
            ASSERT_EQ(expected[f][i].point, got[f][i].point);
            EXPECT_TRUE(expected[f][i].normal.equals(got[f][i].normal, tolerance))
                << "face " << f << " corner " << i << ": " << expected[f][i].normal[0] << ' '
                << expected[f][i].normal[1] << ' ' << expected[f][i].normal[2] << " against " << got[f][i].normal[0]
                << ' ' << got[f][i].normal[1] << ' ' << got[f][i].normal[2];
        }
    }
}

// A bent sheet of 4 x 4 squares, as triangles or as quads, with a
// five-cornered face on top.
std::string sheet(bool quads, const char *extra)
{
    std::string points, faces;
    for (int y = 0; y <= 4; y++)
        for (int x = 0; x <= 4; x++)
            points += std::to_string(x) + ' ' + std::to_string(y) + ' ' + std::to_string(0.3 * ((x * x + 2 * y) % 5)) +
                      ", ";
    points += "1 5 0, 2 5.5 0.2, 3 5 0";
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            const int a = y * 5 + x, b = a + 1, c = a + 6, d = a + 5;
            for (int i : quads ? std::vector<int>{a, b, c, d, -1} : std::vector<int>{a, b, c, -1, a, c, d, -1})
                faces += std::to_string(i) + ' ';
        }
    faces += "21 22 27 26 25 -1";
    return "IndexedFaceSet { coord Coordinate { point [ " + points + " ] } coordIndex [ " + faces + " ] " + extra + " }";
}

}  // namespace

TEST(FaceSetShading, GivesTheLibrarysNormalsAlsoAfterPointsMoved)
{
    const struct {
        bool quads;
        const char *fields;
    } cases[] = {
        {false, ""},                               // flat faces
        {false, "creaseAngle 0.8"},                // smooth across the gentle folds only
        {false, "creaseAngle 3.2"},                // smooth everywhere
        {true, "ccw FALSE creaseAngle 0.8"},       // the other side, faces of four and five corners
        {true, "creaseAngle 1.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.quads ? "quads " : "triangles ") + c.fields);
        auto *node = static_cast<MwIndexedFaceSet *>(qbtest::parseOne(sheet(c.quads, c.fields).c_str()));
        ASSERT_TRUE(node);
        node->ref();
        const std::string written = qbtest::write(node);
        FaceSetShading shading;
        shading.attach(node);
        expectSameNormals(libraryNormals(node), shadingNormals(node, shading), 1e-4f);
        EXPECT_EQ(qbtest::write(node), written) << "the normals drawn with are written";

        // Two points moved: the normals stay, and the faces around the
        // points are computed again, the same as all faces afresh.
        auto &points = static_cast<MwCoordinate *>(node->coord.getValue())->point;
        points.set1Value(12, points[12] + SbVec3f(0.2f, -0.1f, 0.7f));
        points.set1Value(3, points[3] + SbVec3f(0, 0, -0.5f));
        EXPECT_GT(shading.normals()->vector.getNum(), 0) << "moved points dropped the normals";
        shading.update();
        FaceSetShading fresh;
        fresh.attach(node);
        expectSameNormals(shadingNormals(node, fresh), shadingNormals(node, shading), 0);
        expectSameNormals(libraryNormals(node), shadingNormals(node, shading), 1e-4f);
        node->unref();
    }
}

// A change of the faces or of the number of points drops the normals at
// once, so that nothing drawn or picked meets normals of other faces; the
// library makes its own until the next update makes them again. With normals
// of the node's own, the library's stay.
TEST(FaceSetShading, DropsTheNormalsAtOnceWhenTheFacesChange)
{
    const struct {
        const char *change;
        void (*apply)(MwIndexedFaceSet *);
        bool madeAgain;
    } cases[] = {
        {"a face deleted", [](MwIndexedFaceSet *n) { n->coordIndex.deleteValues(0, 4); }, true},
        {"a point added",
         [](MwIndexedFaceSet *n) { static_cast<MwCoordinate *>(n->coord.getValue())->point.set1Value(28, SbVec3f(9, 9, 9)); },
         true},
        {"the other side", [](MwIndexedFaceSet *n) { n->ccw = FALSE; }, true},
        {"normals of its own", [](MwIndexedFaceSet *n) { n->normal = qbtest::parseOne("Normal { vector [ 0 0 1 ] }"); },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        auto *node = static_cast<MwIndexedFaceSet *>(qbtest::parseOne(sheet(false, "creaseAngle 0.8").c_str()));
        ASSERT_TRUE(node);
        node->ref();
        FaceSetShading shading;
        shading.attach(node);
        EXPECT_GT(shading.normals()->vector.getNum(), 0);
        c.apply(node);
        EXPECT_EQ(shading.normals()->vector.getNum(), 0);
        shading.update();
        if (c.madeAgain)
            expectSameNormals(libraryNormals(node), shadingNormals(node, shading), 1e-4f);
        else
            EXPECT_EQ(shading.normals()->vector.getNum(), 0);
        node->unref();
    }
}
