#include "nodes/MwBillboard.h"

#include <Inventor/SbLinear.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/elements/SoModelMatrixElement.h>
#include <Inventor/elements/SoViewVolumeElement.h>
#include <Inventor/nodes/SoTransform.h>

#include <cmath>

MwBillboard::MwBillboard()
{
    MW_ADD_FIELD(axisOfRotation, (0, 1, 0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(bboxCenter, (0, 0, 0), MW_FIELD);
    MW_ADD_FIELD(bboxSize, (-1, -1, -1), MW_FIELD);
    MW_ADD_EMPTY_FIELD(children, MW_EXPOSED_FIELD);
    startListSensor();
    // What the children look like depends on the viewer: never cache them.
    renderCaching.setValue(SoSeparator::OFF);
    matrixSetter = new SoTransform;
    matrixSetter->ref();
    MW_ADD_EMPTY_FIELD(addChildren, MW_EVENT_IN);
    MW_ADD_EMPTY_FIELD(removeChildren, MW_EVENT_IN);
    finishConstruction();
}

MwBillboard::~MwBillboard()
{
    matrixSetter->unref();
}

void MwBillboard::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    registerFamily();
}

MwBillboard *MwBillboard::duplicate() const
{
    MwBillboard *copy = duplicateChildren();
    copyFieldValue(copy->bboxCenter, bboxCenter);
    copyFieldValue(copy->bboxSize, bboxSize);
    copyFieldValue(copy->axisOfRotation, axisOfRotation);
    finishDuplicate(copy);
    return copy;
}

SbMatrix MwBillboard::facingMatrix(const SbMatrix &model, const SbViewVolume &view, const SbVec3f &axis)
{
    SbVec3f t, s;
    SbRotation unused, so;
    model.getTransform(t, unused, s, so, SbVec3f(0, 0, 0));

    SbRotation r = SbRotation::identity();
    if (axis == SbVec3f(0, 0, 0)) {
        r = view.getAlignRotation(FALSE);
    } else {
        SbVec3f a = axis;
        a.normalize();
        // The direction from the billboard to the eye; a parallel view has
        // one direction everywhere.
        SbVec3f v;
        if (view.getProjectionType() == SbViewVolume::ORTHOGRAPHIC)
            v = -view.getProjectionDirection();
        else
            v = view.getSightPoint(0.0f) - t;
        // Turn about the axis only: the +z axis and the eye direction, both
        // projected onto the plane normal to the axis, are brought together.
        const SbVec3f z(0, 0, 1);
        SbVec3f zp = z - a * a.dot(z);
        SbVec3f vp = v - a * a.dot(v);
        const float eps = 1e-6f;
        if (zp.length() > eps && vp.length() > eps) {
            zp.normalize();
            vp.normalize();
            const float angle = std::atan2(a.dot(zp.cross(vp)), zp.dot(vp));
            r = SbRotation(a, angle);
        }
        // Otherwise the axis points at the eye (or along +z): nothing to turn.
    }
    SbMatrix m;
    m.setTransform(t, r, s, so, SbVec3f(0, 0, 0));
    return m;
}

void MwBillboard::GLRenderBelowPath(SoGLRenderAction *action)
{
    SoState *state = action->getState();
    // The drawing changes with the view: caches around it must not keep it.
    SoCacheElement::invalidate(state);
    const SbMatrix model = SoModelMatrixElement::get(state);
    const SbMatrix facing = facingMatrix(model, SoViewVolumeElement::get(state), axisOfRotation.getValue());
    SoModelMatrixElement::set(state, matrixSetter, facing);
    SoSeparator::GLRenderBelowPath(action);
    SoModelMatrixElement::set(state, matrixSetter, model);
}

void MwBillboard::write(SoWriteAction *action)
{
    if (axisOfRotation.getValue() == SbVec3f(0, 1, 0))
        axisOfRotation.setDefault(TRUE);
    if (bboxSize.getValue() == SbVec3f(-1, -1, -1))
        bboxSize.setDefault(TRUE);
    if (bboxCenter.getValue() == SbVec3f(0, 0, 0))
        bboxCenter.setDefault(TRUE);
    MwGroupingNode::write(action);
}
