/*
 * Cuts polygons in the y = 0 plane into triangles by clipping ears, working on x and z only.
 * triangulatePolygons copies the index field into one list, in which a negative entry ends each
 * polygon, and walks it from the front. A polygon with more than three corners loses one ear per
 * successful pass, and the ear goes to the end of the list as a polygon of its own. The walk steps
 * over these triangles when it reaches them, so the finished list is the result. The smaller
 * public functions offer the winding, inside and crossing tests with index checks added.
 */
#include "nodes/MwTriangulator.h"

#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFVec3f.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegenerate = 0.0000001;
constexpr double kInside = 0.0000001;
constexpr double kCrossLow = 0.00001;
constexpr double kCrossHigh = 0.99999;

using IndexList = std::vector<int32_t>;

struct Points {
    const SbVec3f *p;
    int num;

    bool valid(int i) const { return i >= 0 && i < num; }
    double x(int i) const { return p[i][0]; }
    double z(int i) const { return p[i][2]; }

    // t(P, Q, R): positive when P, Q, R turn the cutter's way.
    double turn(int a, int b, int c) const
    {
        // Twice the signed area of the triangle in x and z: (0, 0), (1, 0), (1, 1) gives 1 * 1 - 0
        // * 1 = 1, and the reverse order gives -1.
        return (x(b) - x(a)) * (z(c) - z(a)) - (z(b) - z(a)) * (x(c) - x(a));
    }
};

Points pointsOf(const SoMFVec3f &points) { return {points.getValues(0), points.getNum()}; }

bool positiveWinding(const Points &pts, const int32_t *entry, int count)
{
    // Adds up the interior angles as they would be if the winding were positive. They come to
    // (count - 2) * pi when it is and (count + 2) * pi when it is not, so count * pi separates the
    // two: a square gives 2 pi one way and 6 pi the other, against 4 pi.
    double sum = 0.0;
    for (int j = 0; j < count; ++j) {
        int p = entry[(j + count - 1) % count];
        int q = entry[j];
        int r = entry[(j + 1) % count];
        double ux = pts.x(r) - pts.x(q), uz = pts.z(r) - pts.z(q);
        double vx = pts.x(p) - pts.x(q), vz = pts.z(p) - pts.z(q);
        double lu = std::sqrt(ux * ux + uz * uz), lv = std::sqrt(vx * vx + vz * vz);
        double angle = 0.0;
        if (lu > 0.0 && lv > 0.0)
            angle = std::acos(std::clamp((ux * vx + uz * vz) / (lu * lv), -1.0, 1.0));
        sum += pts.turn(p, q, r) > 0.0 ? angle : kTwoPi - angle;
    }
    return count * kPi >= sum;
}

bool pointInTriangle(const Points &pts, int x, int a, int b, int d)
{
    return pts.turn(a, b, x) > kInside && pts.turn(b, d, x) > kInside && pts.turn(d, a, x) > kInside;
}

// True when point x lies inside the triangle or on its border without being
// one of its corners: such a point makes the triangle no ear, for a polygon
// edge from it may run through the triangle without crossing its sides.
bool pointOnOrInTriangle(const Points &pts, int x, int a, int b, int d)
{
    auto same = [&](int i) { return pts.x(i) == pts.x(x) && pts.z(i) == pts.z(x); };
    if (same(a) || same(b) || same(d))
        return false;
    return pts.turn(a, b, x) >= -kInside && pts.turn(b, d, x) >= -kInside && pts.turn(d, a, x) >= -kInside;
}

bool crossing(const Points &pts, int a, int b, int e, int f)
{
    double d1x = pts.x(b) - pts.x(a), d1z = pts.z(b) - pts.z(a);
    double d2x = pts.x(f) - pts.x(e), d2z = pts.z(f) - pts.z(e);
    double ex = pts.x(e) - pts.x(a), ez = pts.z(e) - pts.z(a);
    double den = d1z * d2x - d2z * d1x;
    if (den == 0.0)
        return false;
    // r and w are the places of the meeting point along a-b and e-f, from 0 to 1. For (0, 0)-(2,
    // 2) and (0, 2)-(2, 0) den is 8 and both are 4 / 8 = 0.5. The ends are left out, so edges that
    // share a corner do not count as crossing.
    double r = (ez * d2x - ex * d2z) / den;
    double w = (ez * d1x - ex * d1z) / den;
    return r >= kCrossLow && r <= kCrossHigh && w >= kCrossLow && w <= kCrossHigh;
}

// True when the segment between points a and b crosses an edge of the polygon.
bool crossesAnyEdge(const Points &pts, const int32_t *entry, int count, int a, int b)
{
    for (int k = 0; k < count; ++k)
        if (crossing(pts, a, b, entry[k], entry[(k + 1) % count]))
            return true;
    return false;
}

bool degenerateCorner(const Points &pts, int pred, int q, int succ)
{
    SbVec3f e = pts.p[q];
    // A zero cross product means collinear or coincident points. With two corners left both
    // neighbours are the same point, so such a polygon loses all its corners.
    SbVec3f c = (pts.p[pred] - e).cross(pts.p[succ] - e);
    for (int i = 0; i < 3; ++i)
        if (!(c[i] > -kDegenerate && c[i] < kDegenerate))
            return false;
    return true;
}

