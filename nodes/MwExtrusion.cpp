/*
 * Turns a cross-section, a spine and per-point scales and rotations into the points, texture
 * coordinates and faces of the node's generated children. A change of a shape field fires its
 * sensor, which rebuilds everything; an eventIn only passes its values to the matching field,
 * whose own sensor then does the rebuild. Points must be built before faces, because the faces
 * index the rings by position and the end cap is found from the point count. While the node
 * rewrites its own fields in a rebuild or a read, its sensors are detached and notification is
 * off. Two flags let a traversal build whatever has not been built yet.
 */
#include "nodes/MwExtrusion.h"

#include "nodes/MwShape.h"
#include "nodes/MwTriangulator.h"

#include <Inventor/SbRotation.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoPickAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoTextureCoordinate2.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <algorithm>
#include <cmath>

namespace {

bool finite(const SbVec3f &v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Replaces the values of `field` by those of `event` when they differ.
template <class F>
void takeEvent(F &field, const F &event)
{
    // Leaving an equal list untouched sends no notification, so an event that repeats the current
    // values causes no rebuild.
    if (field == event)
        return;
    // setValues overwrites a range but never shortens the list, so the field is emptied first;
    // otherwise a shorter event would leave the old tail behind it.
    field.setNum(0);
    if (event.getNum() > 0)
        field.setValues(0, event.getNum(), event.getValues(0));
}

// Origin and extent of one texture axis: whole numbers (truncated), unless
// the extent truncates to nothing; then the exact box, and 0 for a flat one.
void texAxis(float lo, float hi, float &origin, float &extent)
{
    // For -1.5 to 1.7 the origin is -1 and the extent 3, so the coordinates run from about -0.17
    // to 0.9, not exactly from 0 to 1. For 0.2 to 0.9 the extent truncates to 0 and the exact 0.2
    // and 0.7 are used.
    origin = std::trunc(lo);
    extent = std::trunc(hi - lo);
    if (extent == 0.0f || !std::isfinite(extent)) {
        origin = lo;
        extent = hi - lo;
    }
}

float texCoord(float v, float origin, float extent)
{
    // The negated comparison also catches NaN; a flat axis gives 0 here instead of a division by
    // zero.
    if (!(extent > 0.0f) || !std::isfinite(extent))
        return 0.0f;
    const float t = (v - origin) / extent;
    return std::isfinite(t) ? t : 0.0f;
}

}  // namespace

void MwExtrusion::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    const SoType t = getClassTypeId();
    MwShape::registerGeometryType(t);
    MwRuntime::registerClearReferences(t, [](SoNode *n) { static_cast<MwExtrusion *>(n)->attachSensors(FALSE); });
}

