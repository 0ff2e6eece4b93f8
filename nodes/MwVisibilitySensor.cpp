#include "nodes/MwVisibilitySensor.h"

#include <Inventor/SbBox3f.h>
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

MwVisibilitySensor::MwVisibilitySensor()
{
    center.setValue(0, 0, 0);
    size.setValue(0, 0, 0);
    enabled.setValue(TRUE);
    isActive.setValue(FALSE);
    enterTime.setValue(SbTime(0.0));
    exitTime.setValue(SbTime(0.0));
    addMemberField(center, "center", MW_EXPOSED_FIELD);
    addMemberField(size, "size", MW_EXPOSED_FIELD);
    addMemberField(enabled, "enabled", MW_EXPOSED_FIELD);
    addMemberField(isActive, "isActive", MW_EVENT_OUT);
    addMemberField(enterTime, "enterTime", MW_EVENT_OUT);
    addMemberField(exitTime, "exitTime", MW_EVENT_OUT);
    finishConstruction();
}

MwVisibilitySensor::~MwVisibilitySensor() {}

void MwVisibilitySensor::GLRender(SoGLRenderAction *action)
{
    // Runs on every frame: a cached separator would skip it.
    SoCacheElement::invalidate(action->getState());
    doAction(action);
}

void MwVisibilitySensor::callback(SoCallbackAction *action) { doAction(action); }

void MwVisibilitySensor::getBoundingBox(SoGetBoundingBoxAction *action) { doAction(action); }

void MwVisibilitySensor::doAction(SoAction *action)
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

    // The box is center +- size / 2 in the sensor's own coordinates, taken
    // into world coordinates as the view volume is.
    const SbVec3f c = center.getValue();
    SbVec3f half = size.getValue() * 0.5f;
    for (int i = 0; i < 3; i++)
        half[i] = std::fabs(half[i]);
    SbBox3f box(c - half, c + half);
    box.transform(model);
    const bool visible = vv.intersect(box);

    if (!isActive.getValue() && visible) {
        isActive.setValue(TRUE);
        enterTime.setValue(now());
    } else if (isActive.getValue() && !visible) {
        isActive.setValue(FALSE);
        exitTime.setValue(now());
    }
}