// Finds the ear (b, d) with the apex at entry 0; false when there is none.
bool findEar(const Points &pts, const int32_t *entry, int count, int &b, int &d)
{
    const int a = entry[0];
    // (1, 2), (2, 3), ..., (count - 2, count - 1), and last (1, count - 1).
    for (int i = 1; i < count; ++i) {
        b = i < count - 1 ? i : 1;
        d = i < count - 1 ? i + 1 : count - 1;
        // A flat triangle cuts nothing off, and its diagonal may run outside.
        if (pts.turn(a, entry[b], entry[d]) <= kDegenerate)
            continue;
        bool clear = true;
        for (int k = 1; k < count && clear; ++k)
            if (k != b && k != d && pointOnOrInTriangle(pts, entry[k], a, entry[b], entry[d]))
                clear = false;
        // A side of the triangle that is already a polygon edge needs no test: a-b when b is 1,
        // b-d when they are adjacent, d-a when d is the last entry.
        if (clear && b != 1 && crossesAnyEdge(pts, entry, count, a, entry[b]))
            clear = false;
        if (clear && d != b + 1 && crossesAnyEdge(pts, entry, count, entry[b], entry[d]))
            clear = false;
        if (clear && d != count - 1 && crossesAnyEdge(pts, entry, count, entry[d], a))
            clear = false;
        if (clear)
            return true;
    }
    return false;
}

void store(const IndexList &list, SoMFInt32 &triangles)
{
    // setValues does not shorten a field, so setNum first drops entries left from earlier
    // contents.
    triangles.setNum(int(list.size()));
    if (!list.empty())
        triangles.setValues(0, int(list.size()), list.data());
}

}   // namespace

int hasPositiveWinding(const SoMFVec3f &points, const SoMFInt32 &list, int first, int count)
{
    Points pts = pointsOf(points);
    if (first < 0 || count < 1 || count > list.getNum() - first)
        return 0;
    const int32_t *entry = list.getValues(first);
    for (int j = 0; j < count; ++j)
        if (!pts.valid(entry[j]))
            return 0;
    return positiveWinding(pts, entry, count) ? 1 : 0;
}

int isPointInTriangle(const SoMFVec3f &points, int p, int a, int b, int c)
{
    Points pts = pointsOf(points);
    if (!pts.valid(p) || !pts.valid(a) || !pts.valid(b) || !pts.valid(c))
        return 0;
    return pointInTriangle(pts, p, a, b, c) ? 1 : 0;
}

int segmentsCross(const SoMFVec3f &points, int a, int b, int c, int d)
{
    Points pts = pointsOf(points);
    if (!pts.valid(a) || !pts.valid(b) || !pts.valid(c) || !pts.valid(d))
        return 1;
    // The result is 0 for a crossing and 1 for none; an index out of range also gives 1.
    return crossing(pts, a, b, c, d) ? 0 : 1;
}

int triangulatePolygons(const SoMFVec3f &points, const SoMFInt32 &polygons, SoMFInt32 &triangles)
{
    Points pts = pointsOf(points);
    for (int i = 0; i < pts.num; ++i) {
        if (pts.p[i][1] != 0.0f) {
            std::fputs("Error in triangulation: not all points \n", stderr);
            std::fputs("  lie in the y = 0 plane\n", stderr);
            return 0;
        }
    }
    IndexList list(polygons.getValues(0), polygons.getValues(0) + polygons.getNum());
    for (int32_t index : list) {
        if (index >= pts.num) {
            std::fputs("Error in triangulation: point index out of range\n", stderr);
            return 0;
        }
    }

    if (!list.empty() && list.back() >= 0)
        list.push_back(-1);   // the last polygon may come without its terminator

    std::size_t pos = 0;
    int rotations = 0;
    while (pos < list.size()) {
        int count = 0;
        while (pos + count < list.size() && list[pos + count] >= 0)
            ++count;

        // Drop corners whose neighbours are collinear with them or coincide.
        for (int j = 0; j < count;) {
            int pred = list[pos + (j + count - 1) % count];
            int succ = list[pos + (j + 1) % count];
            if (degenerateCorner(pts, pred, list[pos + j], succ)) {
                list.erase(list.begin() + pos + j);
                --count;
            } else {
                ++j;
            }
        }

        if (count == 0) {
            if (pos < list.size())
                list.erase(list.begin() + pos);   // the empty polygon's terminator
            rotations = 0;
            continue;
        }
        if (count <= 3) {
            pos += count + 1;
            rotations = 0;
            continue;
        }

        int32_t *entry = list.data() + pos;
        // findEar accepts only positive turns, so a polygon wound the other way is reversed first.
        if (!positiveWinding(pts, entry, count))
            std::reverse(entry, entry + count);

        int b = 0, d = 0;
        if (findEar(pts, entry, count, b, d)) {
            rotations = 0;
            // Copied out before the insert, which may move the list's storage and leave entry
            // dangling.
            const int32_t a = entry[0], pb = entry[b], pd = entry[d];
            list.insert(list.end(), {a, pb, pd, -1});
            auto first = list.begin() + pos;
            // The tip cut off is the apex, the second corner or the last one; otherwise the cut
            // runs through the middle. With six corners and b = 2, d = 3 that last case leaves 0,
            // 1, 2 in place and appends 3, 4, 5, 0 as a new polygon.
            if (b == 1 && d == count - 1) {
                list.erase(first);
            } else if (b == 1 && d == 2) {
                list.erase(first + 1);
            } else if (d == count - 1 && b == count - 2) {
                list.erase(first + count - 1);
            } else {
                IndexList rest(first + d, first + count);
                list.erase(first + d, first + count);
                list.insert(list.end(), rest.begin(), rest.end());
                list.push_back(a);
                list.push_back(-1);
            }
            continue;
        }

        // Each rotation makes the next corner the apex for findEar. After count rotations without
        // an ear every corner has had its turn, and the list is stored as far as it was cut.
        ++rotations;
        std::rotate(entry, entry + 1, entry + count);
        if (rotations < count)
            continue;
        std::fputs("Error: could not triangulate this polygon\n", stdout);
        std::fputs("It may look funny!\n", stdout);
        store(list, triangles);
        return 0;
    }
    store(list, triangles);
    return 1;
}
