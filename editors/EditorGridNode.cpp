/*
 * Draws a reference grid from one horizontal and one vertical line, each repeated by its own
 * array, plus two axis lines. build sizes the lines from the extent that the provider reports and
 * spaces them by the camera's distance. fitToView later changes those same nodes in place,
 * lengthening and respacing the lines without making children. The arrays and line points live as
 * long as the grid node, while build makes the colours, line sets and axis points afresh.
 */
#include "editors/EditorGridNode.h"

#include <Inventor/SbMatrix.h>
#include <Inventor/SbViewVolume.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoArray.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>

#include <algorithm>
#include <cmath>

namespace {

const SbColor kGridColour(0.37f, 0.37f, 0.37f);
const SbColor kAxisColour(0.0f, 0.5f, 0.0f);
const float kBehind = -0.00001f;   // grid lines just behind the axes
const int kLines = 32;

SoCoordinate3 *findCoordinates(SoNode *node)
{
    if (!node)
        return nullptr;
    if (node->isOfType(SoCoordinate3::getClassTypeId()))
        return static_cast<SoCoordinate3 *>(node);
    // The search also enters children that normal traversal skips, such as those a switch hides.
    // The result carries no reference, so the caller must hold the searched node while using it.
    SoSearchAction search;
    search.setType(SoCoordinate3::getClassTypeId());
    search.setInterest(SoSearchAction::FIRST);
    search.setSearchingAll(TRUE);
    search.apply(node);
    SoPath *p = search.getPath();
    return p ? static_cast<SoCoordinate3 *>(p->getTail()) : nullptr;
}

// One end below 0 and the other above 1 on this axis of the screen.
bool spans(float a, float b) { return (a < 0.0f && b > 1.0f) || (b < 0.0f && a > 1.0f); }

}  // namespace

SbVec3f extremePoint(const SbVec3f *points, int count, int axis, bool largest)
{
    if (!points || count <= 0)
        return SbVec3f(0, 0, 0);
    SbVec3f best = points[0];
    for (int i = 1; i < count; i++) {
        const float v = points[i][axis];
        if (largest ? v > best[axis] : v < best[axis])
            best = points[i];
    }
    return best;
}

CoordinateExtentProvider::CoordinateExtentProvider(SoNode *geometry) : m_geometry(geometry)
{
    if (m_geometry)
        m_geometry->ref();
}

CoordinateExtentProvider::~CoordinateExtentProvider()
{
    if (m_geometry)
        m_geometry->unref();
}

// Searches and scans afresh on each call, so the answer follows the coordinates as they are now.
SbVec3f CoordinateExtentProvider::extreme(int axis, bool largest) const
{
    SoCoordinate3 *c = findCoordinates(m_geometry);
    if (!c)
        return SbVec3f(0, 0, 0);
    return extremePoint(c->point.getValues(0), c->point.getNum(), axis, largest);
}

// ---------------------------------------------------------------------------

EditorGridNode::EditorGridNode()
    : m_hArray(new SoArray), m_vArray(new SoArray), m_hPoints(new SoCoordinate3), m_vPoints(new SoCoordinate3)
{
    // New Inventor nodes start with a count of zero. These references keep the four nodes alive
    // while build takes them out of their parents and puts them back.
    m_hArray->ref();
    m_vArray->ref();
    m_hPoints->ref();
    m_vPoints->ref();
}

EditorGridNode::~EditorGridNode()
{
    removeAllChildren();
    m_hArray->unref();
    m_vArray->unref();
    m_hPoints->unref();
    m_vPoints->unref();
    if (m_extra1)
        m_extra1->unref();
    if (m_extra2)
        m_extra2->unref();
}

// Adds a margin of 10 to each end, scales by 4.07, widens an axis shorter than 32 units, then
// doubles all four ends. With x from -100 to 100 and y at 0, x becomes ±447.7 and y ±40.7, so size
// is 895.4, unit about 14.92 and D about 477.5. The y span of 81.4 is short by about 396.1, which
// gives about -431.8 and 441.8, doubled to about -863.7 and 883.7.
void EditorGridNode::computeBounds(ExtentProvider &provider, float &xLo, float &yLo, float &xHi, float &yHi,
                                   float &unit)
{
    xLo = (provider.getMinX()[0] - 10.0f) * 4.07f;
    xHi = (provider.getMaxX()[0] + 10.0f) * 4.07f;
    yLo = (provider.getMinY()[1] - 10.0f) * 4.07f;
    yHi = (provider.getMaxY()[1] + 10.0f) * 4.07f;
    const float size = std::max(std::fabs(xLo) + std::fabs(xHi), std::fabs(yLo) + std::fabs(yHi));
    unit = size / 60.0f;
    const float D = unit * kLines;
    if (std::fabs(yHi - yLo) < D) {
        const float g = D - std::fabs(yHi - yLo);
        yLo = yLo - g + 5.0f;
        yHi = yHi + g + 5.0f;
    }
    if (std::fabs(xHi - xLo) < D) {
        const float g = D - std::fabs(xHi - xLo);
        xLo = xLo - g + 5.0f;
        xHi = xHi + g + 5.0f;
    }
    xLo *= 2.0f;
    xHi *= 2.0f;
    yLo *= 2.0f;
    yHi *= 2.0f;
}

