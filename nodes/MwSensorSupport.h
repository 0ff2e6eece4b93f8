// What the sensor nodes share: the test-mode switch and event clock, the
// sensed box of ProximitySensor and VisibilitySensor, and the handle and
// field watching of the drag sensors.
#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/SbTime.h>
#include <Inventor/SbVec3f.h>
#include <Inventor/sensors/SoSensor.h>

#include <initializer_list>

class SbLine;
class SbMatrix;
class SbViewVolume;
class SoAction;
class SoDragger;
class SoField;
class SoFieldSensor;
class SoGLRenderAction;
class SoInteractionKit;
class SoSFBool;
class SoSFTime;

namespace MwSensorSupport {

// TRUE while the global MwTestMode field is on.
bool testModeOn();
// The runtime's clock when there is one, else the time of day.
SbTime now();

// Box sensors. A render traversal must reach the sensor on every frame.
void renderEveryFrame(SoGLRenderAction *action);
// A bounding-box traversal centres on `center` and gets FALSE. Otherwise TRUE
// in test mode when the state holds a view volume and a model matrix, which
// `vv` and `model` then point at.
bool sensingView(SoAction *action, const SbVec3f &center, const SbViewVolume *&vv, const SbMatrix *&model);
// Half the box's size, each axis made positive.
SbVec3f halfExtents(const SbVec3f &size);
// TRUE when `p` lies in center +- size / 2, the faces included.
bool boxContains(const SbVec3f &center, const SbVec3f &size, const SbVec3f &p);
// Turns isActive on or off as `active` says, stamping enterTime or exitTime.
void reportActive(bool active, SoSFBool &isActive, SoSFTime &enterTime, SoSFTime &exitTime);

// Drag sensors. Makes `node` the path of every named part of `dragger`.
void setDragHandle(SoInteractionKit *dragger, SoNode *node, std::initializer_list<const char *> parts);
// A field sensor calling `cb` with `data`, attached to `field`.
SoFieldSensor *watchField(SoField &field, SoSensorCB *cb, void *data);
// The pointer's ray `world` and the point the drag started on, in the space
// the dragger's own motion turns or moves in (its local space less that
// motion).
void dragSpace(SoDragger *dragger, const SbLine &world, SbLine &ray, SbVec3f &start);

// Registers T (with setSensedGeometry) as a drag sensor: a group hands it its
// geometry, and clearing references gives it an empty group.
template <class T>
void registerDragSensor(SoType type)
{
    MwRuntime::registerDragSensor(type, [](SoNode *sensor, SoNode *group) {
        static_cast<T *>(sensor)->setSensedGeometry(group);
    });
    MwRuntime::registerClearReferences(type, [](SoNode *sensor) {
        static_cast<T *>(sensor)->setSensedGeometry(new SoGroup);
    });
}

}  // namespace MwSensorSupport
