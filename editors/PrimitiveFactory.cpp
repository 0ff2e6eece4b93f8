/*
 * Builds small indexed face sets from fixed coordinates. A shape starts in startPrimitive, gains
 * its corners through AddPoint, which shares equal points, has each face closed by a -1, and
 * leaves through finish, which asks the node to rebuild. The sphere differs in the middle step: it
 * writes points and indices itself and works out each index from ring and position instead of
 * searching. The factory holds no state; everything lies in the face set passed from step to step.
 */
#include "editors/PrimitiveFactory.h"

#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"

#include <cmath>

namespace {

// The ring of 17 points at 0, 22, ... 352 degrees, with 3.14 for pi.
constexpr int kRing = 17;
// With inXY the ring stands in the plane z = 0 and y is ignored; otherwise it lies level at height
// y. Point 16 is at 352 degrees, so the edge back to point 0 spans 8 degrees where the others span
// 22. Equal arguments give equal coordinates, which lets AddPoint find a ring point again.
SbVec3f ringPoint(int k, float y, bool inXY)
{
    const double a = k * 22 * 0.017444444444444446;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    return inXY ? SbVec3f(c, s, 0) : SbVec3f(c, y, s);
}

MwIndexedFaceSet *startPrimitive(bool ccw)
{
    MwIndexedFaceSet *set = new MwIndexedFaceSet;
    set->coord.setValue(new MwCoordinate);
    set->convex = TRUE;
    set->colorPerVertex = FALSE;
    set->solid = FALSE;
    set->ccw = ccw;
    // Needs the coordinate node set above: it empties the point list, so that the first corner
    // gets index 0.
    PrimitiveFactory::ResetFaceSet(set);
    return set;
}

MwIndexedFaceSet *finish(MwIndexedFaceSet *set)
{
    // Comes after the last index is written, so that the rebuild is asked for with complete lists.
    set->forceRebuild();
    return set;
}

void face(MwIndexedFaceSet *set, std::initializer_list<SbVec3f> corners)
{
    for (const SbVec3f &p : corners)
        PrimitiveFactory::AddPoint(set, p);
    PrimitiveFactory::EndFace(set);
}

}  // namespace

void PrimitiveFactory::ResetFaceSet(MwIndexedFaceSet *set)
{
    // A missing coordinate node, or one of another type, is passed over; the indices and the
    // colour still go.
    if (SoNode *c = set->coord.getValue())
        if (c->isOfType(MwCoordinate::getClassTypeId()))
            static_cast<MwCoordinate *>(c)->point.setNum(0);
    set->coordIndex.setNum(0);
    set->color.setValue(nullptr);
}

void PrimitiveFactory::AddPoint(MwIndexedFaceSet *set, const SbVec3f &p)
{
    SoNode *c = set->coord.getValue();
    // Without an MwCoordinate the call adds neither point nor index, and the face stays short of
    // this corner.
    if (!c || !c->isOfType(MwCoordinate::getClassTypeId()))
        return;
    SoMFVec3f &points = static_cast<MwCoordinate *>(c)->point;
    int at = 0;
    // Good for the search only: set1Value below may move the values. The comparison is exact, so
    // points that differ by rounding stay separate.
    const SbVec3f *v = points.getValues(0);
    while (at < points.getNum() && !(v[at] == p))
        at++;
    if (at == points.getNum())
        points.set1Value(at, p);
    // The index is added for a reused point too, since each corner of a face needs its own entry.
    set->coordIndex.set1Value(set->coordIndex.getNum(), at);
}

void PrimitiveFactory::EndFace(MwIndexedFaceSet *set)
{
    set->coordIndex.set1Value(set->coordIndex.getNum(), -1);
}

MwIndexedFaceSet *PrimitiveFactory::MakeTriangle() const
{
    MwIndexedFaceSet *set = startPrimitive(true);
    face(set, {SbVec3f(-1, -1, 0), SbVec3f(1, -1, 0), SbVec3f(0, 1, 0)});
    return finish(set);
}

MwIndexedFaceSet *PrimitiveFactory::MakeCircle() const
{
    // One face of 17 corners, without a centre point.
    MwIndexedFaceSet *set = startPrimitive(true);
    for (int k = 0; k < kRing; k++)
        AddPoint(set, ringPoint(k, 0, true));
    EndFace(set);
    return finish(set);
}

MwIndexedFaceSet *PrimitiveFactory::MakeSquare() const
{
    MwIndexedFaceSet *set = startPrimitive(true);
    face(set, {SbVec3f(-1, 1, 0), SbVec3f(-1, -1, 0), SbVec3f(1, -1, 0), SbVec3f(1, 1, 0)});
    return finish(set);
}

MwIndexedFaceSet *PrimitiveFactory::MakeCone() const
{
    MwIndexedFaceSet *set = startPrimitive(true);
    for (int k = 0; k < kRing; k++)
        AddPoint(set, ringPoint(k, -1, false));
    EndFace(set);
    const SbVec3f apex(0, 1, 0);
    // The base took indices 0 to 16, and the first side adds the apex as 17. Side 0 is therefore
    // 0, 17, 1, -1, and side 16 wraps round to 16, 17, 0, -1.
    for (int k = 0; k < kRing; k++)
        face(set, {ringPoint(k, -1, false), apex, ringPoint((k + 1) % kRing, -1, false)});
    return finish(set);
}