void EditorGridNode::build(ExtentProvider &provider, const SbViewVolume &view, SoNode *extra1, SoNode *extra2)
{
    float xLo, yLo, xHi, yHi, unit;
    computeBounds(provider, xLo, yLo, xHi, yHi, unit);

    // On a rebuild the extras are children of this node. m_extra1 and m_extra2 still hold them, so
    // emptying the switch does not delete them.
    removeAllChildren();
    // The new extras are taken before the old ones go (they may be the same).
    if (extra1)
        extra1->ref();
    if (extra2)
        extra2->ref();
    if (m_extra1)
        m_extra1->unref();
    if (m_extra2)
        m_extra2->unref();
    m_extra1 = extra1;
    m_extra2 = extra2;

    auto *binding = new SoMaterialBinding;
    binding->value = SoMaterialBinding::OVERALL;
    auto *gridColour = new SoBaseColor;
    gridColour->rgb = kGridColour;
    auto *axisColour = new SoBaseColor;
    axisColour->rgb = kAxisColour;
    auto *axisPoints = new SoCoordinate3;
    const SbVec3f axes[4] = {SbVec3f(xLo, 0, 0), SbVec3f(xHi, 0, 0), SbVec3f(0, yLo, 0), SbVec3f(0, yHi, 0)};
    axisPoints->point.setValues(0, 4, axes);
    auto *axisLines = new SoLineSet;
    const int32_t two[2] = {2, 2};
    axisLines->numVertices.setValues(0, 2, two);
    auto *hLine = new SoLineSet;
    hLine->numVertices.setValue(2);
    auto *vLine = new SoLineSet;
    vLine->numVertices.setValue(2);

    m_hPoints->point.setNum(2);
    m_hPoints->point.set1Value(0, SbVec3f(xLo, 0, kBehind));
    m_hPoints->point.set1Value(1, SbVec3f(xHi, 0, kBehind));
    m_vPoints->point.setNum(2);
    m_vPoints->point.set1Value(0, SbVec3f(0, yLo, kBehind));
    m_vPoints->point.set1Value(1, SbVec3f(0, yHi, kBehind));
    for (SoArray *a : {m_hArray, m_vArray}) {
        a->numElements1 = kLines;
        a->numElements2 = 1;
        a->numElements3 = 1;
        // Centring 32 copies puts them at -15.5 to 15.5 spacings, so the nearest grid lines run
        // half a spacing either side of the axis.
        a->origin = SoArray::CENTER;
        a->separation2 = SbVec3f(0, 0, 0);
        a->separation3 = SbVec3f(0, 0, 0);
        a->removeAllChildren();
    }
    m_hArray->separation1 = SbVec3f(0, unit, 0);
    m_vArray->separation1 = SbVec3f(unit, 0, 0);
    m_vArray->addChild(m_vPoints);
    m_vArray->addChild(vLine);
    m_hArray->addChild(m_hPoints);
    m_hArray->addChild(hLine);

    if (m_extra1)
        addChild(m_extra1);
    if (m_extra2)
        addChild(m_extra2);
    // A colour applies to what follows it, so grey must precede the arrays and green must come
    // after them.
    addChild(binding);
    addChild(gridColour);
    addChild(m_vArray);
    addChild(m_hArray);
    addChild(axisColour);
    addChild(axisPoints);
    addChild(axisLines);
    // Must follow the separations set above, because it replaces their unit spacing with one taken
    // from the view.
    setSpacingFromView(view);
}

// Sets the lines back to the length the extent gives, dropping what growLine added, and keeps the
// extras.
void EditorGridNode::rebuild(ExtentProvider &provider, const SbViewVolume &view)
{
    build(provider, view, m_extra1, m_extra2);
}

void EditorGridNode::setSpacingFromView(const SbViewVolume &view)
{
    // The spacing follows the camera's distance from the origin: about 0.87 at distance 3 and 1.74
    // at 6.
    const float s = view.getProjectionPoint().length() * 0.2898550724637681f;
    const SbVec3f h = m_hArray->separation1.getValue();
    m_hArray->separation1 = SbVec3f(h[0], s, h[2]);
    const SbVec3f v = m_vArray->separation1.getValue();
    m_vArray->separation1 = SbVec3f(s, v[1], v[2]);
}

// Lengthens the line by a quarter each round until its ends lie beyond opposite edges of the view,
// which runs from 0 to 1 on the screen. An end at 10 goes to 12.5, then 15.625. The limit of 20
// rounds, about 87 times the length, ends the loop for a line that never spans. Nothing is
// shortened here, and all copies in the array change together because they share these two points.
void EditorGridNode::growLine(SoCoordinate3 *line, int axis, const SbViewVolume &view)
{
    if (line->point.getNum() < 2)
        return;
    const SbMatrix m = view.getMatrix();
    for (int round = 0; round < 20; round++) {
        SbVec3f s[2];
        for (int e = 0; e < 2; e++) {
            SbVec3f q;
            m.multVecMatrix(line->point[e], q);
            view.projectToScreen(q, s[e]);
        }
        if (spans(s[0][0], s[1][0]) || spans(s[0][1], s[1][1]) || spans(s[0][2], s[1][2]))
            return;
        for (int e = 0; e < 2; e++) {
            SbVec3f p = line->point[e];
            p[axis] *= 1.25f;
            line->point.set1Value(e, p);
        }
    }
}

void EditorGridNode::growHorizontalLines(const SbViewVolume &view) { growLine(m_hPoints, 0, view); }

void EditorGridNode::growVerticalLines(const SbViewVolume &view) { growLine(m_vPoints, 1, view); }

void EditorGridNode::fitToView(const SbViewVolume &view)
{
    growHorizontalLines(view);
    growVerticalLines(view);
    setSpacingFromView(view);
}
