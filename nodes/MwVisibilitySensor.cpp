#include "nodes/MwVisibilitySensor.h"

#include <Inventor/SbBox3f.h>
#include <Inventor/SbViewVolume.h>

MwVisibilitySensor::MwVisibilitySensor()
{
    finishConstruction();
}

MwVisibilitySensor::~MwVisibilitySensor() {}

void MwVisibilitySensor::doAction(SoAction *action)
{
    const SbViewVolume *vv = nullptr;
    const SbMatrix *model = nullptr;
    if (!MwSensorSupport::sensingView(action, center.getValue(), vv, model))
        return;

    // The box is center +- size / 2 in the sensor's own coordinates, taken
    // into world coordinates as the view volume is.
    const SbVec3f c = center.getValue();
    const SbVec3f half = MwSensorSupport::halfExtents(size.getValue());
    SbBox3f box(c - half, c + half);
    box.transform(*model);
    const bool visible = vv->intersect(box);

    reportActive(visible);
}
