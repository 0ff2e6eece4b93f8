/*
 * Edits the cross section and the spine of an extrusion node in place, reading and writing the
 * node's lists directly. The base class builds shapes, refines, thins and selects through the
 * virtual count, point, InsertPoint and DeletePoint, which the two subclasses map to their own
 * lists. The spine also keeps scale and orientation values in step with its points. shapeKind and
 * changed together decide whether a round shape is generated again or has its points edited.
 * Copies taken at construction let UndoChanges put the lists back.
 */
#include "editors/ExtrusionCurves.h"

#include <algorithm>
#include <cmath>

#include "editors/ExtrusionFieldValues.h"
#include "nodes/MwExtrusion.h"

namespace {

// Radians in one degree, pi / 180.
const float kDegree = 0.017453287f;

template <class Field, class Value>
void insertValue(Field &f, int index, const Value &v)
{
    // insertSpace shifts the values from index upwards, and the gap is then filled; set1Value
    // alone would overwrite the value already there.
    f.insertSpace(index, 1);
    f.set1Value(index, v);
}

} // namespace

bool extrusionPointsEqual(const SbVec3f &a, const SbVec3f &b, float t)
{
    // No square root is taken, so t is a squared length: t = 0.01 accepts points up to 0.1 apart.
    return (a - b).sqrLength() <= t;
}

// ---------------------------------------------------------------- base

ExtrusionCurve::ExtrusionCurve(MwExtrusion *node) : m_node(node)
{
    // Held until the destructor, so the node outlives the editing even if its other owners let go.
    m_node->ref();
}

ExtrusionCurve::~ExtrusionCurve()
{
    m_node->unref();
}

int ExtrusionCurve::findPoint(const SbVec3f &p, float t) const
{
    // The lowest index wins: on a closed spine, whose first point is stored twice, a hit on the
    // closing point gives 0.
    for (int i = 0; i < count(); i++)
        if (extrusionPointsEqual(point(i), p, t))
            return i;
    return -1;
}

int ExtrusionCurve::SelectOrInsert(const SbVec3f &p, int segmentIndex, float t)
{
    const int found = findPoint(p, t);
    if (found >= 0) {
        currentIndex = found;
    } else {
        // InsertPoint makes the new point current, so the return below serves both branches.
        InsertPoint(segmentIndex, p);
        changed = 1;
    }
    return currentIndex;
}

void ExtrusionCurve::DeleteCurrentPoint()
{
    // Read by SpineCurve::DeletePoint, which then steps the current index back by one. The cross
    // section ignores it and goes to index 0.
    m_deletingCurrent = true;
    DeletePoint(currentIndex);
    m_deletingCurrent = false;
}

bool ExtrusionCurve::IsClosed()
{
    return closedFlag != 0;
}

void ExtrusionCurve::CloseCurve()
{
    changed = 1;
    closedFlag = 1;
}

void ExtrusionCurve::ClearPoints()
{
    // Resets the state but not the points: the overrides empty their lists as well. The shape
    // makers set shapeKind after this call.
    closedFlag = 0;
    changed = 1;
    currentIndex = 0;
}

bool ExtrusionCurve::untouchedRoundShape() const
{
    // changed is 0 after MakeCircle or MakeSemicircle until an edit raises it. On a closed spine,
    // a call to IsClosed raises it too.
    return changed == 0 && (shapeKind == ShapeCircle || shapeKind == ShapeSemicircle);
}

void ExtrusionCurve::regenerateRoundShape(int n)
{
    if (shapeKind == ShapeSemicircle)
        MakeSemicircle(n);
    else
        MakeCircle(n);
}

void ExtrusionCurve::InsertMidpoints()
{
    const int n = count();
    // The limit of 100 does not apply here; MakeCircle and MakeSemicircle clamp instead. A
    // cross-section circle of 17 points goes to 34, 68 and then 90.
    if (untouchedRoundShape())
        regenerateRoundShape(2 * n);
    else if (n >= 2 && n <= 100)
        splitSegments();
}

