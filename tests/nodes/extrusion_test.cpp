/*
 * Checks how an extrusion node turns its cross-section, spine, scale and orientation fields into
 * the points, texture coordinates and face indices of its four child nodes. Most tests parse a
 * node from text, look at the generated children through the small accessors below, and release
 * the node. Points are numbered ring by ring along the spine, so with four cross-section points,
 * point j of ring r has index 4r + j. After a field is changed the sensor queue must be drained
 * before the children are looked at, since the rebuild runs from sensors. Writing and reading back
 * is tested too, as are degenerate inputs.
 */
#include "nodes/MwExtrusion.h"
#include "nodes/MwShape.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbRotation.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoTextureCoordinate2.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The returned node carries a reference that the caller must release. A null result from the
// parser is recorded as a failure and passed on, and a node of another type is released here, so
// callers need to assert on null before going on.
MwExtrusion *readExtrusion(const std::string &body)
{
    SoNode *n = qbtest::parseOne("Extrusion { " + body + " }");
    EXPECT_NE(n, nullptr) << body;
    if (n && n->getTypeId() != MwExtrusion::getClassTypeId()) {
        ADD_FAILURE() << "not an extrusion: " << body;
        n->unref();
        return nullptr;
    }
    return static_cast<MwExtrusion *>(n);
}

// The accessors depend on the fixed child order: hints, coordinates, texture coordinates, faces.
// The casts are unchecked, so a change of that order in the node has to be followed here.
SoShapeHints *hintsOf(MwExtrusion *e) { return static_cast<SoShapeHints *>(e->getChild(0)); }
SoCoordinate3 *coordsOf(MwExtrusion *e) { return static_cast<SoCoordinate3 *>(e->getChild(1)); }
SoTextureCoordinate2 *texOf(MwExtrusion *e) { return static_cast<SoTextureCoordinate2 *>(e->getChild(2)); }
SoIndexedFaceSet *facesOf(MwExtrusion *e) { return static_cast<SoIndexedFaceSet *>(e->getChild(3)); }

// A bounding box action visits the node and its generated shape without needing a window or a GL
// context.
void traverse(SoNode *n)
{
    SoGetBoundingBoxAction bb(SbViewportRegion(100, 100));
    bb.apply(n);
}

// Splits the index list at its negative separators: 3 1 0 -1 3 2 1 -1 becomes {3,1,0} and {3,2,1}.
// The separator at the end opens an empty face that is dropped again, while an empty face in the
// middle stays visible to the caller.
std::vector<std::vector<int>> facesOfList(const SoMFInt32 &ci)
{
    std::vector<std::vector<int>> out(1);
    for (int i = 0; i < ci.getNum(); i++) {
        if (ci[i] < 0)
            out.emplace_back();
        else
            out.back().push_back(ci[i]);
    }
    if (out.back().empty())
        out.pop_back();
    return out;
}

using Faces = std::vector<std::vector<int>>;

// Signed area of a ring in the x-z plane.
float ringArea(const SoMFVec3f &p, int first, int n)
{
    // Shoelace sum, with the modulo joining the last point to the first. The sign gives the
    // turning sense: the square 1 1, 1 -1, -1 -1, -1 1 adds -2 four times and yields -4.
    float a = 0;
    for (int j = 0; j < n; j++) {
        const SbVec3f &u = p[first + j], &v = p[first + (j + 1) % n];
        a += u[0] * v[2] - v[0] * u[2];
    }
    return a / 2;
}

