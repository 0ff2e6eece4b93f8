// The curve operations of the Extrusion editor, on the node itself and
// without any widget: the cross section (2-D outline, always drawn closed)
// and the spine (3-D polyline whose points own a scale and an orientation
// value). The node's lists are the only store of the points; the editing
// windows draw them after every operation.
#pragma once

#include <Inventor/SbRotation.h>
#include <Inventor/SbVec2f.h>
#include <Inventor/SbVec3f.h>

#include <vector>

class MwExtrusion;

// Two points are equal within t when their squared distance is at most t.
bool extrusionPointsEqual(const SbVec3f &a, const SbVec3f &b, float t);

class ExtrusionCurve {
public:
    // The last generated shape.
    enum ShapeKind { ShapeTriangle = 0, ShapeCircle = 1, ShapeSquare = 2, ShapeLine = 3,
                     ShapeSemicircle = 4, ShapeNone = 6 };

    explicit ExtrusionCurve(MwExtrusion *node);   // references the node
    virtual ~ExtrusionCurve();
    ExtrusionCurve(const ExtrusionCurve &) = delete;
    ExtrusionCurve &operator=(const ExtrusionCurve &) = delete;

    MwExtrusion *node() const { return m_node; }

    // Points as the window draws them: a cross-section point (x, z) is (x, y, 0).
    virtual int count() const = 0;
    virtual SbVec3f point(int index) const = 0;
    // The first point equal to p within t, or -1.
    int findPoint(const SbVec3f &p, float t) const;
    // A click that picked p on the curve: the point there becomes current,
    // or p is inserted at `segmentIndex` (right after the picked segment's
    // first point) and becomes current. Returns the current index.
    int SelectOrInsert(const SbVec3f &p, int segmentIndex, float t);

    virtual void InsertPoint(int index, const SbVec3f &p) = 0;
    virtual void DeletePoint(int index) = 0;
    // Deletes the current point, the current index stepping back to the
    // point before it.
    void DeleteCurrentPoint();
    virtual void MovePoint(int index, const SbVec3f &p) = 0;
    virtual bool IsClosed();
    virtual void CloseCurve();
    // "Insert a vertex": an untouched circle or semicircle is made again with
    // twice its points; otherwise, up to 100 points, every segment is split.
    void InsertMidpoints();
    // "Remove every other vertex": an untouched circle or semicircle is made
    // again with half its points; otherwise every odd point goes.
    virtual void RemoveEveryOtherPoint();
    virtual void ClearPoints();
    // The curve as it was when this object was made.
    virtual void UndoChanges() = 0;

    void MakeTriangle();
    void MakeSquare();
    void MakeCircle(int n);       // n clamped to 2..90
    void MakeSemicircle(int n);   // n clamped to 2..45, n + 1 points
    void MakeLine();
    void MakeDefaultCircle() { MakeCircle(17); }
    void MakeDefaultSemicircle() { MakeSemicircle(9); }

    int currentIndex = 0;
    int shapeKind = ShapeNone;
    int changed = 0;      // points changed since the last circle or semicircle
    int closedFlag = 0;

protected:
    // Whether the last shape was a circle or semicircle left untouched
    // (refine and thin regenerate those instead of editing their points).
    bool untouchedRoundShape() const;
    void regenerateRoundShape(int n);
    // A fresh curve of `points` points on the unit circle, `step` degrees
    // apart, starting at cwStart (clockwise) or 360 (counter-clockwise).
    void makeArc(int kind, int points, float cwStart, float step);
    // Inserts the midpoint of every segment after its first point.
    virtual void splitSegments() = 0;

    MwExtrusion *m_node;
    bool m_deletingCurrent = false;
};

class CrossSectionCurve : public ExtrusionCurve {
public:
    explicit CrossSectionCurve(MwExtrusion *node);

    int count() const override;
    SbVec3f point(int index) const override;
    void InsertPoint(int index, const SbVec3f &p) override;
    void DeletePoint(int index) override;   // keeps at least 2 points
    void MovePoint(int index, const SbVec3f &p) override;
    bool IsClosed() override;
    void ClearPoints() override;
    void UndoChanges() override;

protected:
    void splitSegments() override;   // the closing segment too

private:
    std::vector<SbVec2f> m_copy;
};

class SpineCurve : public ExtrusionCurve {
public:
    explicit SpineCurve(MwExtrusion *node);

    int count() const override;
    SbVec3f point(int index) const override;
    // The new point takes the scale and orientation of the point before it
    // (of point 0 when it goes first).
    void InsertPoint(int index, const SbVec3f &p) override;
    // A closed spine loses both copies of its closing point when an end is
    // deleted; a closed 3-entry spine keeps its points.
    void DeletePoint(int index) override;
    // The ends of a closed spine move together.
    void MovePoint(int index, const SbVec3f &p) override;
    bool IsClosed() override;
    void CloseCurve() override;   // appends a copy of the first point
    void RemoveEveryOtherPoint() override;   // a closed 3-entry spine stays
    void ClearPoints() override;
    void UndoChanges() override;

    // Adds p at the end nearer to it (the last on a tie) with that end's
    // scale and orientation; the new point becomes current.
    void AppendAtNearerEnd(const SbVec3f &p);
    // The end a click at p would extend: 0, or the last index when nearer.
    int nearerEnd(const SbVec3f &p) const;
    // -1: scale and orientation keep only their first value.
    void RemoveScaleAndOrientation(int index);
    // A point can be chosen on the Scale/Rotate page only with a scale value
    // of its own.
    bool hasOwnScale(int index) const;

protected:
    void splitSegments() override;   // no segment joins the last point to the first

private:
    // Scale and orientation get at least `n` values, repeating their last
    // one (or the default when empty), so no read runs past their end.
    void padValues(int n);
    void insertValuesFrom(int from, int at);
    void afterChange();   // trims the values of a closed spine

    // The curve and its values when this object was made.
    std::vector<SbVec3f> m_spineCopy;
    std::vector<SbVec2f> m_scaleCopy;
    std::vector<SbRotation> m_orientationCopy;
};
