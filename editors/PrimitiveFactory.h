// The fixed shapes that the face page's shape tools put into a face set.
#pragma once

#include <Inventor/SbVec3f.h>

class MwIndexedFaceSet;
class SoMFInt32;
class SoMFVec3f;

class PrimitiveFactory {
public:
    // Empties the points and coordIndex and drops the colour node.
    static void ResetFaceSet(MwIndexedFaceSet *set);
    // Adds a corner at p, reusing an equal point already there.
    static void AddPoint(MwIndexedFaceSet *set, const SbVec3f &p);
    static void EndFace(MwIndexedFaceSet *set);

    // Each returns a new, unreferenced face set with its own coordinates.
    MwIndexedFaceSet *MakeTriangle() const;
    MwIndexedFaceSet *MakeCircle() const;
    MwIndexedFaceSet *MakeSquare() const;
    MwIndexedFaceSet *MakeCone() const;
    MwIndexedFaceSet *MakeBox() const;
    MwIndexedFaceSet *MakeSphere() const;
    MwIndexedFaceSet *MakeCylinder() const;
    // By tool order: 0 Triangle, 1 Circle, 2 Square, 3 Cone, 4 Box, 5 Sphere,
    // 6 Cylinder; nullptr for any other type.
    MwIndexedFaceSet *Make(int type) const;

    // A sphere of n rings from pole to pole, 2n points a ring.
    static void BuildSphereMesh(float radius, int n, SoMFVec3f &points, SoMFInt32 &index);
};
