/*
 * Holds a bindable place and works out where it stands in world space, for a viewer to copy to its
 * camera. A change of set_bind reaches setBindCB through a sensor, which updates isBound and hands
 * the node to the views. getWorldPosition and applyToCamera both run computePlacement, which
 * leaves its result in the placement transform that getPlacement reads, so getPlacement answers
 * for the root used last. Reading and writing share the default flag of position, which tells a
 * given 0 0 10 from an absent one.
 */
#include "nodes/MwViewpoint.h"

#include "core/MwEditorHooks.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoGetMatrixAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/sensors/SoFieldSensor.h>

MwViewpoint::MwViewpoint()
{
    MW_ADD_FIELD(set_bind, (FALSE), MW_EVENT_IN);
    MW_ADD_FIELD(fieldOfView, (0.785398f), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(jump, (TRUE), MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(orientation, MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD_DEFAULT(position, (0, 0, 10), MW_EXPOSED_FIELD);
    cameraName.setValue("");
    addMemberField(cameraName, "description", MW_EXPOSED_FIELD);
    MW_ADD_FIELD(bindTime, (SbTime(0.0)), MW_EVENT_OUT);
    MW_ADD_FIELD(isBound, (FALSE), MW_EVENT_OUT);

    // A field sensor at its default priority is queued, so setBindCB runs when the delay queue is
    // next processed, not inside setValue, and quick changes in a row give one call.
    bindSensor = new SoFieldSensor(&MwViewpoint::setBindCB, this);
    bindSensor->attach(&set_bind);
    placement = new SoTransform;
    placement->ref();
    finishConstruction();
}

MwViewpoint::~MwViewpoint()
{
    delete bindSensor;
    placement->unref();
}

void MwViewpoint::setBindCB(void *data, SoSensor *)
{
    MwViewpoint *self = static_cast<MwViewpoint *>(data);
    self->isBound.setValue(self->set_bind.getValue() ? TRUE : FALSE);
    mwBindNodeInViews(self);
}

bool MwViewpoint::computePlacement(SoNode *root, const SbViewportRegion &region)
{
    if (!root)
        return false;
    SoSearchAction search;
    search.setNode(this);
    search.setInterest(SoSearchAction::FIRST);
    // Looks under the unselected children of switches too, which a plain search would pass over.
    search.setSearchingAll(TRUE);
    search.apply(root);
    SoPath *path = search.getPath();
    if (!path)
        return false;
    path->ref();
    SoGetMatrixAction getMatrix(region);
    getMatrix.apply(path);
    path->unref();

    SbMatrix own;
    own.setTransform(position.getValue(), orientation.getValue(), SbVec3f(1, 1, 1));
    placement->setMatrix(getMatrix.getMatrix());
    // multLeft applies own before the parents' matrix. With a parent translation of 5 0 0 and
    // position 0 0 10 the translation becomes 5 0 10.
    placement->multLeft(own);
    return true;
}

void MwViewpoint::getWorldPosition(SbRotation &worldOrientation, SbVec3f &worldPosition, SoNode *root,
                                   const SbViewportRegion &region)
{
    if (computePlacement(root, region))
        getPlacement(worldOrientation, worldPosition);
}

void MwViewpoint::applyToCamera(SoNode *root, SoCamera *camera, const SbViewportRegion &region)
{
    // The placement is computed before the camera is checked, so getPlacement is up to date even
    // after a call with a null camera.
    if (!computePlacement(root, region) || !camera)
        return;
    SbRotation r;
    SbVec3f p;
    getPlacement(r, p);
    camera->position.setValue(p);
    camera->orientation.setValue(r);
    if (camera->isOfType(SoPerspectiveCamera::getClassTypeId()))
        static_cast<SoPerspectiveCamera *>(camera)->heightAngle.setValue(fieldOfView.getValue());
}

void MwViewpoint::getPlacement(SbRotation &worldOrientation, SbVec3f &worldPosition) const
{
    worldOrientation = placement->rotation.getValue();
    worldPosition = placement->translation.getValue();
}

SbBool MwViewpoint::readInstance(SoInput *in, unsigned short)
{
    // A body without a position keeps the VRML default, 0 0 10, and does
    // not write it; a position the world gives is written, whatever it is.
    position.setValue(0.0f, 0.0f, 10.0f);
    // Has to follow setValue, which clears the flag. A position found in the body clears it again.
    position.setDefault(TRUE);
    return MwDataLink::readInstance(in);
}

void MwViewpoint::write(SoWriteAction *action)
{
    if (countingPass(action))
        return;
    SoOutput *out = action->getOutput();
    if (MwDataLink::writeHeader(out, this))
        return;
    // An identity orientation is left out, and so is the VRML default
    // position 0 0 10 unless the world gave it (some readers take a missing
    // position for 0 0 0). Every other position is written, 0 0 0 included.
    SbVec3f axis;
    float angle = 0;
    orientation.getValue().getValue(axis, angle);
    if (angle == 0.0f)
        orientation.setDefault(TRUE);
    // Only the value 0 0 10 is left to the flag as readInstance set it.
    if (position.getValue() != SbVec3f(0, 0, 10))
        position.setDefault(FALSE);
    writeFields(out, TRUE);
    MwDataLink::writeFooter(out);
}

void MwViewpoint::doAction(SoAction *) {}
void MwViewpoint::GLRender(SoGLRenderAction *) {}
void MwViewpoint::callback(SoCallbackAction *) {}
