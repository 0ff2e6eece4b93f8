/*
 * Keeps one normal for each face corner of an attached indexed face set and brings them up to date
 * after edits. Field sensors report changes: one that alters the faces empties the copied state at
 * once, one that just moves points leaves it standing, and both schedule a one-shot sensor that
 * calls update(). That either rebuilds everything or compares the points with its copy and
 * recomputes around those that differ. A null m_coord marks tables that must be rebuilt before
 * use.
 */
#include "editors/FaceSetShading.h"

#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"

#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoNormalBinding.h>
#include <Inventor/sensors/SoFieldSensor.h>
#include <Inventor/sensors/SoOneShotSensor.h>

#include <algorithm>
#include <cmath>

namespace {
const SbVec3f kNoNormal(0, 0, 1);

SbVec3f normalised(SbVec3f v)
{
    // Negated so that a NaN length, which fails every comparison, also gets the fallback.
    if (!(v.sqrLength() > 0))
        return kNoNormal;
    v.normalize();
    return v;
}
}  // namespace

FaceSetShading::FaceSetShading()
    : m_pointWatch(new SoFieldSensor(&FaceSetShading::pointsChanged, this)),
      m_later(new SoOneShotSensor(&FaceSetShading::later, this)), m_normal(new SoNormal), m_binding(new SoNormalBinding)
{
    for (int i = 0; i < 5; i++)
        m_faceWatch.push_back(new SoFieldSensor(&FaceSetShading::facesChanged, this));
    // Priority 0 makes a field sensor fire inside the change itself instead of from the delay
    // queue, so outdated normals are gone before the next traversal.
    for (SoFieldSensor *s : m_faceWatch)
        s->setPriority(0);
    m_pointWatch->setPriority(0);
    m_normal->ref();
    m_binding->ref();
    m_normal->vector.setNum(0);
}

FaceSetShading::~FaceSetShading()
{
    // Must come first: it takes the normals back from the node, detaches the sensors and, through
    // update(), unschedules m_later, so none of them calls into a half-destroyed object.
    attach(nullptr);
    for (SoFieldSensor *s : m_faceWatch)
        delete s;
    delete m_pointWatch;
    delete m_later;
    m_normal->unref();
    m_binding->unref();
}

void FaceSetShading::watch(SoFieldSensor *sensor, SoField *field)
{
    if (sensor->getAttachedField() == field)
        return;
    sensor->detach();
    if (field)
        sensor->attach(field);
}

void FaceSetShading::attach(MwIndexedFaceSet *node)
{
    if (m_node && m_node != node)
        m_node->setDrawingNormals(nullptr, nullptr);
    // Kept without a reference of its own, so the node has to outlive the attachment.
    m_node = node;
    if (node)
        node->setDrawingNormals(m_normal, m_binding);
    SoField *fields[5] = {};
    if (node) {
        fields[0] = &node->coordIndex;
        fields[1] = &node->coord;
        fields[2] = &node->normal;
        fields[3] = &node->ccw;
        fields[4] = &node->creaseAngle;
    }
    for (int i = 0; i < 5; i++)
        watch(m_faceWatch[size_t(i)], fields[i]);
    clear();
    update();
}

void FaceSetShading::facesChanged(void *data, SoSensor *sensor)
{
    auto *self = static_cast<FaceSetShading *>(data);
    // The node fields tell of changes inside their nodes too: a moved point
    // comes here through `coord` as well.
    const SoField *f = static_cast<SoFieldSensor *>(sensor)->getAttachedField();
    // The coordinate node is the same, so its points changed and pointsChanged() deals with that.
    // After clear() m_coord is null and a node found here passes on to the reset.
    if (self->m_node && f == &self->m_node->coord && self->m_node->coord.getValue() == self->m_coord)
        return;
    self->clear();
    self->m_later->schedule();
}

void FaceSetShading::pointsChanged(void *data, SoSensor *)
{
    auto *self = static_cast<FaceSetShading *>(data);
    // With an equal count the old normals still match the corners and can be shown until the
    // update; with another count an index may have gained or lost its point.
    if (!self->m_coord || self->m_coord->point.getNum() != int(self->m_points.size()))
        self->clear();
    self->m_later->schedule();
}

void FaceSetShading::later(void *data, SoSensor *) { static_cast<FaceSetShading *>(data)->update(); }

void FaceSetShading::clear()
{
    // Forces the next update() into buildAll(). The per-face and per-point tables stay as they
    // are, since buildAll() refills them before they are read again.
    m_coord = nullptr;
    m_coordIndex.clear();
    m_points.clear();
    if (m_normal->vector.getNum() != 0)
        m_normal->vector.setNum(0);
    // The library's own default, as if this node were not there.
    if (m_binding->value.getValue() != SoNormalBinding::PER_VERTEX_INDEXED)
        m_binding->value = SoNormalBinding::PER_VERTEX_INDEXED;
}

