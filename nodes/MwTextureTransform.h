#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFVec2f.h>
#include <Inventor/nodes/SoTexture2Transform.h>

// VRML TextureTransform: the library's 2-D texture transform whose scale
// factor follows the VRML `scale`.
//
// center       0 0
// rotation     0
// scale        1 1
// translation  0 0
class MwTextureTransform : public MwNode<MwTextureTransform, SoTexture2Transform> {
public:
    MwTextureTransform();

    SoSFVec2f scale;

    SbBool readInstance(SoInput *in, unsigned short flags) override;

protected:
    ~MwTextureTransform() override;
};