void ExtrusionCurve::RemoveEveryOtherPoint()
{
    // Setting the low bit of n - 1 gives an odd start. With 5 points of an open curve, index 5 is
    // skipped by the count test, then 3 and 1 go, leaving 0, 2 and 4. With 6, it deletes 5, 3 and
    // 1. An empty list starts at -1 and the loop does not run.
    const int n = count();
    if (untouchedRoundShape()) {
        regenerateRoundShape(n / 2);
        return;
    }
    // Odd indices from the back, so the ones still to go keep their place.
    for (int i = (n - 1) | 1; i >= 1; i -= 2)
        if (i < count())
            DeletePoint(i);
}

void ExtrusionCurve::MakeTriangle()
{
    // The corners below are listed in one direction, so the node's flag is set to go with them;
    // MakeSquare instead picks its corner order by the flag.
    m_node->ccw = FALSE;
    ClearPoints();
    shapeKind = ShapeTriangle;
    const SbVec3f pts[] = {SbVec3f(0, 1, 0), SbVec3f(-1, -1, 0), SbVec3f(1, -1, 0)};
    for (int i = 0; i < 3; i++)
        InsertPoint(i, pts[i]);
    CloseCurve();
    currentIndex = 0;
}

void ExtrusionCurve::MakeSquare()
{
    ClearPoints();
    shapeKind = ShapeSquare;
    static const SbVec3f cw[] = {SbVec3f(-1, 1, 0), SbVec3f(-1, -1, 0), SbVec3f(1, -1, 0),
                                 SbVec3f(1, 1, 0)};
    static const SbVec3f counter[] = {SbVec3f(1, 1, 0), SbVec3f(1, -1, 0), SbVec3f(-1, -1, 0),
                                      SbVec3f(-1, 1, 0)};
    const SbVec3f *pts = m_node->ccw.getValue() ? counter : cw;
    for (int i = 0; i < 4; i++)
        InsertPoint(i, pts[i]);
    CloseCurve();
}

void ExtrusionCurve::makeArc(int kind, int points, float cwStart, float step)
{
    ClearPoints();
    shapeKind = kind;
    // Counter-clockwise arcs run backwards from 360 degrees.
    const bool counter = m_node->ccw.getValue();
    // For a semicircle both directions cover the same half: 180 up to 360 degrees, or 360 down to
    // 180, giving the same points in reverse order.
    float a = counter ? 360.0f : cwStart;
    for (int i = 0; i < points; i++) {
        InsertPoint(i, SbVec3f(std::cos(a * kDegree), std::sin(a * kDegree), 0));
        a += counter ? -step : step;
    }
}

void ExtrusionCurve::MakeCircle(int n)
{
    n = std::clamp(n, 2, 90);
    // The step is 360 / n, so the last point stops one step short of the first and none is
    // repeated. CloseCurve then appends a copy on a spine of three or more points: 17 points are
    // stored as 18. On a cross section it sets flags alone.
    makeArc(ShapeCircle, n, 0.0f, 360.0f / float(n));
    CloseCurve();
    currentIndex = 0;
    // Must come last, since ClearPoints and CloseCurve both set changed to 1 and the circle would
    // then count as edited.
    changed = 0;
}

void ExtrusionCurve::MakeSemicircle(int n)
{
    n = std::clamp(n, 2, 45);
    // n segments need n + 1 points: 9 gives ten points, 20 degrees apart. The curve is left open.
    makeArc(ShapeSemicircle, n + 1, 180.0f, 180.0f / float(n));
    currentIndex = 0;
    changed = 0;
}

void ExtrusionCurve::MakeLine()
{
    ClearPoints();
    shapeKind = ShapeLine;
    InsertPoint(0, SbVec3f(0, 0, 0));
    InsertPoint(1, SbVec3f(0, 1, 0));
    currentIndex = 0;
}

// ---------------------------------------------------------------- cross section

CrossSectionCurve::CrossSectionCurve(MwExtrusion *node) : ExtrusionCurve(node)
{
    m_copy = extrusionValuesOf<MwMFVec2f, SbVec2f>(node->crossSection);
}

