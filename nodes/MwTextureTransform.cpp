/*
 * Sets up a texture transform whose inherited scaleFactor is driven by `scale`.
 */
#include "nodes/MwTextureTransform.h"

MwTextureTransform::MwTextureTransform()
{
    MW_ADD_BASE_FIELD(center, MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(rotation, MW_EXPOSED_FIELD);
    MW_ADD_FIELD(scale, (1.0f, 1.0f), MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(translation, MW_EXPOSED_FIELD);
    scaleFactor.connectFrom(&scale);
    finishConstruction();
}

MwTextureTransform::~MwTextureTransform() {}

SbBool MwTextureTransform::readInstance(SoInput *in, unsigned short)
{
    const SbBool ok = MwDataLink::readInstance(in);
    // Copies the scale directly after reading, besides the connection made in the constructor;
    // this happens even when the read fails.
    scaleFactor.setValue(scale.getValue());
    return ok;
}
