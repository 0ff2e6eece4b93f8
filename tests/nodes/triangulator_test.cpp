/*
 * Checks how polygons lying in the plane y = 0 are cut into triangles, along with three geometric
 * helpers. The fixture turns x,z pairs and index lists into Inventor fields, calls
 * triangulatePolygons() and copies the resulting list into a plain vector. Polygons and triangles
 * are both runs of point indices ended by -1; a result of 1 means accepted and 0 refused. Small
 * inputs are compared index by index, while larger shapes go through expectTiling(), which judges
 * by area, winding and position and so does not depend on which diagonals were cut.
 */
#include "nodes/MwTriangulator.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace {

using XZ = std::vector<std::pair<double, double>>;
using Indices = std::vector<int32_t>;

class Triangulator : public ::testing::Test {
protected:
    // Inventor has to be initialised before its classes are used; googletest calls this once,
    // ahead of the suite's first test.
    static void SetUpTestSuite() { SoDB::init(); }

    static void setPoints(SoMFVec3f &field, const XZ &xz, float y = 0.0f)
    {
        // set1Value() lengthens a field but does not shorten it, so without setNum() the points of
        // a longer earlier polygon would stay behind.
        field.setNum(int(xz.size()));
        for (std::size_t i = 0; i < xz.size(); ++i)
            field.set1Value(int(i), float(xz[i].first), y, float(xz[i].second));
    }

    static Indices values(const SoMFInt32 &field)
    {
        return Indices(field.getValues(0), field.getValues(0) + field.getNum());
    }

    // Runs the triangulator; returns its result and leaves the list in out.
    int run(const XZ &xz, const Indices &polygons, Indices &out)
    {
        setPoints(points, xz);
        SoMFInt32 in;
        in.setValues(0, int(polygons.size()), polygons.data());
        // triangles still holds the list of the previous call, so a case that expects {} also
        // shows that an accepted call replaces the old list.
        int result = triangulatePolygons(points, in, triangles);
        out = values(triangles);
        return result;
    }

    SoMFVec3f points;
    SoMFInt32 triangles;
};

// In this order turn(0, 1, 2) is 0 * -2 - (-2 * -2) = -4, against the cutter's positive winding,
// so the expected faces run the other way round.
const XZ kSquare = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};

// Twice the signed area of a, b, c: positive in the cutter's winding, zero when the corners are
// collinear. For 3, 1, 0 of kSquare it is 2 * 0 - (-2 * 2) = 4.
double turn(const XZ &p, int a, int b, int c)
{
    return (p[b].first - p[a].first) * (p[c].second - p[a].second) -
           (p[b].second - p[a].second) * (p[c].first - p[a].first);
}

// Flips in for each edge that crosses the ray from the point towards +x; an odd number of
// crossings means inside. The test on a.second and b.second also skips level edges, so the
// division never has a zero divisor.
bool insidePolygon(const XZ &p, const Indices &poly, double x, double z)
{
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto &a = p[poly[i]], &b = p[poly[j]];
        if ((a.second > z) != (b.second > z) &&
            x < (b.first - a.first) * (z - a.second) / (b.second - a.second) + a.first)
            in = !in;
    }
    return in;
}

// The triangles must tile the polygon: faces of its own corners, all in the
// cutter's winding, each inside the polygon, their areas adding up. A corner
// that a cut leaves between two collinear neighbours is dropped, so a polygon
// with three collinear corners may need fewer than n - 2 faces.
void expectTiling(const XZ &p, const Indices &poly, const Indices &out, bool allCorners)
{
    ASSERT_EQ(out.size() % 4, 0u);
    // A polygon of 6 corners such as the L gives at most 4 faces, or 16 entries, as each face
    // takes three indices and a -1.
    if (allCorners)
        ASSERT_EQ(out.size(), (poly.size() - 2) * 4);
    else
        ASSERT_LE(out.size(), (poly.size() - 2) * 4);
    std::set<int32_t> corners(poly.begin(), poly.end());
    double area = 0.0, polygonArea = 0.0;
    // A fan from poly[0], whose signed parts cancel outside a concave outline. The sum is negative
    // when the corners run against the cutter's winding, hence the fabs() below.
    for (std::size_t i = 0; i < poly.size(); ++i)
        polygonArea += turn(p, poly[0], poly[i], poly[(i + 1) % poly.size()]) / 2;
    for (std::size_t t = 0; t < out.size(); t += 4) {
        const int a = out[t], b = out[t + 1], c = out[t + 2];
        ASSERT_EQ(out[t + 3], -1);
        // A foreign index ends the check here, before it is used to read p.
        ASSERT_TRUE(corners.count(a) && corners.count(b) && corners.count(c));
        double twice = turn(p, a, b, c);
        EXPECT_GT(twice, 0.0) << "triangle " << a << " " << b << " " << c;
        area += twice / 2;
        // A face laid across a notch gives itself away by its centroid: corners 0, 2, 3 of the
        // arrow have theirs near (0.33, 1.53), outside the outline.
        double cx = (p[a].first + p[b].first + p[c].first) / 3;
        double cz = (p[a].second + p[b].second + p[c].second) / 3;
        EXPECT_TRUE(insidePolygon(p, poly, cx, cz)) << "triangle " << a << " " << b << " " << c;
    }
    EXPECT_NEAR(area, std::fabs(polygonArea), 1e-9 * std::fabs(polygonArea) + 1e-12);
}