int CrossSectionCurve::count() const
{
    return m_node->crossSection.getNum();
}

SbVec3f CrossSectionCurve::point(int index) const
{
    const SbVec2f &p = m_node->crossSection[index];
    return SbVec3f(p[0], p[1], 0);
}

void CrossSectionCurve::InsertPoint(int index, const SbVec3f &p)
{
    // An index equal to the count appends. changed is left to the caller, because the shape makers
    // insert through here too.
    index = std::clamp(index, 0, count());
    insertValue(m_node->crossSection, index, SbVec2f(p[0], p[1]));
    currentIndex = index;
}

void CrossSectionCurve::DeletePoint(int index)
{
    // With two points left, or an index out of range, the list stays as it is, yet the curve is
    // marked changed below.
    if (count() > 2 && index >= 0 && index < count()) {
        m_node->crossSection.deleteValues(index, 1);
        currentIndex = 0;
    }
    changed = 1;
}

void CrossSectionCurve::MovePoint(int index, const SbVec3f &p)
{
    if (index < 0 || index >= count())
        return;
    m_node->crossSection.set1Value(index, SbVec2f(p[0], p[1]));
    changed = 1;
}

bool CrossSectionCurve::IsClosed()
{
    const int n = count();
    // Looks at the points alone: closedFlag, which CloseCurve sets, plays no part for a cross
    // section.
    return n >= 2 && point(0) == point(n - 1);
}

void CrossSectionCurve::splitSegments()
{
    const int n = count();
    const std::vector<SbVec2f> copy = extrusionValuesOf<MwMFVec2f, SbVec2f>(m_node->crossSection);
    std::vector<SbVec2f> out;
    out.reserve(2 * n);
    for (int k = 0; k < n; k++) {
        out.push_back(copy[k]);
        // The modulo joins the last point to the first, so n points become 2n: a four-point square
        // gets eight.
        out.push_back((copy[k] + copy[(k + 1) % n]) * 0.5f);
    }
    setExtrusionValues(m_node->crossSection, out);
    currentIndex = 0;
}

void CrossSectionCurve::ClearPoints()
{
    ExtrusionCurve::ClearPoints();
    m_node->crossSection.setNum(0);
}

void CrossSectionCurve::UndoChanges()
{
    ClearPoints();
    setExtrusionValues(m_node->crossSection, m_copy);
    changed = 0;
}

// ---------------------------------------------------------------- spine

SpineCurve::SpineCurve(MwExtrusion *node) : ExtrusionCurve(node)
{
    m_spineCopy = extrusionValuesOf<MwMFVec3f, SbVec3f>(node->spine);
    m_scaleCopy = extrusionValuesOf<MwMFVec2f, SbVec2f>(node->scale);
    m_orientationCopy = extrusionValuesOf<MwMFRotation, SbRotation>(node->orientation);
}

int SpineCurve::count() const
{
    return m_node->spine.getNum();
}

SbVec3f SpineCurve::point(int index) const
{
    return m_node->spine[index];
}

// More than a query: a closed result also sets closedFlag and changed. From then on the flag alone
// keeps the spine closed until ClearPoints or the deletion of a closing end resets it.
bool SpineCurve::IsClosed()
{
    const int n = count();
    if (n < 2)
        return false;
    if (closedFlag || point(0) == point(n - 1)) {
        changed = 1;
        closedFlag = 1;
        return true;
    }
    return false;
}

void SpineCurve::CloseCurve()
{
    if (IsClosed())
        return;
    changed = 1;
    closedFlag = 1;
    // With fewer than three points nothing is appended, but the flag still marks the spine closed.
    if (count() >= 3) {
        insertValue(m_node->spine, count(), point(0));
        // Where every point had its own scale and orientation, the closing
        // copy takes those of the first point.
        const int n = count();
        // n was counted after the append, so n - 1 is the former number of points: 4 points with 4
        // scales give n = 5, and the copy goes to index 4. A shorter list, such as one shared
        // value, is left alone.
        if (m_node->scale.getNum() == n - 1) {
            const SbVec2f first = m_node->scale[0];
            m_node->scale.set1Value(n - 1, first);
        }
        if (m_node->orientation.getNum() == n - 1) {
            const SbRotation first = m_node->orientation[0];
            m_node->orientation.set1Value(n - 1, first);
        }
        afterChange();
    }
}

