#include "nodes/MwProximitySensor.h"

#include <Inventor/SbViewVolume.h>
#include <Inventor/SoDB.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/elements/SoModelMatrixElement.h>
#include <Inventor/elements/SoViewVolumeElement.h>
#include <Inventor/misc/SoState.h>

#include <cmath>

namespace {
bool testModeOn()
{
    auto *f = static_cast<SoSFBool *>(SoDB::getGlobalField(SbName("MwTestMode")));
    return f && f->getValue();
}

SbTime now()
{
    return MwRuntime::realTimeField ? MwRuntime::realTimeField->getValue() : SbTime::getTimeOfDay();
}
}  // namespace

MwProximitySensor::MwProximitySensor()
{
    center.setValue(0, 0, 0);
    size.setValue(0, 0, 0);
    enabled.setValue(TRUE);
    isActive.setValue(FALSE);
    enterTime.setValue(SbTime(0.0));
    exitTime.setValue(SbTime(0.0));
    position_changed.setValue(0, 0, 0);
    orientation_changed.setValue(SbVec3f(0, 0, 1), 0);
    addMemberField(center, "center", MW_EXPOSED_FIELD);
    addMemberField(size, "size", MW_EXPOSED_FIELD);
    addMemberField(enabled, "enabled", MW_EXPOSED_FIELD);
    addMemberField(isActive, "isActive", MW_EVENT_OUT);
    addMemberField(enterTime, "enterTime", MW_EVENT_OUT);
    addMemberField(exitTime, "exitTime", MW_EVENT_OUT);
    addMemberField(position_changed, "position_changed", MW_EVENT_OUT);
    addMemberField(orientation_changed, "orientation_changed", MW_EVENT_OUT);
    finishConstruction();
}

MwProximitySensor::~MwProximitySensor() {}

void MwProximitySensor::GLRender(SoGLRenderAction *action)
{
    // Runs on every frame: a cached separator would skip it.
    SoCacheElement::invalidate(action->getState());
    doAction(action);
}

void MwProximitySensor::callback(SoCallbackAction *action) { doAction(action); }

void MwProximitySensor::getBoundingBox(SoGetBoundingBoxAction *action) { doAction(action); }

void MwProximitySensor::doAction(SoAction *action)
{
    if (action->isOfType(SoGetBoundingBoxAction::getClassTypeId())) {
        static_cast<SoGetBoundingBoxAction *>(action)->setCenter(center.getValue(), FALSE);
        return;
    }
    if (!testModeOn())
        return;
    SoState *state = action->getState();
    if (!state || !state->isElementEnabled(SoViewVolumeElement::getClassStackIndex())
        || !state->isElementEnabled(SoModelMatrixElement::getClassStackIndex()))
        return;
    const SbViewVolume &vv = SoViewVolumeElement::get(state);
    const SbMatrix &model = SoModelMatrixElement::get(state);

    const SbVec3f eye = vv.getSightPoint(0.0f);
    const SbVec3f viewDir = vv.getSightPoint(100.0f) - eye;
    SbVec3f localDir;
    model.multDirMatrix(SbVec3f(0, 0, -100), localDir);
    const SbRotation orientation(localDir, viewDir);
    if (orientation != orientation_changed.getValue())
        orientation_changed.setValue(orientation);

    // The box is center +- size / 2 in the sensor's own coordinates: the eye
    // is brought into them.
    bool inside = false;
    if (std::fabs(model.det4()) > 0.0f) {
        SbVec3f localEye;
        model.inverse().multVecMatrix(eye, localEye);
        const SbVec3f c = center.getValue();
        const SbVec3f half = size.getValue() * 0.5f;
        inside = true;
        for (int i = 0; i < 3; i++)
            if (localEye[i] < c[i] - std::fabs(half[i]) || localEye[i] > c[i] + std::fabs(half[i]))
                inside = false;
    }

    if (!isActive.getValue() && inside) {
        isActive.setValue(TRUE);
        enterTime.setValue(now());
    } else if (isActive.getValue() && !inside) {
        isActive.setValue(FALSE);
        exitTime.setValue(now());
    }
}