MwExtrusion::MwExtrusion()
{
    // VRML's defaults: a unit box, the square (closed) swept one unit up.
    const SbRotation noTurn(SbVec3f(0.0f, 0.0f, 1.0f), 0.0f);
    const SbVec2f square[5] = {SbVec2f(1, 1), SbVec2f(1, -1), SbVec2f(-1, -1), SbVec2f(-1, 1), SbVec2f(1, 1)};
    const SbVec3f line[2] = {SbVec3f(0, 0, 0), SbVec3f(0, 1, 0)};
    MW_ADD_FIELD(beginCap, (TRUE), MW_FIELD);
    MW_ADD_FIELD(endCap, (TRUE), MW_FIELD);
    MW_ADD_FIELD(ccw, (TRUE), MW_FIELD);
    MW_ADD_FIELD(convex, (TRUE), MW_FIELD);
    MW_ADD_FIELD(creaseAngle, (0.0f), MW_FIELD);
    MW_ADD_FIELD(solid, (TRUE), MW_FIELD);
    MW_ADD_FIELD_VALUES(crossSection, (0, 5, square), MW_FIELD);
    MW_ADD_FIELD(orientation, (noTurn), MW_FIELD);
    MW_ADD_FIELD(scale, (SbVec2f(1.0f, 1.0f)), MW_FIELD);
    MW_ADD_FIELD_VALUES(spine, (0, 2, line), MW_FIELD);
    MW_ADD_FIELD(set_crossSection, (SbVec2f(0.0f, 0.0f)), MW_EVENT_IN);
    MW_ADD_FIELD(set_orientation, (noTurn), MW_EVENT_IN);
    MW_ADD_FIELD(set_scale, (SbVec2f(1.0f, 1.0f)), MW_EVENT_IN);
    MW_ADD_FIELD(set_spine, (SbVec3f(0.0f, 0.0f, 0.0f)), MW_EVENT_IN);

    hints = new SoShapeHints;
    coords = new SoCoordinate3;
    texCoords = new SoTextureCoordinate2;
    faceSet = new SoIndexedFaceSet;
    SoNode *generated[4] = {hints, coords, texCoords, faceSet};
    for (SoNode *n : generated) {
        // The node holds its own reference beside the group's, so these pointers stay valid even
        // if a child is taken out of the group; the destructor gives it back.
        n->ref();
        SoGroup::addChild(n);
    }
    // The hint follows the field through this connection, which is why creaseAngle has no sensor.
    hints->creaseAngle.connectFrom(&creaseAngle);

    // With no sensor attached yet, this first build drops the fifth point of the default square,
    // and the eventIns then take over the fields' values without firing.
    buildPoints();
    buildFaces();
    syncEventFields();

    // The order must match the field list in attachSensors: entry i here handles field i there,
    // and i is also the sensor's bit in pendingSensors.
    SoSensorCB *callbacks[13] = {&ccwChangedCB,      &ccwChangedCB,       &ccwChangedCB,   &solidChangedCB,
                                 &convexChangedCB,   &shapeChangedCB,     &shapeChangedCB, &shapeChangedCB,
                                 &shapeChangedCB,    &setCrossSectionCB,  &setOrientationCB,
                                 &setScaleCB,        &setSpineCB};
    for (int i = 0; i < 13; i++)
        sensors[i] = new SoFieldSensor(callbacks[i], this);
    attachSensors(TRUE);

    // Cleared again so that the first traversal builds from whatever the fields hold by then.
    pointsBuilt = FALSE;
    facesBuilt = FALSE;
    finishConstruction();
}

MwExtrusion::~MwExtrusion()
{
    // The sensors carry a pointer to this node, so they go before anything they could reach is
    // released.
    for (SoFieldSensor *&s : sensors) {
        delete s;
        s = nullptr;
    }
    // The hints node can outlive this one if something else references it, so its link to the
    // creaseAngle member is cut first.
    hints->creaseAngle.disconnect();
    SoGroup::removeAllChildren();
    hints->unref();
    coords->unref();
    texCoords->unref();
    faceSet->unref();
}

void MwExtrusion::attachSensors(SbBool on)
{
    SoField *fields[13] = {&ccw,   &beginCap, &endCap, &solid,           &convex,          &crossSection, &orientation,
                           &scale, &spine,    &set_crossSection, &set_orientation, &set_scale,    &set_spine};
    // A sensor that was due when the sensors were detached runs after they
    // are attached again: an event arriving meanwhile is not lost.
    for (int i = 0; i < 13; i++) {
        SoFieldSensor *s = sensors[i];
        if (!s)
            continue;
        // Calling with TRUE on attached sensors detaches and reattaches them, and a due one stays
        // due. Its state is noted before the detach: a due spine sensor, index 8, sets bit value
        // 256.
        if (s->getAttachedField()) {
            if (s->isScheduled())
                pendingSensors |= 1u << i;
            s->detach();
        }
        if (!on)
            continue;
        s->attach(fields[i]);
        if (pendingSensors & (1u << i))
            s->schedule();
    }
    // The bits survive repeated FALSE calls and are dropped only once the sensors have been
    // attached and rescheduled.
    if (on)
        pendingSensors = 0;
}

SbBool MwExtrusion::isSpineClosed() const
{
    const int s = spine.getNum();
    // The comparison is exact. A spine of one point counts as closed too, so users of the result
    // must check the length before reading a neighbour.
    return s > 0 && spine[0] == spine[s - 1];
}