void SpineCurve::afterChange()
{
    const int n = count();
    if (IsClosed()) {
        // With 5 spine entries and 6 scales, a closed spine keeps 4, leaving out the closing copy,
        // while an open one is cut to 5 below.
        if (m_node->scale.getNum() > n)
            m_node->scale.setNum(n - 1);
        if (m_node->orientation.getNum() > n)
            m_node->orientation.setNum(n - 1);
    }
    // Never more scales or orientations than spine points: a value past the
    // last point would be written and read back as belonging to no point
    // (the first point of an empty spine, for one, takes the value it had).
    const int most = std::max(n, 1);
    if (m_node->scale.getNum() > most)
        m_node->scale.setNum(most);
    if (m_node->orientation.getNum() > most)
        m_node->orientation.setNum(most);
}

void SpineCurve::padValues(int n)
{
    MwMFVec2f &scale = m_node->scale;
    MwMFRotation &orientation = m_node->orientation;
    if (scale.getNum() == 0)
        scale.set1Value(0, SbVec2f(1, 1));
    if (orientation.getNum() == 0)
        orientation.set1Value(0, SbRotation(SbVec3f(0, 0, 1), 0));
    // The last value is copied out first: growing the list may move it.
    const SbVec2f lastScale = scale[scale.getNum() - 1];
    const SbRotation lastOrientation = orientation[orientation.getNum() - 1];
    while (scale.getNum() < n)
        scale.set1Value(scale.getNum(), lastScale);
    while (orientation.getNum() < n)
        orientation.set1Value(orientation.getNum(), lastOrientation);
}

void SpineCurve::insertValuesFrom(int from, int at)
{
    // Padding makes index from readable, and both values are copied before the insertion shifts
    // the lists. Inserting spine point 3 with a single scale stored pads the list to 3, then adds
    // the new value, giving 4.
    padValues(from + 1);
    const SbVec2f s = m_node->scale[from];
    const SbRotation r = m_node->orientation[from];
    insertValue(m_node->scale, std::min(at, m_node->scale.getNum()), s);
    insertValue(m_node->orientation, std::min(at, m_node->orientation.getNum()), r);
}

void SpineCurve::InsertPoint(int index, const SbVec3f &p)
{
    index = std::clamp(index, 0, count());
    insertValue(m_node->spine, index, p);
    // The new point takes its neighbour's scale and orientation; then the
    // lists are cut to the spine, so no value is left over past its end.
    insertValuesFrom(index > 0 ? index - 1 : 0, index);
    afterChange();
    currentIndex = index;
}

int SpineCurve::nearerEnd(const SbVec3f &p) const
{
    const int n = count();
    if (n == 0)
        return 0;
    const float toFirst = (p - point(0)).length(), toLast = (p - point(n - 1)).length();
    return toLast < toFirst ? n - 1 : 0;
}

void SpineCurve::AppendAtNearerEnd(const SbVec3f &p)
{
    const int n = count();
    bool first = false;
    if (n > 0)
        first = (p - point(n - 1)).length() > (p - point(0)).length();
    const int at = first ? 0 : n;
    // The source is the old index of the chosen end: 0 at the front, n - 1 at the back. On an
    // empty spine it is 0, and padValues supplies defaults if the lists are empty too.
    insertValuesFrom(first ? 0 : std::max(n - 1, 0), at);
    insertValue(m_node->spine, at, p);
    afterChange();
    currentIndex = at;
}

