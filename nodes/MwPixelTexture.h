#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwTextureGL.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoTexture2.h>

class SoFieldSensor;
class SoSensor;

// The VRML PixelTexture: the image given in the node itself (the library
// base's image field), uploaded with mipmaps into a texture object of its own.
//
// repeatS  TRUE
// repeatT  TRUE
// image    0 0 0
class MwPixelTexture : public MwNode<MwPixelTexture, SoTexture2> {
public:
    MwPixelTexture();
    // Registers the type; a copy of a pixel texture is the node itself.
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFBool repeatS;
    SoSFBool repeatT;

    // The texture object of the last draw (0: none).
    unsigned getTextureName() const { return textureName; }

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void GLRender(SoGLRenderAction *action) override;

protected:
    ~MwPixelTexture() override;

private:
    static void imageChangedCB(void *data, SoSensor *);

    SoFieldSensor *imageSensor = nullptr;
    MwTextureObjects objects;
    unsigned textureName = 0;
};
