// The reference grid behind a shape in the geometry editors' windows: grey
// lines in the x-y plane and a green x and y axis, sized from the shape's
// extent and spread to fill the view as the user zooms.
#pragma once

#include <Inventor/SbVec3f.h>
#include <Inventor/nodes/SoSwitch.h>

class SbViewVolume;
class SoArray;
class SoCoordinate3;

// The extent of a shape: each query returns the whole extreme point.
class ExtentProvider {
public:
    virtual ~ExtentProvider() = default;
    virtual SbVec3f getMinX() = 0;
    virtual SbVec3f getMaxX() = 0;
    virtual SbVec3f getMinY() = 0;
    virtual SbVec3f getMaxY() = 0;
    virtual SbVec3f getMinZ() = 0;
    virtual SbVec3f getMaxZ() = 0;
};

// The extent of the points a geometry node generated (its first inner
// SoCoordinate3, or the node itself when it is one). No points: (0, 0, 0).
// Ties go to the earliest point.
class CoordinateExtentProvider : public ExtentProvider {
public:
    explicit CoordinateExtentProvider(SoNode *geometry);
    ~CoordinateExtentProvider() override;
    CoordinateExtentProvider(const CoordinateExtentProvider &) = delete;
    CoordinateExtentProvider &operator=(const CoordinateExtentProvider &) = delete;

    SbVec3f getMinX() override { return extreme(0, false); }
    SbVec3f getMaxX() override { return extreme(0, true); }
    SbVec3f getMinY() override { return extreme(1, false); }
    SbVec3f getMaxY() override { return extreme(1, true); }
    SbVec3f getMinZ() override { return extreme(2, false); }
    SbVec3f getMaxZ() override { return extreme(2, true); }

private:
    SbVec3f extreme(int axis, bool largest) const;
    SoNode *m_geometry;
};

// Extreme point of a list of points along an axis: the earliest of equal
// points wins; (0, 0, 0) for no points.
SbVec3f extremePoint(const SbVec3f *points, int count, int axis, bool largest);

// A switch that builds its own children (it keeps the switch's type: the
// editors only render it and set whichChild). After build:
// [extra1] [extra2] binding, grid colour, vertical array, horizontal array,
// axis colour, axis points, axis lines.
class EditorGridNode : public SoSwitch {
public:
    EditorGridNode();

    void build(ExtentProvider &provider, const SbViewVolume &view, SoNode *extra1 = nullptr,
               SoNode *extra2 = nullptr);
    void rebuild(ExtentProvider &provider, const SbViewVolume &view);
    void fitToView(const SbViewVolume &view);
    static void computeBounds(ExtentProvider &provider, float &xLo, float &yLo, float &xHi, float &yHi,
                              float &unit);
    void setSpacingFromView(const SbViewVolume &view);
    void growHorizontalLines(const SbViewVolume &view);
    void growVerticalLines(const SbViewVolume &view);

    SoArray *horizontalArray() const { return m_hArray; }
    SoArray *verticalArray() const { return m_vArray; }
    SoCoordinate3 *horizontalLine() const { return m_hPoints; }
    SoCoordinate3 *verticalLine() const { return m_vPoints; }

protected:
    ~EditorGridNode() override;

private:
    void growLine(SoCoordinate3 *line, int axis, const SbViewVolume &view);
    SoArray *m_hArray;
    SoArray *m_vArray;
    SoCoordinate3 *m_hPoints;
    SoCoordinate3 *m_vPoints;
    SoNode *m_extra1 = nullptr;
    SoNode *m_extra2 = nullptr;
};
