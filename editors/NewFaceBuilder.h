// The outline of a face the user is drawing with the select tool: a red
// polyline with a marker per point, shown under the editing window's builder
// switch, and its commit into the face set as new points and one new face.
#pragma once

#include <Inventor/SbVec3f.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "editors/PrimitiveFactory.h"

class MwIndexedFaceSet;
class SoBaseColor;
class SoCoordinate3;
class SoIndexedLineSet;
class SoSwitch;

class NewFaceBuilder {
public:
    explicit NewFaceBuilder(SoSwitch *outlineSwitch);
    ~NewFaceBuilder();
    NewFaceBuilder(const NewFaceBuilder &) = delete;
    NewFaceBuilder &operator=(const NewFaceBuilder &) = delete;

    void Clear();
    void Unhighlight();
    // The first outline point within `tolerance` (squared distance) of p;
    // with `highlight` it takes the hover colour.
    bool HitTest(const SbVec3f &p, float tolerance, bool highlight);
    // `existing`: p is a vertex of the face set.
    void AddPoint(const SbVec3f &p, bool existing);
    bool IsClosingPoint(const SbVec3f &p, float tolerance) const;
    // TRUE when `vertex` shares an edge of the overlay with the vertex on
    // which the outline started.
    bool ClosesAgainstEdge(MwIndexedFaceSet *node, SoIndexedLineSet *edges, int vertex) const;
    void Commit(MwIndexedFaceSet *node, int colorSlot);
    PrimitiveFactory &GetFactory() { return m_factory; }

    int pointCount() const;
    SbVec3f point(int i) const;
    int currentPoint() const { return m_current; }
    int highlightedPoint() const { return m_highlighted; }
    bool isExisting(int i) const { return i >= 0 && i < m_flagCount && m_flags[i] != 0; }
    int flagCapacity() const { return int(m_flags.size()); }
    SoCoordinate3 *points() const { return m_points; }
    SoBaseColor *pointColors() const { return m_colors; }

private:
    void setColor(int i, const SbVec3f &rgb);
    int m_flagCount = 0;
    std::vector<uint8_t> m_flags;   // grows five entries at a time
    PrimitiveFactory m_factory;
    int m_highlighted = -1;
    int m_current = -1;
    SoCoordinate3 *m_points = nullptr;
    SoBaseColor *m_colors = nullptr;
    SoSwitch *m_switch = nullptr;
};