// ---------------------------------------------------------------------------
// The sweep

void MwExtrusion::buildPoints()
{
    if (texCoords->point.getNum() > 0)
        texCoords->point.setNum(0);
    if (crossSection.getNum() == 0 || spine.getNum() == 0) {
        // Nothing to sweep: nothing is drawn.
        if (coords->point.getNum() > 0)
            coords->point.setNum(0);
        // pointsBuilt is not set here, so a node still marked unbuilt tries again at each
        // traversal until both lists have values.
        return;
    }
    // In memory the ring never repeats its first point (the editor's form);
    // taking the repeat off leaves a default value default.
    const int had = crossSection.getNum();
    // The test for more than one point keeps a single point from being compared with itself and
    // deleted.
    if (had > 1 && crossSection[0] == crossSection[had - 1]) {
        const SbBool wasDefault = crossSection.isDefault();
        crossSection.deleteValues(had - 1, 1);
        crossSection.setDefault(wasDefault);
    }

    const int n = crossSection.getNum();
    const int s = spine.getNum();
    // Lists shorter than the spine repeat their last value (an empty list
    // counts as its VRML default); the fields keep what they were given.
    std::vector<SbVec2f> scales(scale.getValues(0), scale.getValues(0) + scale.getNum());
    std::vector<SbRotation> orientations(orientation.getValues(0), orientation.getValues(0) + orientation.getNum());
    if (scales.empty())
        scales.emplace_back(1.0f, 1.0f);
    if (orientations.empty())
        orientations.emplace_back(SbVec3f(0.0f, 0.0f, 1.0f), 0.0f);
    // With scales 1 1 and 2 2 on a spine of four points, the rings use 1 1, 2 2, 2 2, 2 2. Entries
    // beyond the spine's length are not read by the sweep.
    if (int(scales.size()) < s)
        scales.resize(s, SbVec2f(scales.back()));
    if (int(orientations.size()) < s)
        orientations.resize(s, SbRotation(orientations.back()));

    const bool closed = isSpineClosed();
    const SbVec3f *sp = spine.getValues(0);
    const SbVec2f *cs = crossSection.getValues(0);
    const SbVec3f up(0.0f, 1.0f, 0.0f);
    // Starting from the y axis leaves the first rings untilted when the spine begins with
    // coincident points.
    SbVec3f lastDirection = up;
    // Point j of ring i is stored at i * n + j, the layout the side quads and caps index. The
    // default box has 2 * 4 = 8 points.
    coords->point.setNum(s * n);
    SbVec3f *out = coords->point.startEditing();
    for (int i = 0; i < s; i++) {
        SbVec3f d(0.0f, 0.0f, 0.0f);
        if (s >= 2) {
            // On a closed spine the first and last points are one spot, so both take the direction
            // between the second point and the last but one: with five points, sp[1] - sp[3]. Both
            // end rings are thus tilted alike.
            if (i == 0)
                d = closed ? sp[1] - sp[s - 2] : sp[1] - sp[0];
            else if (i == s - 1)
                d = closed ? sp[1] - sp[s - 2] : sp[s - 1] - sp[s - 2];
            else
                d = sp[i + 1] - sp[i - 1];
        }
        // Coincident neighbours give no direction: keep the last one.
        const float len = d.length();
        if (len > 0.0f && std::isfinite(len) && finite(d)) {
            d /= len;
            lastDirection = d;
        } else {
            d = lastDirection;
        }
        // Takes the y axis, the normal of the cross-section's plane, onto the spine direction; for
        // a spine going straight up this is no rotation.
        const SbRotation turn(up, d);
        const SbRotation &o = (closed && i == s - 1) ? orientations[0] : orientations[i];
        const SbVec2f sc = scales[i];
        for (int j = 0; j < n; j++) {
            SbVec3f q(cs[j][0] * sc[0], 0.0f, cs[j][1] * sc[1]);
            turn.multVec(q, q);
            o.multVec(q, q);
            q += sp[i];
            // A point that overflowed or came from a NaN collapses onto its spine point, or onto
            // the origin if that is not finite either, so that it cannot spoil the bounding box.
            out[i * n + j] = finite(q) ? q : (finite(sp[i]) ? sp[i] : SbVec3f(0.0f, 0.0f, 0.0f));
        }
    }
    coords->point.finishEditing();
    pointsBuilt = TRUE;
    // The texture coordinates are measured from the finished points, so they come last.
    computeDefaultTexCoords(coords, texCoords);
}

