#pragma once

#include "nodes/MwGroupingNode.h"

#include <Inventor/fields/SoSFVec3f.h>

class SbMatrix;
class SbViewVolume;
class SoTransform;

// The VRML Billboard: a group whose children turn towards the viewer each
// time it is drawn. Picking, bounding boxes and the other traversals see the
// children unrotated.
//
// axisOfRotation  0 1 0
// bboxCenter      0 0 0
// bboxSize        -1 -1 -1
// children        []
class MwBillboard : public MwGroupingNode<MwBillboard> {
public:
    static constexpr bool kMovesLightsFirst = false;
    static constexpr bool kHandsItselfToDragSensors = true;

    MwBillboard();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFVec3f axisOfRotation;
    SoSFVec3f bboxCenter;
    SoSFVec3f bboxSize;
    MwChildren children;
    // eventIns of every grouping node: worlds bind and route them; the
    // editor changes children through its own operations.
    MwChildren addChildren;
    MwChildren removeChildren;

    MwBillboard *duplicate() const;

    // The model matrix the children are drawn with: `model` keeps its
    // translation, scale and scale orientation, its rotation gives way to the
    // one that faces the viewer of `view` (about `axis`, or fully when the
    // axis is 0 0 0).
    static SbMatrix facingMatrix(const SbMatrix &model, const SbViewVolume &view, const SbVec3f &axis);

    void GLRenderBelowPath(SoGLRenderAction *action) override;
    void write(SoWriteAction *action) override;

protected:
    ~MwBillboard() override;

private:
    SoTransform *matrixSetter = nullptr;   // the node that sets the model matrix while drawing
};
