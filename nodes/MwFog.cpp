/*
 * Feeds a private environment node from the VRML fields. Colour and range travel over field
 * connections, while the type string passes through a sensor that translates it to an enum value.
 * A second sensor turns set_bind into isBound and then has the views updated.
 */
#include "nodes/MwFog.h"

#include "core/MwEditorHooks.h"

#include <Inventor/nodes/SoEnvironment.h>
#include <Inventor/sensors/SoFieldSensor.h>

MwFog::MwFog()
{
    MW_ADD_FIELD(color, (1, 1, 1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(fogType, ("LINEAR"), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(visibilityRange, (0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(set_bind, (FALSE), MW_EVENT_IN);
    MW_ADD_FIELD(isBound, (FALSE), MW_EVENT_OUT);

    environment = new SoEnvironment;
    environment->ref();
    // Matches the default "LINEAR", which was set before the sensor is attached and so never
    // reaches it.
    environment->fogType.setValue(SoEnvironment::HAZE);
    environment->fogColor.connectFrom(&color);
    environment->fogVisibility.connectFrom(&visibilityRange);

    fogTypeSensor = new SoFieldSensor(&MwFog::fogTypeChangedCB, this);
    fogTypeSensor->attach(&fogType);
    bindSensor = new SoFieldSensor(&MwFog::setBindCB, this);
    bindSensor->attach(&set_bind);
    finishConstruction();
}

MwFog::~MwFog()
{
    delete fogTypeSensor;
    delete bindSensor;
    // A viewer may keep the environment node: it keeps its last values.
    environment->fogColor.disconnect();
    environment->fogVisibility.disconnect();
    environment->unref();
}

SbBool MwFog::readInstance(SoInput *in, unsigned short flags)
{
    const SbBool ok = MwNode::readInstance(in, flags);
    // Translates at once, even after a failed read, instead of waiting for the queued sensor.
    applyFogType();
    return ok;
}

void MwFog::applyFogType()
{
    // Other strings keep the last type: "EXPONENTIAL" followed by "linear" stays FOG.
    const SbString &type = fogType.getValue();
    if (type == "LINEAR")
        environment->fogType.setValue(SoEnvironment::HAZE);
    else if (type == "EXPONENTIAL")
        environment->fogType.setValue(SoEnvironment::FOG);
}

void MwFog::fogTypeChangedCB(void *data, SoSensor *) { static_cast<MwFog *>(data)->applyFogType(); }

void MwFog::setBindCB(void *data, SoSensor *)
{
    MwFog *self = static_cast<MwFog *>(data);
    // Set first, so isBound already holds the new state during the view update.
    self->isBound.setValue(self->set_bind.getValue() ? TRUE : FALSE);
    mwBindNodeInViews(self);
}
