#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/nodes/SoMaterial.h>

class SoFieldSensor;
class SoSensor;

// VRML Material: the library material with an ambient intensity that drives
// the library's ambient colour.
class MwMaterial : public MwNode<MwMaterial, SoMaterial> {
public:
    MwMaterial();

    SoSFFloat ambientIntensity;

    SbBool readInstance(SoInput *in, unsigned short flags) override;

protected:
    ~MwMaterial() override;

private:
    static void ambientIntensityChangedCB(void *data, SoSensor *);
    SoFieldSensor *ambientSensor = nullptr;
};
