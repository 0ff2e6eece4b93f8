/*
 * Draws the node's own image as a mipmapped 2D texture. The image is uploaded only when the bound
 * texture object is fresh; later draws just bind it and set the state. A change of image releases
 * the texture objects, so the next draw that finds pixels gets a fresh one and uploads again.
 */
#include "nodes/MwPixelTexture.h"

#include "nodes/MwAppearance.h"

#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/elements/SoGLTextureEnabledElement.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <GL/gl.h>
#include <GL/glu.h>

namespace {
SoNode *copyIsSelf(SoNode *node) { return node; }
}  // namespace

void MwPixelTexture::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    MwRuntime::registerCopy(getClassTypeId(), &copyIsSelf);
    MwAppearance::registerTextureType(getClassTypeId());
}

MwPixelTexture::MwPixelTexture()
{
    MW_ADD_FIELD(repeatS, (TRUE), MW_FIELD);
    MW_ADD_FIELD(repeatT, (TRUE), MW_FIELD);
    MW_ADD_BASE_FIELD(image, MW_EXPOSED_FIELD);
    finishConstruction();

    imageSensor = new SoFieldSensor(&MwPixelTexture::imageChangedCB, this);
    // Priority 0 makes the sensor fire at once instead of waiting in the delay queue, so no draw
    // can come between an image change and the release of the old texture objects.
    imageSensor->setPriority(0);
    imageSensor->attach(&image);

    MwTextureGL::checkShareListMode();
}

MwPixelTexture::~MwPixelTexture()
{
    delete imageSensor;
    // `objects` queues its texture objects for the next draw: no GL here.
}

SbBool MwPixelTexture::readInstance(SoInput *in, unsigned short flags)
{
    const SbBool ok = MwNode::readInstance(in, flags);
    // Has to follow the reading, since it uses the repeat values the file gave.
    MwTextureGL::clampUnlessRepeated(this, repeatS.getValue(), repeatT.getValue());
    return ok;
}

void MwPixelTexture::imageChangedCB(void *data, SoSensor *)
{
    MwPixelTexture *self = static_cast<MwPixelTexture *>(data);
    self->objects.release();
    self->textureName = 0;
}

void MwPixelTexture::GLRender(SoGLRenderAction *action)
{
    SoState *state = action->getState();
    if (MwTextureGL::texturesOff(state, this)) {
        // An enclosing render cache would replay the choice made here after it no longer holds, so
        // this node keeps such caches from being made.
        SoCacheElement::invalidate(state);
        return;
    }
    SbVec2s size;
    int c = 0;
    GLenum format = 0;
    const unsigned char *pixels = MwTextureGL::objectImage(this, action, size, c, format, textureName);
    if (!pixels)
        return;

    SoCacheElement::invalidate(state);
    const uint32_t context = MwTextureGL::contextOf(state);
    // Texture objects can be deleted only while a context that holds them is current, which is the
    // case during a draw.
    MwTextureGL::flushDeletes(context);

    bool fresh = false;
    const GLuint name = objects.bind(context, fresh);
    if (!name)
        return;
    textureName = name;
    if (!fresh) {
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        SoGLTextureEnabledElement::set(state, this, TRUE);
        return;
    }

    // The pixel rows follow each other without padding. At 3 pixels of 3 bytes a row has 9 bytes,
    // but an alignment of 4 would step 12 and skew the image. The former alignment is put back
    // after the upload.
    GLint unpack = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    MwTextureGL::resetPixelTransfer();
    gluBuild2DMipmaps(GL_TEXTURE_2D, c, size[0], size[1], format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);

    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    MwTextureGL::setNearestWrap(repeatS.getValue(), repeatT.getValue());
    glEnable(GL_TEXTURE_2D);
    SoGLTextureEnabledElement::set(state, this, TRUE);
}
