#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/nodes/SoMaterial.h>

// VRML Material: the library material with an ambient intensity that drives
// the library's ambient colour. Drawn, the ambient reflection is the
// intensity times the diffuse colour, as VRML lights it: a material with no
// diffuse colour reflects no ambient light, whatever the ambient colour.
//
// ambientIntensity  0.2
// diffuseColor      0.8 0.8 0.8
// emissiveColor     0 0 0
// shininess         0.2
// specularColor     0 0 0
// transparency      0
class MwMaterial : public MwNode<MwMaterial, SoMaterial> {
public:
    MwMaterial();

    SoSFFloat ambientIntensity;

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void notify(SoNotList *list) override;
    void GLRender(SoGLRenderAction *action) override;

protected:
    ~MwMaterial() override;

private:
    // The library's ambient colour follows the intensity (a node-level check
    // instead of a field sensor, which would cost more than the node).
    void copyAmbient();
    SbColor drawnAmbient;   // what the last GLRender gave the state
};