// The numbers of the written crossSection line, separated by single blanks.
std::string writtenCrossSection(const std::string &text)
{
    const size_t at = text.find("crossSection");
    if (at == std::string::npos)
        return std::string();
    const size_t end = text.find(']', at);
    std::string out;
    // A separator is only remembered here and written before the next character that follows, so
    // runs collapse to one blank and none appears at either end. "[ 1 1, 1 -1 ]" becomes "1 1 1
    // -1".
    bool blank = false;
    for (size_t i = text.find('[', at) + 1; i < end; i++) {
        const char c = text[i];
        if (c == ',' || c == ' ' || c == '\n' || c == '\t') {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

bool near(const SbVec3f &a, const SbVec3f &b) { return (a - b).length() < 1e-5f; }

}  // namespace

TEST(Extrusion, InsertedNodeIsAUnitBox)
{
    MwExtrusion *e = new MwExtrusion;
    e->ref();
    // A node made in code gets its fields from this call; it is expected to leave two scales and
    // two orientations, one for each spine point.
    e->setStartValues();
    traverse(e);
    const SoMFVec3f &p = coordsOf(e)->point;
    ASSERT_EQ(p.getNum(), 8);
    // The second number of a cross-section point goes to z, so 1 1 becomes (1, 0, 1). Index 6 is
    // point 2 of the second ring: -1 -1 raised to y = 1.
    EXPECT_EQ(p[0], SbVec3f(1, 0, 1));
    EXPECT_EQ(p[6], SbVec3f(-1, 1, -1));
    EXPECT_EQ(e->scale.getNum(), 2);
    EXPECT_EQ(e->orientation.getNum(), 2);
    // The caps are cut into triangles while the sides stay quads. Side j runs from the next lower
    // point over the next upper and own upper to the own lower one, and side 3 wraps round to
    // point 0.
    const Faces expected = {{3, 1, 0}, {3, 2, 1},                                         // begin cap
                            {1, 5, 4, 0}, {2, 6, 5, 1}, {3, 7, 6, 2}, {0, 4, 7, 3},       // sides
                            {5, 6, 7}, {4, 5, 7}};                                        // end cap
    EXPECT_EQ(facesOfList(facesOf(e)->coordIndex), expected);
    const SoMFVec2f &t = texOf(e)->point;
    ASSERT_EQ(t.getNum(), 8);
    for (int i = 0; i < 8; i++) {
        // Across the section, z from -1 to 1 maps to 0 to 1; along the spine the height is already
        // 0 to 1. There is one texture coordinate for each point, shared by caps and sides.
        EXPECT_FLOAT_EQ(t[i][0], (p[i][2] + 1) / 2);
        EXPECT_FLOAT_EQ(t[i][1], p[i][1]);
    }
    // The written node holds its fields, not the generated nodes.
    const std::string text = qbtest::write(e);
    EXPECT_EQ(text.find("Coordinate"), std::string::npos) << text;
    EXPECT_NE(text.find("spine"), std::string::npos) << text;
    // Writing must leave the generated children in place, not strip them from the node to keep
    // them out of the file.
    EXPECT_EQ(e->getNumChildren(), 4);
    e->unref();
}

TEST(Extrusion, ClosedCrossSectionIsHeldOpenAndWrittenClosed)
{
    MwExtrusion *e = readExtrusion("crossSection [ 1 1, 1 -1, -1 -1, -1 1, 1 1 ] spine [ 0 0 0, 0 1 0, 0 2 0 ]");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->crossSection.getNum(), 4);
    const Faces faces = facesOfList(facesOf(e)->coordIndex);
    // Two triangles for each cap, and between them four sides for each of the two spine segments.
    // The sides therefore take positions 2 to 9.
    ASSERT_EQ(faces.size(), 2u + 8u + 2u);
    for (int f = 2; f < 10; f++)
        EXPECT_EQ(faces[f].size(), 4u);
    // Written with five points ending in the first; read back as four.
    const std::string text = qbtest::write(e);
    EXPECT_EQ(writtenCrossSection(text), "1 1 1 -1 -1 -1 -1 1 1 1") << text;
    SoNode *again = qbtest::parseOne(text);
    ASSERT_NE(again, nullptr);
    e->unref();
    EXPECT_EQ(static_cast<MwExtrusion *>(again)->crossSection.getNum(), 4);
    again->unref();
}

TEST(Extrusion, OpenCrossSectionStillClosesTheRing)
{
    MwExtrusion *e = readExtrusion("crossSection [ 1 1, 1 -1, -1 -1, -1 1 ] beginCap FALSE endCap FALSE");
    ASSERT_NE(e, nullptr);
    const Faces faces = facesOfList(facesOf(e)->coordIndex);
    ASSERT_EQ(faces.size(), 4u);
    // The face from the last point back to the first.
    EXPECT_EQ(faces[3], (std::vector<int>{0, 4, 7, 3}));
    // Written as the world gave it while unedited; once edited it is
    // written as it is drawn, closed.
    EXPECT_EQ(writtenCrossSection(qbtest::write(e)), "1 1 1 -1 -1 -1 -1 1");
    // The copy has to inherit more than the field values: it must also know that its section was
    // given open and has not been edited, or it would be written closed.
    SoNode *copy = MwRuntime::copyNode(e);
    copy->ref();
    EXPECT_EQ(writtenCrossSection(qbtest::write(copy)), "1 1 1 -1 -1 -1 -1 1");
    copy->unref();
    // Moving one point counts as an edit, so the first point is now repeated at the end of the
    // written list. The field itself stays at four points.
    e->crossSection.set1Value(3, SbVec2f(-2, 1));
    const std::string text = qbtest::write(e);
    EXPECT_EQ(writtenCrossSection(text), "1 1 1 -1 -1 -1 -2 1 1 1") << text;
    EXPECT_EQ(e->crossSection.getNum(), 4);
    e->unref();
}

TEST(Extrusion, ShortScaleAndOrientationRepeatTheirLastValue)
{
    MwExtrusion *e = readExtrusion("scale 2 2 orientation 0 1 0 1.5708 spine [ 0 0 0, 0 1 0, 0 2 0 ]");
    ASSERT_NE(e, nullptr);
    const SoMFVec3f &p = coordsOf(e)->point;
    ASSERT_EQ(p.getNum(), 12);
    // Corner (1, 1) scaled to (2, 2) and turned about y, on every ring.
    SbVec3f corner;
    // A quarter turn about y takes (2, 0, 2) to about (2, 0, -2). Each ring starts with this
    // corner, raised by the ring's own spine height of 0, 1 or 2.
    SbRotation(SbVec3f(0, 1, 0), 1.5708f).multVec(SbVec3f(2, 0, 2), corner);
    for (int ring = 0; ring < 3; ring++)
        EXPECT_TRUE(near(p[ring * 4], corner + SbVec3f(0, float(ring), 0))) << ring;
    // The fields keep the one value they were given, and so does the file.
    EXPECT_EQ(e->scale.getNum(), 1);
    EXPECT_EQ(e->orientation.getNum(), 1);
    SoNode *again = qbtest::parseOne(qbtest::write(e));
    ASSERT_NE(again, nullptr);
    // This refers to a field inside the node that was read back, so it must be used before that
    // node is released.
    const SoMFVec2f &written = static_cast<MwExtrusion *>(again)->scale;
    ASSERT_EQ(written.getNum(), 1);
    EXPECT_EQ(written[0], SbVec2f(2, 2));
    EXPECT_EQ(static_cast<MwExtrusion *>(again)->orientation.getNum(), 1);
    again->unref();
    e->unref();
}

TEST(Extrusion, ClosedSpineSharesItsEnds)
{
    // A closed square loop in the x-y plane, twisted at its first point.
    MwExtrusion *e = readExtrusion("spine [ 0 0 0, 2 0 0, 2 2 0, 0 2 0, 0 0 0 ] "
                                   "orientation [ 0 1 0 0.5, 0 1 0 0, 0 1 0 0, 0 1 0 0, 0 1 0 1.2 ]");
    ASSERT_NE(e, nullptr);
    const SoMFVec3f &p = coordsOf(e)->point;
    ASSERT_EQ(p.getNum(), 20);
    for (int j = 0; j < 4; j++)
        EXPECT_TRUE(near(p[16 + j], p[j])) << j;   // orientation[0] and the same direction
    // The direction at both ends is spine[1] - spine[3] = (2, -2, 0): the
    // first ring lies across it (turned by orientation[0] about y).
    SbVec3f d(2, -2, 0);
    d.normalize();
    SbRotation(SbVec3f(0, 1, 0), 0.5f).multVec(d, d);
    // The two diagonals span the plane of the ring, so both being at right angles to the direction
    // shows that the whole ring lies across it.
    EXPECT_NEAR((p[0] - p[2]).dot(d), 0.0f, 1e-5f);
    EXPECT_NEAR((p[1] - p[3]).dot(d), 0.0f, 1e-5f);
    e->unref();
}

TEST(Extrusion, CcwFalseReversesSidesAndLeavesCaps)
{
    MwExtrusion *e = readExtrusion("ccw FALSE");
    ASSERT_NE(e, nullptr);
    const Faces expected = {{3, 1, 0}, {3, 2, 1},                                         // begin cap
                            {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0},       // sides
                            {5, 6, 7}, {4, 5, 7}};                                        // end cap
    EXPECT_EQ(facesOfList(facesOf(e)->coordIndex), expected);
    // With the sides reversed and the caps not, no single ordering describes all faces. Under an
    // unknown ordering Inventor does not cull back faces, so none of them vanish.
    EXPECT_EQ(hintsOf(e)->vertexOrdering.getValue(), SoShapeHints::UNKNOWN_ORDERING);
    EXPECT_EQ(hintsOf(e)->shapeType.getValue(), SoShapeHints::SOLID);

    // Switching back through the field rebuilds.
    e->ccw = TRUE;
    qbtest::drainSensors();
    EXPECT_EQ(facesOfList(facesOf(e)->coordIndex)[2], (std::vector<int>{1, 5, 4, 0}));
    EXPECT_EQ(hintsOf(e)->vertexOrdering.getValue(), SoShapeHints::COUNTERCLOCKWISE);
    e->unref();
}

TEST(Extrusion, SetSpineReplacesOnlyDifferentSpines)
{
    MwExtrusion *e = readExtrusion("spine [ 0 0 0, 0 1 0 ]");
    ASSERT_NE(e, nullptr);
    int changes = 0;
    SoFieldSensor watch([](void *data, SoSensor *) { ++*static_cast<int *>(data); }, &changes);
    // Priority 0 makes the sensor fire at once on a change instead of waiting in the queue, so
    // each notification is counted separately.
    watch.setPriority(0);
    watch.attach(&e->spine);

    const SbVec3f same[2] = {SbVec3f(0, 0, 0), SbVec3f(0, 1, 0)};
    // These values equal the current spine, and the event must not touch the field: the counter
    // stays at zero even after draining.
    e->set_spine.setValues(0, 2, same);
    qbtest::drainSensors();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(coordsOf(e)->point.getNum(), 8);

    const SbVec3f longer[3] = {SbVec3f(0, 0, 0), SbVec3f(0, 1, 0), SbVec3f(0, 3, 0)};
    e->set_spine.setValues(0, 3, longer);
    e->set_scale.setValue(SbVec2f(0.5f, 0.5f));   // a second event at the same time
    qbtest::drainSensors();
    // The second pass runs whatever the callbacks of the first have scheduled. Afterwards both
    // events must show: ring 2 starts at 1 1 scaled by 0.5 and raised to 3, with the single scale
    // serving all three rings.
    qbtest::drainSensors();
    EXPECT_GT(changes, 0);
    ASSERT_EQ(e->spine.getNum(), 3);
    ASSERT_EQ(coordsOf(e)->point.getNum(), 12);
    EXPECT_TRUE(near(coordsOf(e)->point[8], SbVec3f(0.5f, 3, 0.5f)));
    EXPECT_EQ(facesOfList(facesOf(e)->coordIndex).size(), 2u + 8u + 2u);
    // The sensor is detached while the field it watches still exists, before the node is released.
    watch.detach();
    e->unref();
}

TEST(Extrusion, SpineDownwardsTurnsTheCrossSectionOver)
{
    MwExtrusion *up = readExtrusion("spine [ 0 0 0, 0 1 0 ]");
    MwExtrusion *down = readExtrusion("spine [ 0 0 0, 0 -1 0 ]");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    const SoMFVec3f &u = coordsOf(up)->point, &d = coordsOf(down)->point;
    for (int j = 0; j < 4; j++) {
        // Rings follow the order of the spine, not their height, so the first ring is the upper
        // one here.
        EXPECT_NEAR(d[j][1], 0.0f, 1e-5f);
        EXPECT_NEAR(d[4 + j][1], -1.0f, 1e-5f);
    }
    // The section is laid out relative to the spine's direction. Reversing the spine mirrors the
    // ring, and its signed area goes from -4 to 4.
    EXPECT_NEAR(ringArea(d, 0, 4), -ringArea(u, 0, 4), 1e-4f);
    up->unref();
    down->unref();
}

TEST(Extrusion, HostileInputsBuildOnlyFiniteFacesOverExistingPoints)
{
    // Fields not named in a body keep their defaults. The cases cover too few points, empty lists,
    // repeated spine points that give no direction, sections without area, zero scale and a
    // rotation about a zero axis.
    const char *cases[] = {
        "spine [ 0 0 0 ]",
        "scale [ ]",
        "orientation [ ]",
        "scale [ ] orientation [ ] spine [ 0 0 0, 0 1 0, 0 2 0 ]",
        "spine [ 0 0 0, 0 0 0, 0 1 0 ]",
        "spine [ 0 0 0, 0 0 0 ]",
        "spine [ 0 1 0, 0 1 0, 0 1 0, 0 1 0 ]",
        "spine [ ]",
        "crossSection [ ]",
        "crossSection [ 1 1 ]",
        "crossSection [ 1 1, 2 2 ]",
        "crossSection [ 1 1, 1 1, 1 1 ]",
        "scale 0.4 0.4",
        "scale 0 0",
        "crossSection [ 0 0, 0.0001 0, 0.0001 0.0001, 0 0.0001 ]",
        "crossSection [ 0 0, 1 0, 0 1, 1 1 ]",   // self-crossing: cannot be cut
        "orientation 0 0 0 1",
    };
    for (const char *body : cases) {
        MwExtrusion *e = readExtrusion(body);
        ASSERT_NE(e, nullptr) << body;
        traverse(e);
        const SoMFVec3f &p = coordsOf(e)->point;
        // Normalising a vector of zero length is the typical source of NaN here, and a single such
        // value would spoil the bounding box.
        for (int i = 0; i < p.getNum(); i++)
            for (int a = 0; a < 3; a++)
                ASSERT_TRUE(std::isfinite(p[i][a])) << body << " point " << i;
        const SoMFVec2f &t = texOf(e)->point;
        EXPECT_TRUE(t.getNum() == p.getNum() || t.getNum() == 0) << body;
        for (int i = 0; i < t.getNum(); i++)
            ASSERT_TRUE(std::isfinite(t[i][0]) && std::isfinite(t[i][1])) << body << " tex " << i;
        const SoMFInt32 &ci = facesOf(e)->coordIndex;
        // Only the upper bound is tested, since negative entries are the separators between faces.
        for (int i = 0; i < ci.getNum(); i++)
            ASSERT_LT(ci[i], p.getNum()) << body << " index " << i;
        for (const auto &f : facesOfList(ci))
            EXPECT_GE(f.size(), 2u) << body;
        e->unref();
    }

    // An emptied spine takes the drawing away.
    MwExtrusion *e = readExtrusion("");
    ASSERT_NE(e, nullptr);
    // Points and indices have to go together: indices left behind would refer to points that no
    // longer exist.
    e->spine.setNum(0);
    qbtest::drainSensors();
    EXPECT_EQ(coordsOf(e)->point.getNum(), 0);
    EXPECT_EQ(facesOf(e)->coordIndex.getNum(), 0);
    e->unref();
}

TEST(Extrusion, TextureCoordinatesOfSmallCrossSections)
{
    // Extents below one along z: the exact box is used instead.
    MwExtrusion *e = readExtrusion("scale 0.4 0.4");
    ASSERT_NE(e, nullptr);
    const SoMFVec2f &t = texOf(e)->point;
    const SoMFVec3f &p = coordsOf(e)->point;
    ASSERT_EQ(t.getNum(), 8);
    for (int i = 0; i < 8; i++) {
        // The scaled section spans -0.4 to 0.4 in z, so dividing by the real extent of 0.8 still
        // fills the range from 0 to 1.
        EXPECT_NEAR(t[i][0], (p[i][2] + 0.4f) / 0.8f, 1e-5f);
        EXPECT_NEAR(t[i][1], p[i][1], 1e-5f);
    }
    e->unref();
}

TEST(Extrusion, StandsInAShapeAndReleasesItsSensors)
{
    SoNode *n = qbtest::parseOne("Shape { geometry Extrusion { } }");
    ASSERT_NE(n, nullptr);
    SoNode *geo = static_cast<MwShape *>(n)->geometry.getValue();
    ASSERT_NE(geo, nullptr);
    EXPECT_EQ(geo->getTypeId(), MwExtrusion::getClassTypeId());
    MwExtrusion *e = static_cast<MwExtrusion *>(geo);
    // This reference is the test's own, beside the one the shape holds, and is given back before
    // the shape is released.
    e->ref();
    MwRuntime::clearNodeReferences(e);
    // The same edit empties the points in the test of degenerate inputs. Here the references were
    // cleared first, so the eight points must stay as they were.
    e->spine.setNum(0);
    qbtest::drainSensors();
    EXPECT_EQ(coordsOf(e)->point.getNum(), 8);   // no sensor rebuilt it
    e->unref();
    n->unref();
}