void FaceSetShading::update()
{
    m_later->unschedule();
    SoNode *c = m_node ? m_node->coord.getValue() : nullptr;
    auto *coord = c && c->isOfType(MwCoordinate::getClassTypeId()) ? static_cast<MwCoordinate *>(c) : nullptr;
    watch(m_pointWatch, coord ? &coord->point : nullptr);
    if (!coord || m_node->normal.getValue()) {
        clear();
        return;
    }
    // Anything but the points' places changed: cleared at once (see the
    // watches), so made afresh here.
    const int n = coord->point.getNum();
    const SbVec3f *p = coord->point.getValues(0);
    // m_coord is null after clear(), so changed indices, ccw or crease angle lead here too.
    if (coord != m_coord || size_t(n) != m_points.size()) {
        buildAll(coord);
        return;
    }
    // The copy takes the new places before pointsMoved() runs, because faceNormal() reads m_points
    // and not the field.
    std::vector<int> moved;
    for (int i = 0; i < n; i++)
        if (p[i] != m_points[i]) {
            m_points[i] = p[i];
            moved.push_back(i);
        }
    if (!moved.empty())
        pointsMoved(moved);
}

SbVec3f FaceSetShading::faceNormal(int face) const
{
    const int len = m_faceLength[size_t(face)];
    const int32_t *corner = m_coordIndex.data() + m_faceStart[size_t(face)];
    SbVec3f sum(0, 0, 0);
    if (len == 3) {
        const SbVec3f &a = m_points[size_t(corner[0])];
        sum = (m_points[size_t(corner[1])] - a).cross(m_points[size_t(corner[2])] - a);
    } else {
        // Newell's sum: the polygon's area vector, also for one not flat.
        for (int i = 0; i < len; i++) {
            const SbVec3f &u = m_points[size_t(corner[i])], &v = m_points[size_t(corner[(i + 1) % len])];
            // For the square (0,0,0), (1,0,0), (1,1,0), (0,1,0) just the third edge counts: (1 -
            // 0) * (1 + 1) = 2 in z, twice the area, which normalises to (0,0,1).
            sum += SbVec3f((u[1] - v[1]) * (u[2] + v[2]), (u[2] - v[2]) * (u[0] + v[0]), (u[0] - v[0]) * (u[1] + v[1]));
        }
    }
    if (!m_ccw)
        sum.negate();
    if (!(sum.sqrLength() > 0))
        return SbVec3f(0, 0, 0);   // no face to light: left out of its corners' sums
    sum.normalize();
    return sum;
}

SbVec3f FaceSetShading::cornerNormal(int face, int point) const
{
    // Neighbours are held against this face's own normal, not the growing sum, so their order
    // can't decide which ones join. A crease angle of 0.5 gives a threshold of about 0.878: a dot
    // product of 0.9 joins, 0.8 does not.
    const SbVec3f &own = m_faceNormals[size_t(face)];
    SbVec3f sum = own;
    for (int k = m_pointFacesAt[size_t(point)]; k < m_pointFacesAt[size_t(point) + 1]; k++) {
        const int other = m_pointFaces[size_t(k)];
        if (other != face && own.dot(m_faceNormals[size_t(other)]) > m_threshold)
            sum += m_faceNormals[size_t(other)];
    }
    return normalised(sum);
}

