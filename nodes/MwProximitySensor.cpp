/*
 * Takes the eye and the viewing direction from the current view volume, sends out the direction as
 * a rotation, then tests the eye against the box and passes the answer to reportActive. When
 * sensingView declines the traversal, nothing is reported and the previous state stands.
 */
#include "nodes/MwProximitySensor.h"

#include <Inventor/SbViewVolume.h>

#include <cmath>

MwProximitySensor::MwProximitySensor()
{
    MW_ADD_FIELD(position_changed, (0, 0, 0), MW_EVENT_OUT);
    MW_ADD_FIELD(orientation_changed, (SbVec3f(0, 0, 1), 0), MW_EVENT_OUT);
    finishConstruction();
}

MwProximitySensor::~MwProximitySensor() {}

void MwProximitySensor::doAction(SoAction *action)
{
    const SbViewVolume *vv = nullptr;
    const SbMatrix *model = nullptr;
    if (!MwSensorSupport::sensingView(action, center.getValue(), vv, model))
        return;

    const SbVec3f eye = vv->getSightPoint(0.0f);
    const SbVec3f viewDir = vv->getSightPoint(100.0f) - eye;
    SbVec3f localDir;
    model->multDirMatrix(SbVec3f(0, 0, -100), localDir);
    // Rotation that turns the sensor's own -z axis, taken to world space, onto the viewing
    // direction; looking straight along that axis gives no rotation. It is set only when changed,
    // so a still camera sends no events.
    const SbRotation orientation(localDir, viewDir);
    if (orientation != orientation_changed.getValue())
        orientation_changed.setValue(orientation);

    // The box is center +- size / 2 in the sensor's own coordinates: the eye
    // is brought into them.
    bool inside = false;
    // A matrix that flattens space has no inverse; the eye then counts as outside.
    if (std::fabs(model->det4()) > 0.0f) {
        SbVec3f localEye;
        model->inverse().multVecMatrix(eye, localEye);
        inside = MwSensorSupport::boxContains(center.getValue(), size.getValue(), localEye);
    }

    reportActive(inside);
}
