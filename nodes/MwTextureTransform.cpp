#include "nodes/MwTextureTransform.h"

MwTextureTransform::MwTextureTransform()
{
    addBaseField(center, "center", MW_EXPOSED_FIELD);
    addBaseField(rotation, "rotation", MW_EXPOSED_FIELD);
    scale.setValue(1.0f, 1.0f);
    addMemberField(scale, "scale", MW_EXPOSED_FIELD);
    addBaseField(translation, "translation", MW_EXPOSED_FIELD);
    scaleFactor.connectFrom(&scale);
    finishConstruction();
}

MwTextureTransform::~MwTextureTransform() {}

SbBool MwTextureTransform::readInstance(SoInput *in, unsigned short)
{
    const SbBool ok = MwDataLink::readInstance(in);
    scaleFactor.setValue(scale.getValue());
    return ok;
}