void MwExtrusion::computeDefaultTexCoords(SoCoordinate3 *coordinates, SoTextureCoordinate2 *target)
{
    if (!coordinates || !target)
        return;
    const int n = coordinates->point.getNum();
    const SbVec3f *p = coordinates->point.getValues(0);
    SbVec3f lo(0.0f, 0.0f, 0.0f), hi(0.0f, 0.0f, 0.0f);
    if (n > 0)
        lo = hi = p[0];
    for (int i = 1; i < n; i++)
        for (int a = 0; a < 3; a++) {
            lo[a] = std::min(lo[a], p[i][a]);
            hi[a] = std::max(hi[a], p[i][a]);
        }
    float minY, extY, minZ, extZ;
    texAxis(lo[1], hi[1], minY, extY);
    texAxis(lo[2], hi[2], minZ, extZ);
    // Resized before the early return, so an empty point list also empties the target.
    target->point.setNum(n);
    if (n == 0)
        return;
    // In the default box z runs from -1 to 1 and y from 0 to 1, so the point 1 1 1 gets s = (1 +
    // 1) / 2 = 1 and t = 1.
    SbVec2f *t = target->point.startEditing();
    for (int i = 0; i < n; i++)
        t[i].setValue(texCoord(p[i][2], minZ, extZ), texCoord(p[i][1], minY, extY));
    target->point.finishEditing();
}

void MwExtrusion::keepIfOpen(const SoMFVec2f &given)
{
    const int n = given.getNum();
    // This must see the list before buildPoints strips a repeated last point; afterwards a closed
    // list would look open. Empty and one-point lists count as not open.
    if (n > 1 && !(given[0] == given[n - 1]))
        openCrossSection.assign(given.getValues(0), given.getValues(0) + n);
    else
        openCrossSection.clear();
}

bool MwExtrusion::holdsOpenCrossSection() const
{
    // The match is exact, so changing one coordinate or the number of points is enough for the
    // list to be written closed.
    return !openCrossSection.empty() && crossSection.getNum() == int(openCrossSection.size()) &&
           std::equal(openCrossSection.begin(), openCrossSection.end(), crossSection.getValues(0));
}

void MwExtrusion::setStartValues()
{
    // With the sensors off, these assignments schedule no rebuilds; the cleared flags below make
    // the next traversal build instead.
    attachSensors(FALSE);
    const SbRotation noTurn(SbVec3f(0.0f, 0.0f, 1.0f), 0.0f);
    const SbVec2f square[4] = {SbVec2f(1, 1), SbVec2f(1, -1), SbVec2f(-1, -1), SbVec2f(-1, 1)};
    const SbVec3f line[2] = {SbVec3f(0, 0, 0), SbVec3f(0, 1, 0)};
    const SbRotation turns[2] = {noTurn, noTurn};
    const SbVec2f scales[2] = {SbVec2f(1, 1), SbVec2f(1, 1)};
    for (SoSFBool *f : {&beginCap, &endCap, &ccw, &convex, &solid})
        f->setValue(TRUE);
    creaseAngle.setValue(0.0f);
    crossSection.setValues(0, 4, square);
    // Cuts off what a longer earlier list would leave after the four corners.
    crossSection.setNum(4);
    orientation.setValues(0, 2, turns);
    scale.setValues(0, 2, scales);
    spine.setValues(0, 2, line);
    openCrossSection.clear();
    pointsBuilt = FALSE;
    facesBuilt = FALSE;
    attachSensors(TRUE);
}