void FaceSetShading::buildAll(MwCoordinate *coord)
{
    m_coord = coord;
    const int n = coord->point.getNum();
    m_points.assign(coord->point.getValues(0), coord->point.getValues(0) + n);
    const int numIndex = m_node->coordIndex.getNum();
    m_coordIndex.assign(m_node->coordIndex.getValues(0), m_node->coordIndex.getValues(0) + numIndex);
    m_ccw = m_node->ccw.getValue();
    // Clamped to 0..pi, where the cosine falls steadily; past pi it would rise and tighten the
    // threshold again.
    m_threshold = std::cos(std::clamp(m_node->creaseAngle.getValue(), 0.0f, float(M_PI)));

    // The faces as the library walks them: runs of entries up to a -1.
    m_faceStart.clear();
    m_faceLength.clear();
    m_faceCorner.clear();
    int corners = 0;
    // Indices 0 1 2 -1 2 1 3 -1 give starts 0 and 4, lengths 3 and 3, first corners 0 and 3. The
    // last run may lack its -1, and two -1 in a row make a face without corners.
    for (int start = 0; start < numIndex;) {
        int end = start;
        while (end < numIndex && m_coordIndex[size_t(end)] >= 0)
            end++;
        m_faceStart.push_back(start);
        m_faceLength.push_back(end - start);
        m_faceCorner.push_back(corners);
        corners += end - start;
        start = end + 1;
    }
    const int faces = int(m_faceStart.size());
    // A face the library draws: three corners or more, each a point.
    auto drawn = [&](int f) {
        const int32_t *c = m_coordIndex.data() + m_faceStart[size_t(f)];
        return m_faceLength[size_t(f)] >= 3 &&
               std::all_of(c, c + m_faceLength[size_t(f)], [n](int32_t i) { return i < n; });
    };
    std::vector<char> isDrawn(size_t(faces), 0);
    // Counts go one slot late so that the running sum turns them into offsets. Triangles 0 1 2 and
    // 2 1 3 give 0 1 3 5 6: the faces of point 1 are entries 1 and 2.
    m_pointFacesAt.assign(size_t(n) + 1, 0);
    for (int f = 0; f < faces; f++) {
        isDrawn[size_t(f)] = drawn(f);
        if (isDrawn[size_t(f)])
            for (int i = 0; i < m_faceLength[size_t(f)]; i++)
                m_pointFacesAt[size_t(m_coordIndex[size_t(m_faceStart[size_t(f)] + i)]) + 1]++;
    }
    for (int i = 0; i < n; i++)
        m_pointFacesAt[size_t(i) + 1] += m_pointFacesAt[size_t(i)];
    m_pointFaces.assign(size_t(m_pointFacesAt[size_t(n)]), 0);
    std::vector<int> fill(m_pointFacesAt.begin(), m_pointFacesAt.end() - 1);
    m_faceNormals.assign(size_t(faces), SbVec3f(0, 0, 0));
    for (int f = 0; f < faces; f++) {
        if (!isDrawn[size_t(f)])
            continue;
        for (int i = 0; i < m_faceLength[size_t(f)]; i++)
            m_pointFaces[size_t(fill[size_t(m_coordIndex[size_t(m_faceStart[size_t(f)] + i)])]++)] = f;
        m_faceNormals[size_t(f)] = faceNormal(f);
    }
    // pointsMoved() raises m_visit before comparing, so a stamp of 0 means not visited.
    m_faceVisit.assign(size_t(faces), 0);
    m_pointVisit.assign(size_t(n), 0);
    m_visit = 0;

    m_normal->vector.setNum(corners);
    SbVec3f *out = m_normal->vector.startEditing();
    // A separate loop, because cornerNormal() needs the neighbours' normals finished. Undrawn
    // faces still fill their corners, or the normals of later faces would shift.
    for (int f = 0; f < faces; f++)
        for (int i = 0; i < m_faceLength[size_t(f)]; i++)
            out[m_faceCorner[size_t(f)] + i] =
                isDrawn[size_t(f)] ? cornerNormal(f, m_coordIndex[size_t(m_faceStart[size_t(f)] + i)]) : kNoNormal;
    m_normal->vector.finishEditing();
    if (m_binding->value.getValue() != SoNormalBinding::PER_VERTEX)
        m_binding->value = SoNormalBinding::PER_VERTEX;
}

// Needs the tables of buildAll() and the new places in m_points. With triangles 0 1 2 and 2 1 3,
// moving point 0 turns the first; points 0, 1 and 2 are collected and corners 0 to 4 rewritten,
// while corner 5, at point 3, stays.
void FaceSetShading::pointsMoved(const std::vector<int> &moved)
{
    if (++m_visit == 0) {   // the stamps wrapped: start them again
        std::fill(m_faceVisit.begin(), m_faceVisit.end(), 0);
        std::fill(m_pointVisit.begin(), m_pointVisit.end(), 0);
        m_visit = 1;
    }
    // The faces around a moved point turn; every corner at a point of such
    // a face may average one of them.
    std::vector<int> points;
    for (int v : moved)
        for (int k = m_pointFacesAt[size_t(v)]; k < m_pointFacesAt[size_t(v) + 1]; k++) {
            const int f = m_pointFaces[size_t(k)];
            if (m_faceVisit[size_t(f)] == m_visit)
                continue;
            m_faceVisit[size_t(f)] = m_visit;
            m_faceNormals[size_t(f)] = faceNormal(f);
            for (int i = 0; i < m_faceLength[size_t(f)]; i++) {
                const int q = m_coordIndex[size_t(m_faceStart[size_t(f)] + i)];
                if (m_pointVisit[size_t(q)] != m_visit) {
                    m_pointVisit[size_t(q)] = m_visit;
                    points.push_back(q);
                }
            }
        }
    if (points.empty())
        return;
    SbVec3f *out = m_normal->vector.startEditing();
    // Starts after the turned faces have their new normals, since one corner may average several
    // of them.
    for (int q : points)
        for (int k = m_pointFacesAt[size_t(q)]; k < m_pointFacesAt[size_t(q) + 1]; k++) {
            const int f = m_pointFaces[size_t(k)];
            for (int i = 0; i < m_faceLength[size_t(f)]; i++)
                if (m_coordIndex[size_t(m_faceStart[size_t(f)] + i)] == q)
                    out[m_faceCorner[size_t(f)] + i] = cornerNormal(f, q);
        }
    m_normal->vector.finishEditing();
}
