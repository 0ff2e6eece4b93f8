// The normals a face set is drawn with while the face-set editor has it, in
// the editor's window and in the program's panes. The scene library would
// make them itself from the crease angle, but anew for the whole set on
// every change of a point; kept here, a moved point recomputes only the
// faces around it and the corners those faces touch. They are the library's
// normals: a face's own normal at each corner, averaged with those of the
// faces around the corner's point that meet it at less than the crease
// angle. The node's fields are not touched: what is saved stays as it was.
// A change of anything but the points' places drops the normals at once
// (the library makes its own until they are made again), so that no
// traversal meets normals of other faces.
#pragma once

#include <Inventor/SbLinear.h>

#include <cstdint>
#include <vector>

class MwCoordinate;
class MwIndexedFaceSet;
class SoNode;
class SoField;
class SoFieldSensor;
class SoNormal;
class SoNormalBinding;
class SoOneShotSensor;
class SoSensor;

class FaceSetShading {
public:
    FaceSetShading();
    ~FaceSetShading();
    FaceSetShading(const FaceSetShading &) = delete;
    FaceSetShading &operator=(const FaceSetShading &) = delete;

    // Gives `node` (nullptr: none) the normals to draw with, in every view
    // of it, and follows it from now on (the normals follow its changes
    // before the next redraw); the last node goes back to the library's.
    void attach(MwIndexedFaceSet *node);
    // Brings the normals up to the node now.
    void update();

    // One normal per corner, in the order of coordIndex without its -1
    // entries; empty while the library makes its own (the node has normals
    // of its own, or no points).
    const SoNormal *normals() const { return m_normal; }

private:
    static void facesChanged(void *data, SoSensor *);
    static void pointsChanged(void *data, SoSensor *);
    static void later(void *data, SoSensor *);
    void watch(SoFieldSensor *sensor, SoField *field);
    void clear();
    void buildAll(MwCoordinate *coord);
    void pointsMoved(const std::vector<int> &moved);
    SbVec3f faceNormal(int face) const;
    SbVec3f cornerNormal(int face, int point) const;

    MwIndexedFaceSet *m_node = nullptr;
    // At once on a change of the faces, the points or the node's other
    // fields that shape the normals; the update itself waits for the delay
    // queue (or for the next drag step or frame).
    std::vector<SoFieldSensor *> m_faceWatch;
    SoFieldSensor *m_pointWatch;
    SoOneShotSensor *m_later;
    SoNormal *m_normal;
    SoNormalBinding *m_binding;

    // What the normals were made from.
    MwCoordinate *m_coord = nullptr;
    std::vector<int32_t> m_coordIndex;
    std::vector<SbVec3f> m_points;
    bool m_ccw = true;
    float m_threshold = 1;   // cosine of the crease angle

    // Per face: its first position in coordIndex, its corner count and its
    // first corner's number; the faces around each point (offsets into
    // m_pointFaces, one more than there are points).
    std::vector<int> m_faceStart, m_faceLength, m_faceCorner;
    std::vector<int> m_pointFacesAt, m_pointFaces;
    std::vector<SbVec3f> m_faceNormals;
    // Faces and points visited in the present update carry its number.
    std::vector<unsigned> m_faceVisit, m_pointVisit;
    unsigned m_visit = 0;
};
