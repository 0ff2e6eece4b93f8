#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/SbBox3f.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoSeparator.h>

class SoDragger;
class SoFieldSensor;
class SoSensor;
class SoTransform;
class SoTransformManip;
class SbRotation;

// The VRML Transform. Its library children are always two nodes: a transform
// node that follows the VRML fields (or a manipulator standing in its place)
// and an inner group holding the VRML children (the node itself is the
// separator that keeps the transform from the nodes after it). The child operations
// below work on the VRML children. findChild and getNumChildren deliberately
// do not override the library's const versions, which the library itself
// calls to walk the real child list; the library list is changed only
// through qualified SoGroup calls or the child list itself.
//
// bboxCenter        0 0 0
// bboxSize          -1 -1 -1
// translation       0 0 0
// rotation          0 0 1 0
// scale             1 1 1
// scaleOrientation  0 0 1 0
// center            0 0 0
// children          []
class MwTransform : public MwNode<MwTransform, SoSeparator> {
public:
    MwTransform();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFVec3f bboxCenter;
    SoSFVec3f bboxSize;
    SoSFVec3f translation;
    SoSFRotation rotation;
    SoSFVec3f scale;
    SoSFRotation scaleOrientation;
    SoSFVec3f center;
    MwChildren children;
    // eventIns of every grouping node: worlds bind and route them; the
    // editor changes children through its own operations.
    MwChildren addChildren;
    MwChildren removeChildren;

    // Child operations on the VRML children (kept in step with the inner group).
    void insertChild(SoNode *node, int index) override;
    virtual int findChild(SoNode *node);
    virtual int getNumChildren();
    void removeChild(SoNode *node) override;
    void removeChild(int index) override;
    void removeAllChildren() override;
    virtual void syncChildren();
    void replaceChild(SoNode *oldNode, SoNode *newNode) override;
    void replaceChild(int index, SoNode *newNode) override;
    void addChild(SoNode *node) override;
    virtual MwTransform *duplicate();

    void attachDragSensors();

    // Manipulators: kind 1 transformer, 2 centerball, anything else removes.
    SoNode *setManipulator(int kind);
    SoNode *setManipulatorWithCallbacks(int kind, SoNode *translationTarget, SoNode *rotationTarget,
                                        SoNode *scaleTarget);
    SoNode *getManipulatorDragger() const;
    int getManipulatorKind() const { return manipKind; }
    SoTransformManip *getManipulator() const { return manip; }
    SoTransform *getTransformNode() const { return transformNode; }
    SoGroup *getInnerGroup() const { return inner; }
    SbBool isDragging() const { return dragging; }

    // The dragger callbacks the node puts on its manipulator's dragger.
    static void dragStartCB(void *data, SoDragger *dragger);
    static void dragMotionCB(void *data, SoDragger *dragger);
    static void dragFinishCB(void *data, SoDragger *dragger);

    // Key targets are interpolators: the interpolator classes install these
    // to take a dragged value as the value of their current key.
    static void (*setPositionKeyValue)(SoNode *interpolator, const SbVec3f &value);
    static void (*setOrientationKeyValue)(SoNode *interpolator, const SbRotation &value);

    // Size changes of the bounding boxes met, shared by all Transforms.
    static int bboxChangeCount;

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;
    void getBoundingBox(SoGetBoundingBoxAction *action) override;
    void doAction(SoAction *action) override;
    void notify(SoNotList *list) override;

protected:
    ~MwTransform() override;

private:
    void createManipulator(int kind);
    void removeManipulator();
    SoNode *attachOrRemove(int kind);
    // Copies the changed field (nullptr: all five) into the transform node.
    void copyToTransformNode(const SoField *changed);
    void fillInner();
    // The library children become [transform node, inner group].
    void setLibraryChildren();
    void setKeyTarget(SoNode *&slot, SoNode *node);
    static void fieldCB(void *data, SoSensor *sensor);

    SoTransform *transformNode = nullptr;
    SoGroup *inner = nullptr;
    int manipKind = -1;
    SoTransformManip *manip = nullptr;
    SoDragger *dragger = nullptr;
    SoNode *translationTarget = nullptr;
    SoNode *rotationTarget = nullptr;
    SoNode *scaleTarget = nullptr;
    SbBool dragging = FALSE;
    bool readingBody = false;
    SbBox3f lastBox;
    SoFieldSensor *sensors[6] = {};
};