// ---------------------------------------------------------------------------
// Faces

void MwExtrusion::buildFaces()
{
    const int n = crossSection.getNum();
    const int s = spine.getNum();
    // Faces only over a complete sweep of the current lists.
    if (n == 0 || s == 0 || coords->point.getNum() != s * n) {
        // Emptied only when it holds something, to avoid a needless notification. facesBuilt is
        // not set, so a node not yet built tries again later.
        if (faceSet->coordIndex.getNum() > 0)
            faceSet->coordIndex.setNum(0);
        return;
    }
    // This list is shared scratch space: the cap and quad helpers append to it, and it is copied
    // to the face set in one go.
    faces.clear();
    if (beginCap.getValue())
        buildCap(FALSE);
    // A spine of s points has s - 1 strips, so a single point has no sides. The default box has
    // one strip of four quads, 20 index entries.
    for (int i = 0; i + 1 < s; i++)
        buildSideStrip(i, i + 1, n);
    if (endCap.getValue())
        buildCap(TRUE);
    faceSet->coordIndex.setNum(static_cast<int>(faces.size()));
    if (!faces.empty())
        faceSet->coordIndex.setValues(0, static_cast<int>(faces.size()), faces.data());
    faces.clear();
    facesBuilt = TRUE;
}

void MwExtrusion::buildSideStrip(int ring, int nextRing, int ringSize)
{
    // buildPoints removes only one repeat: A B A A becomes A B A, and the remaining repeat is
    // skipped here to avoid a quad of no width. A one-point ring matches itself and gets no sides.
    const int m = crossSection[0] == crossSection[ringSize - 1] ? ringSize - 1 : ringSize;
    for (int j = 0; j < m; j++) {
        // The last quad wraps round to the ring's first point. In the default box, j = 3 gives
        // corners 3, 7, 0, 4, written as 0 4 7 3 -1 when ccw is TRUE.
        const int k = j == m - 1 ? 0 : j + 1;
        addSideQuad(ring * ringSize + j, nextRing * ringSize + j, ring * ringSize + k, nextRing * ringSize + k);
    }
}

void MwExtrusion::addSideQuad(int a, int b, int c, int d)
{
    // a and c lie on one ring, b and d on the next. The two branches list the same loop in
    // opposite directions.
    if (ccw.getValue())
        faces.insert(faces.end(), {c, d, b, a, -1});
    else
        faces.insert(faces.end(), {a, b, d, c, -1});
}

void MwExtrusion::buildCap(SbBool end)
{
    const int n = crossSection.getNum();
    // The last ring starts n points before the end of the list: 8 - 4 = 4 in the default box.
    const int offset = end ? coords->point.getNum() - n : 0;
    SbVec2f s(1.0f, 1.0f);
    if (scale.getNum() > 0)
        s = end ? scale[scale.getNum() - 1] : scale[0];

    // The cap is cut in the cross-section's own plane.
    SoMFVec3f points;
    points.setNum(n);
    SbVec3f *p = points.startEditing();
    for (int j = 0; j < n; j++)
        p[j].setValue(crossSection[j][0] * s[0], 0.0f, crossSection[j][1] * s[1]);
    points.finishEditing();
    // One polygon naming the whole ring in order, for four points 0 1 2 3 -1, so the result's
    // indices are positions in the ring.
    SoMFInt32 polygon;
    polygon.setNum(n + 1);
    int32_t *ix = polygon.startEditing();
    for (int j = 0; j < n; j++)
        ix[j] = j;
    ix[n] = -1;
    polygon.finishEditing();
    SoMFInt32 result;
    triangulatePolygons(points, polygon, result);

    // Faces of at least three corners, each index naming a ring point.
    std::vector<std::vector<int32_t>> cut(1);
    // Each negative entry starts a new face. A closing -1 leaves an empty one at the end, which
    // the size test below drops.
    for (int i = 0; i < result.getNum(); i++) {
        const int32_t v = result[i];
        if (v < 0)
            cut.emplace_back();
        else
            cut.back().push_back(v);
    }
    auto usable = [n](const std::vector<int32_t> &f) {
        if (f.size() < 3)
            return false;
        // An index of n or more would name a point of another ring, or one past the list once the
        // offset is added.
        for (int32_t v : f)
            if (v >= n)
                return false;
        return true;
    };
    if (!end) {
        for (const auto &f : cut)
            if (usable(f)) {
                faces.insert(faces.end(), f.begin(), f.end());
                faces.push_back(-1);
            }
        return;
    }
    // The end cap faces the other way: the list read backwards.
    for (auto f = cut.rbegin(); f != cut.rend(); ++f)
        if (usable(*f)) {
            // With an offset of 4, the face 0 1 2 becomes 6 5 4 -1.
            for (auto v = f->rbegin(); v != f->rend(); ++v)
                faces.push_back(*v + offset);
            faces.push_back(-1);
        }
}