TEST_F(Triangulator, SquareIsReversedAndCutFromItsApex)
{
    Indices out;
    EXPECT_EQ(run(kSquare, {0, 1, 2, 3, -1}, out), 1);
    EXPECT_EQ(out, Indices({3, 1, 0, -1, 3, 2, 1, -1}));
}

TEST_F(Triangulator, SimplePolygonsInEveryOrderAreTiled)
{
    XZ star;
    // Steps of pi / 7, alternately on radius 1 and 0.4, give seven tips with a concave corner
    // between neighbours.
    for (int i = 0; i < 14; ++i) {
        double r = i % 2 ? 0.4 : 1.0, a = i * M_PI / 7;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    XZ pentagon;
    for (int i = 0; i < 5; ++i)
        pentagon.push_back({std::cos(i * 2 * M_PI / 5), std::sin(i * 2 * M_PI / 5)});
    struct Case {
        const char *name;
        XZ xz;
        // In the L the corners (2, 0), (1, 1) and (0, 2) share a line, so a cut may drop one of
        // them and leave fewer faces.
        bool allCorners;   // no three corners on one line
    } cases[] = {
        {"pentagon", pentagon, true},
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, false},
        {"comb", {{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, false},
        {"U", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, false},
        {"star", star, true},
        {"thin sliver", {{0, 0}, {10, 0}, {10, 0.001}, {5, 0.0003}, {0, 0.001}}, true},
        {"arrow", {{0, 0}, {4, 1.5}, {0, 3}, {1, 1.6}}, true},
    };
    for (const Case &c : cases) {
        const int n = int(c.xz.size());
        for (int reversed = 0; reversed < 2; ++reversed) {
            for (int start = 0; start < n; ++start) {
                SCOPED_TRACE(::testing::Message() << c.name << " start " << start << (reversed ? " reversed" : ""));
                // Adding n keeps the reversed index from going negative: n = 5 and start = 1 give
                // 1, 0, 4, 3, 2.
                Indices poly;
                for (int k = 0; k < n; ++k)
                    poly.push_back(reversed ? (start - k + n) % n : (start + k) % n);
                // poly stays without the -1, as expectTiling() counts its entries as corners.
                Indices in = poly, out;
                in.push_back(-1);
                EXPECT_EQ(run(c.xz, in, out), 1);
                expectTiling(c.xz, poly, out, c.allCorners);
            }
        }
    }
}

// The order of the list is pinned too: with two squares, the first face of each comes before the
// second face of either. A polygon of three corners keeps the winding it was given, whichever that
// is.
TEST_F(Triangulator, ExactResults)
{
    XZ twoSquares = kSquare;
    for (auto p : kSquare)
        twoSquares.push_back({p.first + 5, p.second});
    XZ withMidpoint = kSquare;
    withMidpoint.push_back({0, 1});   // on the edge from 3 back to 0
    // Sides of 0.0001 give an area of 1e-8, for which no face is expected although the call still
    // returns 1.
    const XZ tiny = {{0, 0}, {0.0001, 0}, {0.0001, 0.0001}, {0, 0.0001}};
    struct Case {
        const char *name;
        XZ xz;
        Indices in, out;
    } cases[] = {
        {"two polygons", twoSquares, {0, 1, 2, 3, -1, 4, 5, 6, 7, -1},
         {3, 1, 0, -1, 7, 5, 4, -1, 3, 2, 1, -1, 7, 6, 5, -1}},
        {"collinear corner dropped", withMidpoint, {0, 1, 2, 3, 4, -1}, {3, 1, 0, -1, 3, 2, 1, -1}},
        {"repeated corner dropped", kSquare, {0, 1, 1, 2, 3, -1}, {3, 1, 0, -1, 3, 2, 1, -1}},
        {"triangle one way", kSquare, {0, 1, 2, -1}, {0, 1, 2, -1}},
        {"triangle other way", kSquare, {2, 1, 0, -1}, {2, 1, 0, -1}},
        {"tiny square vanishes", tiny, {0, 1, 2, 3, -1}, {}},
        {"empty", kSquare, {}, {}},
        {"only terminators", kSquare, {-1, -1}, {}},
        {"one and two corners vanish", kSquare, {0, -1, 1, 2, -1, 0, 1, 2, -1}, {0, 1, 2, -1}},
        {"collinear corners only", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 1, 2, 3, -1}, {}},
        {"unterminated triangle", kSquare, {0, 1, 2}, {0, 1, 2, -1}},
        {"unterminated square", kSquare, {0, 1, 2, 3}, {3, 1, 0, -1, 3, 2, 1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Indices out;
        EXPECT_EQ(run(c.xz, c.in, out), 1);
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(Triangulator, RefusedInputLeavesTheResultAlone)
{
    // There is no -1 in this list, so it cannot be mistaken for a result.
    const Indices before = {9, 9, 9};
    struct Case {
        const char *name;
        float y;
        Indices in;
    } cases[] = {
        {"point off the plane", 0.5f, {0, 1, 2, 3, -1}},
        {"index beyond the points", 0.0f, {0, 1, 2, 4, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setPoints(points, kSquare, c.y);
        SoMFInt32 in;
        in.setValues(0, int(c.in.size()), c.in.data());
        triangles.setValues(0, 3, before.data());
        EXPECT_EQ(triangulatePolygons(points, in, triangles), 0);
        EXPECT_EQ(values(triangles), before);
    }
    setPoints(points, kSquare);
    // -0.0f equals 0.0f in a comparison but has other bits, so a bitwise test of y would refuse
    // this square.
    points.set1Value(2, -1.0f, -0.0f, -1.0f);   // negative zero lies in the plane
    SoMFInt32 in;
    const Indices square = {0, 1, 2, 3, -1};
    in.setValues(0, 5, square.data());
    EXPECT_EQ(triangulatePolygons(points, in, triangles), 1);
}

TEST_F(Triangulator, Helpers)
{
    setPoints(points, {{0, 0}, {0, 1}, {1, 0}, {0.2, 0.2}, {0.5, 0}, {2, 2}, {1, 1}, {0.5, 0.5}});
    // t(2, 1, 0) = 1: the triangle 2, 1, 0 runs the cutter's way, 0, 1, 2 not.
    EXPECT_EQ(isPointInTriangle(points, 3, 2, 1, 0), 1);
    EXPECT_EQ(isPointInTriangle(points, 3, 0, 1, 2), 0) << "wrong winding";
    EXPECT_EQ(isPointInTriangle(points, 4, 2, 1, 0), 0) << "on an edge";
    EXPECT_EQ(isPointInTriangle(points, 0, 2, 1, 0), 0) << "a corner";
    EXPECT_EQ(isPointInTriangle(points, 5, 2, 1, 0), 0) << "outside";

    // The result reads the other way round from the name: 0 when the segments pass through each
    // other, 1 when they merely touch, overlap, run parallel or name a point that does not exist.
    EXPECT_EQ(segmentsCross(points, 0, 6, 1, 2), 0) << "diagonals cross";
    EXPECT_EQ(segmentsCross(points, 0, 1, 0, 2), 1) << "shared end";
    EXPECT_EQ(segmentsCross(points, 0, 6, 7, 2), 1) << "touch at an end";
    EXPECT_EQ(segmentsCross(points, 0, 6, 3, 5), 1) << "collinear";
    EXPECT_EQ(segmentsCross(points, 0, 1, 2, 6), 1) << "parallel";
    EXPECT_EQ(segmentsCross(points, 0, 1, 2, 99), 1) << "no such point";

    SoMFInt32 list;
    const Indices ccw = {0, 2, 6, 1}, cw = {1, 6, 2, 0};
    list.setValues(0, 4, cw.data());
    list.setValues(4, 4, ccw.data());
    // The last two arguments are the start and the number of entries. Entries 0 to 3 run clockwise
    // and 4 to 7 counterclockwise; four entries from 6 would reach index 9 in a list of 8, which
    // gives 0.
    EXPECT_EQ(hasPositiveWinding(points, list, 0, 4), 0);
    EXPECT_EQ(hasPositiveWinding(points, list, 4, 4), 1);
    EXPECT_EQ(hasPositiveWinding(points, list, 6, 4), 0) << "beyond the list";
}

}   // namespace
