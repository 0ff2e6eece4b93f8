/*
 * Holds the steps the sensor nodes have in common. A box sensor first asks sensingView for the
 * view volume and model matrix, tests a point with boxContains and ends with reportActive, which
 * turns the answer into events. The drag sensors use the rest: setDragHandle to choose what is
 * grabbed, watchField to follow a field, and dragSpace to bring the pointer into the dragger's
 * space.
 */
#include "nodes/MwSensorSupport.h"

#include <Inventor/SbLine.h>
#include <Inventor/SbViewVolume.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/elements/SoModelMatrixElement.h>
#include <Inventor/draggers/SoDragger.h>
#include <Inventor/elements/SoViewVolumeElement.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/misc/SoState.h>
#include <Inventor/nodekits/SoInteractionKit.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <cmath>

namespace MwSensorSupport {

bool testModeOn()
{
    auto *f = static_cast<SoSFBool *>(SoDB::getGlobalField(SbName("MwTestMode")));
    return f && f->getValue();
}

SbTime now()
{
    return MwRuntime::realTimeField ? MwRuntime::realTimeField->getValue() : SbTime::getTimeOfDay();
}

void renderEveryFrame(SoGLRenderAction *action)
{
    // A cached separator would skip the sensor.
    SoCacheElement::invalidate(action->getState());
}

bool sensingView(SoAction *action, const SbVec3f &center, const SbViewVolume *&vv, const SbMatrix *&model)
{
    // Comes before the test-mode check, so the centre is reported with test mode off too.
    if (action->isOfType(SoGetBoundingBoxAction::getClassTypeId())) {
        static_cast<SoGetBoundingBoxAction *>(action)->setCenter(center, FALSE);
        return false;
    }
    if (!testModeOn())
        return false;
    SoState *state = action->getState();
    // Not every action enables these elements, and reading one that is not enabled is invalid.
    if (!state || !state->isElementEnabled(SoViewVolumeElement::getClassStackIndex())
        || !state->isElementEnabled(SoModelMatrixElement::getClassStackIndex()))
        return false;
    // Both pointers lead into the traversal state, so they are good only during the current visit
    // and must not be kept.
    vv = &SoViewVolumeElement::get(state);
    model = &SoModelMatrixElement::get(state);
    return true;
}

SbVec3f halfExtents(const SbVec3f &size)
{
    SbVec3f half = size * 0.5f;
    // A negative size would put the lower bound above the upper one: -4 becomes a half extent of
    // 2, not -2.
    for (int i = 0; i < 3; i++)
        half[i] = std::fabs(half[i]);
    return half;
}

bool boxContains(const SbVec3f &center, const SbVec3f &size, const SbVec3f &p)
{
    const SbVec3f half = halfExtents(size);
    // With centre 1 and size 4 an axis accepts -1 to 3. A zero size accepts only the centre
    // itself.
    for (int i = 0; i < 3; i++)
        if (p[i] < center[i] - half[i] || p[i] > center[i] + half[i])
            return false;
    return true;
}

void reportActive(bool active, SoSFBool &isActive, SoSFTime &enterTime, SoSFTime &exitTime)
{
    // Only a change of state sends events; repeating the same answer on each frame leaves the
    // times alone.
    if (!isActive.getValue() && active) {
        isActive.setValue(TRUE);
        enterTime.setValue(now());
    } else if (isActive.getValue() && !active) {
        isActive.setValue(FALSE);
        exitTime.setValue(now());
    }
}

void setDragHandle(SoInteractionKit *dragger, SoNode *node, std::initializer_list<const char *> parts)
{
    if (!node)
        return;
    SoPath *path = new SoPath(node);
    // Held during the loop, so the path lives on whether or not a part keeps a reference to it;
    // the unref then leaves it to the parts.
    path->ref();
    for (const char *part : parts)
        dragger->setPartAsPath(part, path);
    path->unref();
}

SoFieldSensor *watchField(SoField &field, SoSensorCB *cb, void *data)
{
    // The sensor is allocated here and returned attached; the caller has to delete it.
    auto *sensor = new SoFieldSensor(cb, data);
    sensor->attach(&field);
    return sensor;
}

void dragSpace(SoDragger *dragger, const SbLine &world, SbLine &ray, SbVec3f &start)
{
    SbMatrix toSpace = dragger->getWorldToLocalMatrix();
    // World to local first, then the motion on top: this undoes the dragger's movement, so the
    // space stays put while the dragger turns or slides.
    toSpace.multRight(dragger->getMotionMatrix());
    toSpace.multLineMatrix(world, ray);
    toSpace.multVecMatrix(dragger->getWorldStartingPoint(), start);
}

}  // namespace MwSensorSupport