// ---------------------------------------------------------------------------
// Sensors

void MwExtrusion::rebuild()
{
    // buildPoints may shorten crossSection and syncEventFields writes the eventIns; with the
    // sensors attached, those writes would call back into this node. The eventIns are matched last
    // so that they hold the cross-section without its repeat.
    attachSensors(FALSE);
    MwRuntime::enableNotify(this, FALSE);
    buildPoints();
    buildFaces();
    syncEventFields();
    MwRuntime::enableNotify(this, TRUE);
    attachSensors(TRUE);
}

void MwExtrusion::syncEventFields()
{
    // Callers have the sensors detached, or not yet attached in the constructor, so these copies
    // do not come back as events.
    takeEvent<SoMFVec2f>(set_crossSection, crossSection);
    takeEvent<SoMFRotation>(set_orientation, orientation);
    takeEvent<SoMFVec2f>(set_scale, scale);
    takeEvent<SoMFVec3f>(set_spine, spine);
}

void MwExtrusion::ccwChangedCB(void *data, SoSensor *)
{
    // beginCap and endCap share this callback, since caps and sides lie in one index list that is
    // rebuilt as a whole; for them the ordering is just set to the same value again.
    MwExtrusion *e = static_cast<MwExtrusion *>(data);
    e->hints->vertexOrdering = e->ccw.getValue() ? SoShapeHints::COUNTERCLOCKWISE : SoShapeHints::UNKNOWN_ORDERING;
    e->rebuild();
}

void MwExtrusion::solidChangedCB(void *data, SoSensor *)
{
    // Neither points nor faces depend on solid, so changing the hint is enough.
    MwExtrusion *e = static_cast<MwExtrusion *>(data);
    e->attachSensors(FALSE);
    e->hints->shapeType = e->solid.getValue() ? SoShapeHints::SOLID : SoShapeHints::UNKNOWN_SHAPE_TYPE;
    e->attachSensors(TRUE);
}

// Nothing built here reads convex: the caps are triangulated either way. The entry keeps the
// callback table in step with the fields.
void MwExtrusion::convexChangedCB(void *, SoSensor *) {}

void MwExtrusion::shapeChangedCB(void *data, SoSensor *) { static_cast<MwExtrusion *>(data)->rebuild(); }

void MwExtrusion::setCrossSectionCB(void *data, SoSensor *)
{
    MwExtrusion *e = static_cast<MwExtrusion *>(data);
    // Remembered while the eventIn still holds the list as sent; the rebuild that follows
    // overwrites it with the stripped ring. An event equal to the current field causes no rebuild
    // but is still remembered.
    e->keepIfOpen(e->set_crossSection);
    takeEvent<SoMFVec2f>(e->crossSection, e->set_crossSection);
}

void MwExtrusion::setOrientationCB(void *data, SoSensor *)
{
    MwExtrusion *e = static_cast<MwExtrusion *>(data);
    takeEvent<SoMFRotation>(e->orientation, e->set_orientation);
}

void MwExtrusion::setScaleCB(void *data, SoSensor *)
{
    MwExtrusion *e = static_cast<MwExtrusion *>(data);
    takeEvent<SoMFVec2f>(e->scale, e->set_scale);
}