MwIndexedFaceSet *PrimitiveFactory::MakeCylinder() const
{
    MwIndexedFaceSet *set = startPrimitive(false);
    for (int k = 0; k < kRing; k++)
        AddPoint(set, ringPoint(k, -1.5f, false));
    EndFace(set);
    for (int k = 0; k < kRing; k++)
        AddPoint(set, ringPoint(k, 1.5f, false));
    EndFace(set);
    // The bottom ring holds indices 0 to 16 and the top ring 17 to 33, so side 0 reads 0, 1, 18,
    // 17, -1. The sides run clockwise seen from outside, which is why the set starts with ccw
    // false.
    for (int k = 0; k < kRing; k++) {
        const int n = (k + 1) % kRing;
        face(set, {ringPoint(k, -1.5f, false), ringPoint(n, -1.5f, false), ringPoint(n, 1.5f, false),
                   ringPoint(k, 1.5f, false)});
    }
    return finish(set);
}

MwIndexedFaceSet *PrimitiveFactory::MakeBox() const
{
    MwIndexedFaceSet *set = startPrimitive(false);
    const SbVec3f p[8] = {SbVec3f(1, 1, 1),   SbVec3f(1, -1, 1),   SbVec3f(-1, -1, 1), SbVec3f(-1, 1, 1),
                          SbVec3f(1, 1, -1),  SbVec3f(1, -1, -1),  SbVec3f(-1, 1, -1), SbVec3f(-1, -1, -1)};
    // Each row lists its corners clockwise seen from outside, to match ccw false above; a new row
    // must keep that turn. The 24 corners share 8 points.
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 1, 0}, {6, 7, 5, 4}, {3, 2, 7, 6}, {3, 6, 4, 0}, {2, 1, 5, 7}};
    for (const auto &f : faces)
        face(set, {p[f[0]], p[f[1]], p[f[2]], p[f[3]]});
    return finish(set);
}

MwIndexedFaceSet *PrimitiveFactory::MakeSphere() const
{
    MwIndexedFaceSet *set = startPrimitive(true);
    // The cast relies on startPrimitive having put in an MwCoordinate. Eight steps from pole to
    // pole give 114 points and 128 faces.
    BuildSphereMesh(1.0f, 8, static_cast<MwCoordinate *>(set->coord.getValue())->point, set->coordIndex);
    return finish(set);
}

MwIndexedFaceSet *PrimitiveFactory::Make(int type) const
{
    switch (type) {
    case 0: return MakeTriangle();
    case 1: return MakeCircle();
    case 2: return MakeSquare();
    case 3: return MakeCone();
    case 4: return MakeBox();
    case 5: return MakeSphere();
    case 6: return MakeCylinder();
    default: return nullptr;
    }
}

void PrimitiveFactory::BuildSphereMesh(float r, int n, SoMFVec3f &points, SoMFInt32 &index)
{
    points.setNum(0);
    index.setNum(0);
    // Fewer than two steps leave no ring between the poles, so both lists stay empty.
    if (n < 2)
        return;
    const float step = 3.14159265f / float(n);
    const int M = 2 * n;
    points.set1Value(0, SbVec3f(0, r, 0));
    for (int i = 1; i <= n - 1; i++) {
        const float theta = float(i) * step;
        const float y = r * std::cos(theta);
        // The minus sign turns each ring by half a turn: j = 0 lies on the negative x side. A zero
        // is left alone so that it does not become -0.
        float rho = r * std::sin(theta);
        if (rho != 0.0f)
            rho = -rho;
        for (int j = 0; j < M; j++) {
            const float phi = float(j) * step;
            // The sine of a float pi is not exactly 0, so z is set to 0 at the two points where
            // the ring crosses the xy plane.
            const float z = (j == 0 || j == n) ? 0.0f : rho * std::sin(phi);
            points.set1Value(points.getNum(), SbVec3f(rho * std::cos(phi), y, z));
        }
    }
    // The bottom pole follows the last ring: for n = 8, 1 + 7 * 16 = 113.
    const int S = 1 + (n - 1) * M;
    points.set1Value(S, SbVec3f(0, -r, 0));

    auto next = [M](int b) { return (b + 1) % M; };
    // Rings count from 1 because index 0 is the top pole. For n = 8, P(1, 0) is 1, P(2, 0) is 17
    // and P(7, 15) is 112.
    auto P = [M](int k, int b) { return 1 + (k - 1) * M + b; };
    auto put = [&index](std::initializer_list<int> corners) {
        for (int c : corners)
            index.set1Value(index.getNum(), c);
        index.set1Value(index.getNum(), -1);
    };
    for (int b = 0; b < M; b++)
        put({0, 1 + b, 1 + next(b)});
    // Quads between neighbouring rings; n = 2 has a single ring and gets none. For n = 8, k = 1
    // and b = 15 the face closes the band as 16, 32, 17, 1.
    for (int k = 1; k <= n - 2; k++)
        for (int b = 0; b < M; b++)
            put({P(k, b), P(k + 1, b), P(k + 1, next(b)), P(k, next(b))});
    for (int b = 0; b < M; b++)
        put({S, P(n - 1, b), P(n - 1, next(b))});
}