void SpineCurve::MovePoint(int index, const SbVec3f &p)
{
    const int n = count();
    changed = 1;
    if (index < 0 || index >= n)
        return;
    if (n > 1 && (index == 0 || index == n - 1) && IsClosed()) {
        // Both entries are written so that the first and last points stay equal, which DeletePoint
        // relies on to recognise the closing copy.
        m_node->spine.set1Value(0, p);
        m_node->spine.set1Value(n - 1, p);
    } else {
        m_node->spine.set1Value(index, p);
    }
}

void SpineCurve::RemoveScaleAndOrientation(int index)
{
    MwMFVec2f &scale = m_node->scale;
    MwMFRotation &orientation = m_node->orientation;
    if (index == -1) {
        // The first value survives for later points to copy. Below, a list holding one value is
        // likewise not emptied, and an index past a shorter list is ignored.
        if (scale.getNum() > 1)
            scale.setNum(1);
        if (orientation.getNum() > 1)
            orientation.setNum(1);
        return;
    }
    if (index < 0)
        return;
    if (scale.getNum() > 1 && index < scale.getNum())
        scale.deleteValues(index, 1);
    if (orientation.getNum() > 1 && index < orientation.getNum())
        orientation.deleteValues(index, 1);
}

void SpineCurve::DeletePoint(int index)
{
    const int n = count();
    if (n == 3 && IsClosed())
        return;
    if (n <= 2 || index < 0 || index >= n) {
        changed = 1;
        return;
    }
    if ((index == 0 || index == n - 1) && point(0) == point(n - 1)) {
        // The last entry goes first, while n - 1 is still its index. Deleting either end of A B C
        // D A leaves B C D.
        m_node->spine.deleteValues(n - 1, 1);
        m_node->spine.deleteValues(0, 1);
        // The closing copy is gone, with its scale and orientation: the
        // spine is open now.
        RemoveScaleAndOrientation(n - 1);
        RemoveScaleAndOrientation(0);
        closedFlag = 0;
    } else {
        m_node->spine.deleteValues(index, 1);
        RemoveScaleAndOrientation(index);
    }
    afterChange();
    if (m_deletingCurrent)
        currentIndex = index > 0 ? index - 1 : 0;
    // Deletions not made through DeleteCurrentPoint keep the index number, so it may now lie past
    // the end.
    currentIndex = std::clamp(currentIndex, 0, std::max(count() - 1, 0));
    changed = 1;
}

void SpineCurve::splitSegments()
{
    const int n = count();
    const std::vector<SbVec3f> copy = extrusionValuesOf<MwMFVec3f, SbVec3f>(m_node->spine);
    // By step k, k - 1 midpoints are already in, which puts the next at 2k - 1: a b c takes them
    // at 1 and 3, and n points become 2n - 1. InsertPoint also gives the midpoint the values of
    // its segment's first point.
    for (int k = 1; k < n; k++)
        InsertPoint(2 * k - 1, (copy[k - 1] + copy[k]) * 0.5f);
}

void SpineCurve::RemoveEveryOtherPoint()
{
    const int n = count();
    // The count is tested first: the closed test marks the curve changed.
    if (n == 3 && IsClosed())
        return;
    ExtrusionCurve::RemoveEveryOtherPoint();
}

void SpineCurve::ClearPoints()
{
    ExtrusionCurve::ClearPoints();
    m_node->spine.setNum(0);
    // The first scale and orientation stay, and InsertPoint spreads them to the points added next.
    RemoveScaleAndOrientation(-1);
}

void SpineCurve::UndoChanges()
{
    ClearPoints();
    setExtrusionValues(m_node->spine, m_spineCopy);
    setExtrusionValues(m_node->orientation, m_orientationCopy);
    setExtrusionValues(m_node->scale, m_scaleCopy);
    // Reset last, because ClearPoints raised it. closedFlag stays 0 until IsClosed finds the
    // restored ends equal.
    changed = 0;
}

bool SpineCurve::hasOwnScale(int index) const
{
    // With one scale stored for five points, just point 0 qualifies; -1 gives false.
    return index >= 0 && index < m_node->scale.getNum();
}
