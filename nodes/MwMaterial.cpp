#include "nodes/MwMaterial.h"

#include <Inventor/SoInput.h>
#include <Inventor/sensors/SoFieldSensor.h>

MwMaterial::MwMaterial()
{
    MW_ADD_FIELD(ambientIntensity, (0.2f), MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(diffuseColor, MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(emissiveColor, MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(shininess, MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(specularColor, MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(transparency, MW_EXPOSED_FIELD);
    // Found by name when reading and routing; never written.
    addField(&ambientColor, "ambientColor", MW_EXPOSED_FIELD, 2);
    owner = this;

    ambientSensor = new SoFieldSensor(&MwMaterial::ambientIntensityChangedCB, this);
    ambientSensor->attach(&ambientIntensity);
    finishConstruction();
}

MwMaterial::~MwMaterial() { delete ambientSensor; }

void MwMaterial::ambientIntensityChangedCB(void *data, SoSensor *)
{
    MwMaterial *m = static_cast<MwMaterial *>(data);
    const float i = m->ambientIntensity.getValue();
    m->ambientColor.setValue(i, i, i);
}

SbBool MwMaterial::readInstance(SoInput *in, unsigned short flags)
{
    MwRuntime::enableNotify(this, FALSE);
    const SbBool ok = in->isBinary() ? SoFieldContainer::readInstance(in, flags) : MwDataLink::readInstance(in);
    MwRuntime::enableNotify(this, TRUE);
    return ok;
}
