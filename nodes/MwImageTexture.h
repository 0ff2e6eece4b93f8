#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwTextureGL.h"

#include <Inventor/elements/SoLazyElement.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoTexture2.h>

#include <vector>

class SoFieldSensor;
class SoState;
class SoSensor;

// The VRML ImageTexture: the image named by url[0], drawn from a texture
// object of its own. GIF files are read by the program's GIF reader (their
// transparent colour becomes alpha), BMP files by its BMP reader, everything
// else by the library's image loaders.
//
// url      ""
// repeatS  TRUE
// repeatT  TRUE
class MwImageTexture : public MwNode<MwImageTexture, SoTexture2> {
public:
    MwImageTexture();
    // Registers the type and offers the Shape its alpha handling.
    static void initClass(const char *privateName, const char *vrmlName);

    MwMFString url;
    SoSFBool repeatS;
    SoSFBool repeatT;

    // Set by the Shape before each draw of its appearance: a four-component
    // image is drawn in decal mode with blending instead of the alpha test.
    SbBool blendAlpha = FALSE;
    // A Background's panorama face: drawn whatever texture quality the
    // view's draw style asks for (the panes' no-texture style leaves the
    // world's textures out, not its sky).
    SbBool alwaysTextured = FALSE;

    // Components of the current image (1 to 4).
    int getNumComponents() const { return numComponents; }
    // The texture object of the last draw (0: none).
    unsigned getTextureName() const { return textureName; }

    // Reads a GIF file (a name containing ".gif" in any case) into the image,
    // its transparent colour as alpha 0. FALSE when it cannot.
    SbBool loadGifFile(const char *path);

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void GLRender(SoGLRenderAction *action) override;

protected:
    ~MwImageTexture() override;

private:
    static void urlChangedCB(void *data, SoSensor *);
    static void imageChangedCB(void *data, SoSensor *);
    // The image from a GIF's or a BMP's bytes; false when they are not one.
    bool setGifImage(const std::vector<unsigned char> &data);
    bool setBmpImage(const std::vector<unsigned char> &data);
    void dropTexture();
    void setParameters();
    void upload(const unsigned char *pixels, int w, int h, int c, bool rescale);
    void applyAlpha(SoState *state, int c);

    SoFieldSensor *urlSensor = nullptr;
    SoFieldSensor *imageSensor = nullptr;
    MwTextureObjects objects;
    unsigned textureName = 0;
    int numComponents = 3;
    SbBool scaled = FALSE;
    std::vector<unsigned char> scaledImage;
    // Packs the white that a colour image puts in place of the diffuse colour.
    SoColorPacker whitePacker;
};
