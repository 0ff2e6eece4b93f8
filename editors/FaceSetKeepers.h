// The IndexedFaceSet editor's upkeep of a face set's parallel lists: the
// paint slot and the colour binding, the colour clean-up and the completion
// of the colour, normal and texture-coordinate lists when the editor is
// accepted, the marked vertices that move together, and the properties the
// face page shows. Everything works on the node's fields directly.
#pragma once

#include <Inventor/SbColor.h>
#include <Inventor/SbVec3f.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editors/EditorGridNode.h"

class MwColor;
class MwCoordinate;
class MwIndexedFaceSet;
class SoMFInt32;

// The grey of unpainted faces and corners.
extern const SbColor kFaceGrey;

namespace faceset {

MwCoordinate *coordNode(const MwIndexedFaceSet *node);
MwColor *colorNode(const MwIndexedFaceSet *node);
int pointCount(const MwIndexedFaceSet *node);
// An index list that gives nothing: no entries, or the single -1 that a
// face set starts with.
bool isEmpty(const SoMFInt32 &list);
// Back to that single -1, as a face set read without the list has it.
void resetList(SoMFInt32 &list);
// Number of -1 entries; with `runsOnce` a run of them counts once.
int faceEnds(const SoMFInt32 &coordIndex, bool runsOnce);
// Largest entry, -1 for an empty list.
int largest(const SoMFInt32 &list);
// Makes a per-vertex list as long as coordIndex: an empty one becomes a copy
// of coordIndex (what an empty list means), a short one is filled with
// `fill`, and every position where coordIndex ends a face gets -1.
void padPerVertex(SoMFInt32 &list, const SoMFInt32 &coordIndex, int32_t fill);
// Inserts or deletes entry `at` when it lies inside (insert: at the end too).
void insertAt(SoMFInt32 &list, int at, int32_t value);
void deleteAt(SoMFInt32 &list, int at);

}  // namespace faceset

// A keeper of one of a face set's lists: it holds the node it keeps.
class FaceListKeeper {
public:
    FaceListKeeper() = default;
    ~FaceListKeeper();
    FaceListKeeper(const FaceListKeeper &) = delete;
    FaceListKeeper &operator=(const FaceListKeeper &) = delete;
    void Attach(MwIndexedFaceSet *node);

protected:
    MwIndexedFaceSet *m_node = nullptr;
};

class FaceColorKeeper : public FaceListKeeper {
public:
    ~FaceColorKeeper();
    void Attach(MwIndexedFaceSet *node);
    void AddPaintSlot();
    void DropColors();
    void ToPerFace();
    void ToPerVertex();
    void FixColors();
    // Merges equal colours, then drops unreferenced ones unless
    // STRICT_COLOR_REMOVAL begins with "y".
    void CleanColors();
    void MergeDuplicateColors();
    void MergeColor(int from, int into);
    void RemoveUnreferencedColors();
    // The colour that the built node shows at `position` (a corner with
    // per-vertex colours, a face otherwise); an index outside the list falls
    // back to colour 0, as the drawn node does.
    SbColor ColorAt(int position) const;
    // TRUE when every corner (per-vertex colours) or face (per face) shows
    // the paint slot's colour: a change of binding, which paints the whole
    // face set in that colour, then loses nothing.
    bool ShowsOnlyPaintSlot() const;

    int paintSlot = 0;

private:
    MwColor *m_color = nullptr;
};

class FaceNormalKeeper : public FaceListKeeper {
public:
    void FixNormals();
};

class FaceTexCoordKeeper : public FaceListKeeper {
public:
    void FixTexCoords();
};

class FaceSetKeepers {
public:
    explicit FaceSetKeepers(MwIndexedFaceSet *node = nullptr);

    void Retarget(MwIndexedFaceSet *node);
    void ConvertColorsToPerFace(bool keep);
    void ConvertColorsToPerVertex(bool keep);
    void FixAll();

    FaceColorKeeper &colors() { return m_colors; }
    const FaceColorKeeper &colors() const { return m_colors; }
    FaceNormalKeeper &normals() { return m_normals; }
    FaceTexCoordKeeper &texCoords() { return m_texCoords; }

private:
    FaceColorKeeper m_colors;
    FaceNormalKeeper m_normals;
    FaceTexCoordKeeper m_texCoords;
    // The node itself, let go of before the keepers.
    FaceListKeeper m_held;
};

// Vertices marked with the select tool; the last one marked is the anchor a
// move follows.
class MarkedVertexList {
public:
    bool Add(int index);
    void Clear() { m_indices.clear(); }
    void MoveTo(MwCoordinate *points, const SbVec3f &target) const;
    const std::vector<int32_t> &indices() const { return m_indices; }
    int count() const { return int(m_indices.size()); }

private:
    std::vector<int32_t> m_indices;
};

// What the face page shows and sets; a crease angle of "-1" is left alone.
struct FaceSetProperties {
    std::string creaseAngle = "-1";
    bool solid = false;
    bool convex = false;
    bool ccw = false;
};

// The extent of a face set's points, for the reference grid: the points of
// its coordinate node, which the built face set holds as a child.
class FaceSetExtentProvider : public CoordinateExtentProvider {
public:
    explicit FaceSetExtentProvider(MwIndexedFaceSet *node);
};
