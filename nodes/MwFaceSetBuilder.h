// Shared pieces of the nodes that build a library indexed shape (the indexed
// face set, the indexed line set and the elevation grid). Only their sources
// include this file.
#pragma once

#include "nodes/MwIndexedFaceSet.h"

#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedShape.h>
#include <Inventor/nodes/SoSubNode.h>

// A library indexed shape whose rendering, picking and callback traversals go
// through an MwIndexGuard: where the guard finds indices outside the lists
// they point into, its checked stand-in is traversed in place of the shape.
template <class Shape>
class MwGuardedShape : public Shape {
public:
    void GLRender(SoGLRenderAction *action) override
    {
        SoIndexedShape *n = guard.begin(action, this);
        if (n == this)
            Shape::GLRender(action);
        else
            n->GLRender(action);
        guard.end(action);
    }
    void rayPick(SoRayPickAction *action) override
    {
        SoIndexedShape *n = guard.begin(action, this);
        if (n == this)
            Shape::rayPick(action);
        else
            n->rayPick(action);
        guard.end(action);
    }
    void callback(SoCallbackAction *action) override
    {
        SoIndexedShape *n = guard.begin(action, this);
        if (n == this)
            Shape::callback(action);
        else
            n->callback(action);
        guard.end(action);
    }

protected:
    // `lines`: the guarded shape is a line set.
    explicit MwGuardedShape(bool lines) : guard(lines) {}
    ~MwGuardedShape() override {}

    MwIndexGuard guard;
};

// The library face set that IndexedFaceSet and ElevationGrid build: the
// library's own, kept from reading outside the lists its indices point into.
class MwCheckedFaceSet : public MwGuardedShape<SoIndexedFaceSet> {
    SO_NODE_HEADER(MwCheckedFaceSet);

public:
    static void initClass();
    MwCheckedFaceSet();

    // The shape hints, crease angle and material binding the face set puts
    // into the state itself before each traversal (an IndexedFaceSet's
    // fields: nodes of their own would cost more than the face set).
    // Values of SoShapeHints and SoMaterialBinding.
    void setHints(int vertexOrdering, int shapeType, int faceType, float creaseAngle, int materialBinding);
    bool hasHints() const { return hinted; }
    int getVertexOrdering() const { return ordering; }
    int getShapeType() const { return shapeType; }
    int getFaceType() const { return faceType; }
    float getCreaseAngle() const { return crease; }
    int getMaterialBinding() const { return binding; }

    void GLRender(SoGLRenderAction *action) override;
    void rayPick(SoRayPickAction *action) override;
    void callback(SoCallbackAction *action) override;
    void getPrimitiveCount(SoGetPrimitiveCountAction *action) override;

protected:
    ~MwCheckedFaceSet() override;

private:
    void applyHints(SoAction *action);

    float crease = 0;
    bool hinted = false;
    signed char ordering = 0, shapeType = 0, faceType = 0, binding = 0;
};

namespace mwfaceset {
// Replaces `to` by `from` only when they differ (no needless notification).
template <class F>
void copyList(F &to, const F &from)
{
    if (to == from)
        return;
    to.setNum(from.getNum());
    if (from.getNum() > 0)
        to.setValues(0, from.getNum(), from.getValues(0));
}
}  // namespace mwfaceset