void MwExtrusion::setSpineCB(void *data, SoSensor *)
{
    MwExtrusion *e = static_cast<MwExtrusion *>(data);
    takeEvent<SoMFVec3f>(e->spine, e->set_spine);
}

// ---------------------------------------------------------------------------
// Reading, writing, traversals

SbBool MwExtrusion::readInstance(SoInput *in, unsigned short)
{
    attachSensors(FALSE);
    MwRuntime::enableNotify(this, FALSE);
    const SbBool ok = MwDataLink::readInstance(in);
    if (ok) {
        // Switched off again after the read, so that building stays silent even if reading turned
        // notification back on.
        MwRuntime::enableNotify(this, FALSE);
        // Has to come before buildPoints, which removes the repeat that tells a closed list from
        // an open one.
        keepIfOpen(crossSection);
        // The solid and ccw sensors were detached during the read, so their hints are set by hand.
        hints->shapeType = solid.getValue() ? SoShapeHints::SOLID : SoShapeHints::UNKNOWN_SHAPE_TYPE;
        hints->vertexOrdering = ccw.getValue() ? SoShapeHints::COUNTERCLOCKWISE : SoShapeHints::UNKNOWN_ORDERING;
        buildPoints();
        buildFaces();
        syncEventFields();
    }
    MwRuntime::enableNotify(this, TRUE);
    attachSensors(TRUE);
    return ok;
}

void MwExtrusion::write(SoWriteAction *action)
{
    // The generated children are not part of the VRML node: only the fields
    // are written.
    if (!countingPass(action)) {
        SoOutput *out = action->getOutput();
        if (!MwDataLink::writeHeader(out, this)) {
            // The closing point is added and removed around the write only; without this, both
            // changes would be announced as edits of the shape.
            MwRuntime::enableNotify(this, FALSE);
            // A written cross-section ends with its first point, unless it
            // is the open one the world gave and still stands as given.
            const int n = crossSection.getNum();
            // A default cross-section is left alone, because adding a point would make it count as
            // set. An edited ring held as four points is written as five.
            const bool closeIt = n > 0 && !crossSection.isDefault() && !(crossSection[0] == crossSection[n - 1]) &&
                                 !holdsOpenCrossSection();
            if (closeIt) {
                // Copied first, because growing the list may move its storage while the value is
                // still being read.
                const SbVec2f first = crossSection[0];
                crossSection.set1Value(n, first);
            }
            writeFields(out, TRUE);
            if (closeIt)
                crossSection.deleteValues(n, 1);
            MwRuntime::enableNotify(this, TRUE);
            MwDataLink::writeFooter(out);
        }
    }
}

void MwExtrusion::copyContents(const SoFieldContainer *from, SbBool copyConnections)
{
    SoGroup::copyContents(from, copyConnections);
    // The remembered list is not a field, so the base class does not copy it.
    openCrossSection = static_cast<const MwExtrusion *>(from)->openCrossSection;
}

void MwExtrusion::buildIfNeeded()
{
    // Points come first, since buildFaces makes nothing unless their count matches the current
    // lists.
    if (!pointsBuilt)
        buildPoints();
    if (!facesBuilt)
        buildFaces();
}

void MwExtrusion::GLRender(SoGLRenderAction *action)
{
    // Building changes the children, so it must finish before the group traverses them.
    buildIfNeeded();
    SoGroup::GLRender(action);
}

void MwExtrusion::callback(SoCallbackAction *action)
{
    buildIfNeeded();
    SoGroup::callback(action);
}

void MwExtrusion::getBoundingBox(SoGetBoundingBoxAction *action)
{
    // A bounding box can be asked for before the first rendering, so it cannot rely on GLRender
    // having built the points.
    buildIfNeeded();
    SoGroup::getBoundingBox(action);
}

void MwExtrusion::pick(SoPickAction *action)
{
    buildIfNeeded();
    SoGroup::pick(action);
}
