/*
 * Collects the points of a face being drawn, shows them under a switch node and writes them into
 * the face set as one more face. AddPoint stores each point with a marker colour and a flag
 * telling the node's own vertices from new ones. HitTest, IsClosingPoint and ClosesAgainstEdge
 * answer where the pointer is and whether the outline can end, and Commit turns points and flags
 * into indices. Points, colours and flags share one index, so they have to grow and be emptied
 * together. Commit leaves the outline standing; Clear removes it.
 */
#include "editors/NewFaceBuilder.h"

#include "editors/FaceSetKeepers.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"

#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoSwitch.h>

namespace {
const SbVec3f kNewest(0, 1, 1);
const SbVec3f kOther(0.8f, 0.8f, 0.1f);
const SbVec3f kHover(0, 0.2f, 8.0f);
}  // namespace

NewFaceBuilder::NewFaceBuilder(SoSwitch *outlineSwitch)
{
    // Inventor deletes a node when its last reference goes, so the builder holds its own; the
    // points also work when there is no switch.
    m_points = new SoCoordinate3;
    m_points->ref();
    m_points->point.setNum(0);
    m_colors = new SoBaseColor;
    m_colors->ref();
    m_colors->rgb.setNum(0);
    m_switch = outlineSwitch;
    if (!m_switch)
        return;
    m_switch->ref();
    m_switch->whichChild = SO_SWITCH_NONE;
    // The order of the children matters, as each property node affects the shapes after it: the
    // points serve both shapes, the overall red colours the line, and the per-part binding with
    // m_colors then colours the markers one by one.
    m_switch->addChild(m_points);
    auto *overall = new SoMaterialBinding;
    overall->value = SoMaterialBinding::OVERALL;
    m_switch->addChild(overall);
    auto *red = new SoBaseColor;
    red->rgb.setValue(0.8f, 0, 0);
    m_switch->addChild(red);
    m_switch->addChild(new SoLineSet);
    auto *perPart = new SoMaterialBinding;
    perPart->value = SoMaterialBinding::PER_PART;
    m_switch->addChild(perPart);
    m_switch->addChild(m_colors);
    m_switch->addChild(new SoPointSet);
}

NewFaceBuilder::~NewFaceBuilder()
{
    m_points->unref();
    m_colors->unref();
    if (m_switch)
        m_switch->unref();
}

int NewFaceBuilder::pointCount() const
{
    return m_points->point.getNum();
}

SbVec3f NewFaceBuilder::point(int i) const
{
    return m_points->point[i];
}

void NewFaceBuilder::setColor(int i, const SbVec3f &rgb)
{
    if (i >= 0 && i < m_colors->rgb.getNum())
        m_colors->rgb.set1Value(i, rgb[0], rgb[1], rgb[2]);
}

void NewFaceBuilder::Clear()
{
    // Comes before the lists are emptied, as it needs the point count to reach the highlighted
    // marker.
    Unhighlight();
    m_colors->rgb.setNum(0);
    m_current = -1;
    if (m_switch)
        m_switch->whichChild = SO_SWITCH_NONE;
    m_points->point.setNum(0);
    std::fill(m_flags.begin(), m_flags.end(), 0);
    m_flagCount = 0;
}

void NewFaceBuilder::Unhighlight()
{
    if (pointCount() > 0 && m_highlighted >= 0 && m_highlighted < pointCount())
        setColor(m_highlighted, kOther);
    m_highlighted = -1;
}

bool NewFaceBuilder::HitTest(const SbVec3f &p, float tolerance, bool highlight)
{
    // The previous marker gets its normal colour back before the search, so a miss also ends the
    // hover colour. The last point returns to kNewest, the others to kOther.
    if (highlight && m_highlighted >= 0 && m_highlighted < pointCount())
        setColor(m_highlighted, m_highlighted == pointCount() - 1 ? kNewest : kOther);
    int hit = -1;
    for (int i = 0; i < pointCount() && hit < 0; i++)
        if (point(i).equals(p, tolerance))
            hit = i;
    if (hit < 0)
        return false;
    if (highlight) {
        setColor(hit, kHover);
        m_highlighted = hit;
    }
    return true;
}

void NewFaceBuilder::AddPoint(const SbVec3f &p, bool existing)
{
    // An exact repeat adds nothing and only moves m_current. After A, B, C, adding A again leaves
    // three points and m_current at 0, so IsClosingPoint is false until a new point is added.
    for (int i = 0; i < pointCount(); i++)
        if (point(i) == p) {
            m_current = i;
            return;
        }
    const int n = pointCount();
    m_points->point.set1Value(n, p);
    m_colors->rgb.set1Value(n, SbColor(kNewest));
    m_current = n;
    if (n > 0)
        setColor(n - 1, kOther);
    else if (m_switch)
        m_switch->whichChild = SO_SWITCH_ALL;
    // The vector's size is capacity and m_flagCount is the number in use: the sixth point makes it
    // grow from 5 to 10. Clear zeroes the entries but keeps the storage.
    if (m_flagCount == int(m_flags.size()))
        m_flags.resize(m_flags.size() + 5, 0);
    m_flags[m_flagCount++] = existing ? 1 : 0;
}

bool NewFaceBuilder::IsClosingPoint(const SbVec3f &p, float tolerance) const
{
    return pointCount() >= 2 && m_current == pointCount() - 1 && point(0).equals(p, tolerance);
}

namespace {
// The first point of `points` exactly equal to p, or -1.
int findPoint(const SoMFVec3f &points, const SbVec3f &p)
{
    const SbVec3f *v = points.getValues(0);
    for (int i = 0; i < points.getNum(); i++)
        if (v[i] == p)
            return i;
    return -1;
}
}  // namespace

bool NewFaceBuilder::ClosesAgainstEdge(MwIndexedFaceSet *node, SoIndexedLineSet *edges, int vertex) const
{
    MwCoordinate *c = faceset::coordNode(node);
    if (pointCount() < 2 || !c || !edges)
        return false;
    // The comparison is exact, so an outline that started away from the node's vertices gives
    // false here.
    const int s = findPoint(c->point, point(0));
    if (s < 0)
        return false;
    const SoMFInt32 &e = edges->coordIndex;
    // The loop leaves out the first and last entries so that both neighbours exist, and a list of
    // fewer than three entries gives false. As s is 0 or more, a -1 separator cannot match it.
    for (int j = 1; j <= e.getNum() - 2; j++)
        if (e[j] == vertex && (e[j - 1] == s || e[j + 1] == s))
            return true;
    return false;
}

void NewFaceBuilder::Commit(MwIndexedFaceSet *node, int colorSlot)
{
    MwCoordinate *c = faceset::coordNode(node);
    if (!c)
        return;
    const bool perVertex = node->colorPerVertex.getValue();
    SoMFInt32 &ci = node->coordIndex;
    SoMFInt32 &colors = node->colorIndex;
    // A file may give per-vertex colours with a short list: bring it to the
    // structure of coordIndex so the new entries line up with their corners.
    if (perVertex)
        faceset::padPerVertex(colors, ci, colorSlot);
    // n is the next free point and k the next free index. With 8 points and 30 indices, an outline
    // of existing vertex 2 and two new points writes 2, 8, 9, -1 at 30 to 33 and leaves 10 points.
    // The last face must already end in -1, or the new corners would join it.
    int n = c->point.getNum();
    int k = ci.getNum();
    auto put = [&](int32_t index, int32_t color) {
        ci.set1Value(k, index);
        if (perVertex)
            colors.set1Value(k, color);
        k++;
    };
    for (int i = 0; i < pointCount(); i++) {
        if (isExisting(i)) {
            const int at = findPoint(c->point, point(i));
            // Keeps findPoint's -1 out of coordIndex, where it would end the face early.
            if (at >= 0)
                put(at, colorSlot);
        } else {
            c->point.set1Value(n, point(i));
            put(n++, colorSlot);
        }
    }
    // Ends the face in both lists, so that colours and corners stay aligned for the next one.
    put(-1, -1);
    // Normals, and texture coordinates below, are handled only when the node has them, and after
    // the new face is in coordIndex, so the keepers attach to the extended node.
    if (node->normal.getValue()) {
        FaceNormalKeeper normals;
        normals.Attach(node);
        normals.FixNormals();
    }
    if (node->texCoord.getValue()) {
        FaceTexCoordKeeper texCoords;
        texCoords.Attach(node);
        texCoords.FixTexCoords();
    }
}
