#include "nodes/MwImageTexture.h"

#include "nodes/MwAppearance.h"

#include "core/MwLocalFile.h"
#include "core/MwPathResolver.h"
#include "core/MwRuntime.h"
#include "nodes/MwBmpReader.h"
#include "nodes/MwGifReader.h"
#include "nodes/MwShape.h"

#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/elements/SoGLTextureEnabledElement.h>
#include <Inventor/elements/SoLazyElement.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMaxSide = 32767;   // the library's image sides are shorts

// The whole of a file, or an empty buffer when it cannot be read.
std::vector<unsigned char> readWholeFile(const char *path)
{
    std::vector<unsigned char> data;
    MwLocalFile::read(path, data, 0x7FFFFFFF);
    return data;
}

bool isGif(const std::vector<unsigned char> &data)
{
    static const char magic[] = "GIF8";
    return data.size() >= 4 && std::equal(magic, magic + 4, data.begin());
}

}  // namespace

void MwImageTexture::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    MwShape::TextureBlendHooks hooks;
    hooks.numComponents = [](SoNode *t) { return static_cast<MwImageTexture *>(t)->numComponents; };
    hooks.blendAlpha = [](SoNode *t) { return static_cast<MwImageTexture *>(t)->blendAlpha; };
    hooks.setBlendAlpha = [](SoNode *t, SbBool blend) { static_cast<MwImageTexture *>(t)->blendAlpha = blend; };
    MwShape::registerTextureBlend(getClassTypeId(), hooks);
    MwAppearance::registerTextureType(getClassTypeId());
}

MwImageTexture::MwImageTexture()
{
    MW_ADD_FIELD(url, (""), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(repeatS, (TRUE), MW_FIELD);
    MW_ADD_FIELD(repeatT, (TRUE), MW_FIELD);
    finishConstruction();

    urlSensor = new SoFieldSensor(&MwImageTexture::urlChangedCB, this);
    urlSensor->setPriority(0);
    urlSensor->attach(&url);
    imageSensor = new SoFieldSensor(&MwImageTexture::imageChangedCB, this);
    imageSensor->setPriority(0);
    imageSensor->attach(&image);

    MwTextureGL::checkShareListMode();
}

MwImageTexture::~MwImageTexture()
{
    delete urlSensor;
    delete imageSensor;
    // The texture objects go at the next draw (`objects`' destructor queues
    // them): this may run on any thread, without a context.
}

SbBool MwImageTexture::readInstance(SoInput *in, unsigned short flags)
{
    const SbBool ok = MwNode::readInstance(in, flags);
    MwTextureGL::clampUnlessRepeated(this, repeatS.getValue(), repeatT.getValue());
    return ok;
}

// Chooses the image on every change of url: only url[0] is ever used.
void MwImageTexture::urlChangedCB(void *data, SoSensor *)
{
    MwImageTexture *self = static_cast<MwImageTexture *>(data);
    const SbString u = self->url.getNum() > 0 ? self->url[0] : SbString();
    if (u.getLength() == 0) {
        self->filename.setValue("");
        self->image.setValue(SbVec2s(0, 0), 0, nullptr);
        return;
    }
    const std::string path = MwPathResolver::resolve(u.getString(), self);
    if (!MwLocalFile::isRegular(path)) {
        // The library's loaders would wait on a FIFO for good, and search
        // folders of their own for a name not found here.
        MwRuntime::appendToErrorLog("ImageTexture: \"" + MwRuntime::logText(path) + "\" " +
                                    (MwLocalFile::isSpecial(path) ? "is not a regular file" : "not found") + "; not read");
        self->filename.setValue("");
        self->image.setValue(SbVec2s(0, 0), 0, nullptr);
        return;
    }
    const std::vector<unsigned char> bytes = readWholeFile(path.c_str());
    if (isGif(bytes)) {
        // Whatever its name, a GIF is ours to read: the library's loader
        // takes a damaged one's word for its size.
        if (!self->setGifImage(bytes)) {
            MwRuntime::appendToErrorLog("ImageTexture: \"" + MwRuntime::logText(path) +
                                        "\" is not a GIF image that can be read; not read");
            self->filename.setValue("");
            self->image.setValue(SbVec2s(0, 0), 0, nullptr);
        }
        return;
    }
    if (self->setBmpImage(bytes))
        return;
    // The library's loaders read the file when the filename changes (they
    // report their own failures) and set the image without notification.
    self->setReadStatus(TRUE);
    self->filename.setValue(path.c_str());
    if (!self->getReadStatus())
        self->image.setValue(SbVec2s(0, 0), 0, nullptr);   // no stale picture
    self->dropTexture();
}

SbBool MwImageTexture::loadGifFile(const char *path)
{
    if (!path)
        return FALSE;
    std::string lower(path);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find(".gif") == std::string::npos)
        return FALSE;
    return setGifImage(readWholeFile(path));
}

bool MwImageTexture::setGifImage(const std::vector<unsigned char> &data)
{
    if (data.empty())
        return false;
    int w = 0, h = 0, nc = 3;
    unsigned char *pixels = readGifImage(data.data(), static_cast<int>(data.size()), &w, &h,
                                         kGifBottomUp, TRUE, &nc);
    if (!pixels)
        return false;
    if (w > kMaxSide || h > kMaxSide) {
        free(pixels);
        return false;
    }
    if (nc == 4)
        for (size_t i = 3; i < static_cast<size_t>(w) * h * 4; i += 4)
            pixels[i] = static_cast<unsigned char>(~pixels[i]);
    numComponents = nc;
    image.setValue(SbVec2s(static_cast<short>(w), static_cast<short>(h)), nc, pixels);
    free(pixels);
    return true;
}

bool MwImageTexture::setBmpImage(const std::vector<unsigned char> &data)
{
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M')
        return false;
    int w = 0, h = 0, nc = 3;
    unsigned char *pixels = readBmpImage(data.data(), data.size(), &w, &h, &nc);
    if (!pixels)
        return false;
    numComponents = nc;
    image.setValue(SbVec2s(static_cast<short>(w), static_cast<short>(h)), nc, pixels);
    free(pixels);
    return true;
}

void MwImageTexture::imageChangedCB(void *data, SoSensor *)
{
    static_cast<MwImageTexture *>(data)->dropTexture();
}

// The image changed: the texture objects go (at the next draw) and the next
// draw uploads the new image.
void MwImageTexture::dropTexture()
{
    SbVec2s size;
    int c = 0;
    image.getValue(size, c);
    if (c >= 1 && c <= 4)
        numComponents = c;
    objects.release();
    textureName = 0;
    scaled = FALSE;
    std::vector<unsigned char>().swap(scaledImage);
}

// Uploads the image into the bound texture, its sides rounded down to powers
// of two between 2 and 256. Rows are tightly packed on both sides of the
// scaling; the caller's alignments are restored.
void MwImageTexture::upload(const unsigned char *pixels, int w, int h, int c, bool rescale)
{
    const GLenum format = MwTextureGL::formatOf(c);
    // A panorama face fills the view: it keeps more of its image.
    int largest = 256;
    if (alwaysTextured) {
        GLint most = 256;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
        largest = std::max(256, std::min(2048, int(most)));
    }
    const int sw = MwTextureGL::roundSide(w, largest), sh = MwTextureGL::roundSide(h, largest);

    GLint unpack = 4, pack = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    MwTextureGL::resetPixelTransfer();

    const unsigned char *source = pixels;
    if (sw != w || sh != h) {
        if (rescale || scaledImage.empty()) {
            scaledImage.resize(static_cast<size_t>(sw) * sh * c);
            gluScaleImage(format, w, h, GL_UNSIGNED_BYTE, pixels, sw, sh, GL_UNSIGNED_BYTE,
                          scaledImage.data());
        }
        source = scaledImage.data();
    }
    glTexImage2D(GL_TEXTURE_2D, 0, c, sw, sh, 0, format, GL_UNSIGNED_BYTE, source);

    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
}

// Four-component images: the alpha test drops pixels of alpha 0.5 and less,
// or, with blendAlpha, decal mode with blending. Everything else modulates.
// The library hears of the alpha test too, or its shapes would switch it off.
void MwImageTexture::applyAlpha(SoState *state, int c)
{
    const bool alphaTest = c == 4 && !blendAlpha;
    SoLazyElement::setAlphaTest(state, alphaTest ? GL_GREATER : 0, alphaTest ? 0.5f : 0.0f);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    if (c == 4 && blendAlpha) {
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        glEnable(GL_BLEND);
    } else if (c == 4) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.5f);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
}

// Wrap and filter of the bound texture. A panorama face is filtered smoothly
// and never wraps, so its edges meet the next face without a seam.
void MwImageTexture::setParameters()
{
    const GLfloat clamp = alwaysTextured ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeatS.getValue() && !alwaysTextured ? GL_REPEAT : clamp);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeatT.getValue() && !alwaysTextured ? GL_REPEAT : clamp);
    const GLfloat filter = alwaysTextured ? GL_LINEAR : GL_NEAREST;
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

void MwImageTexture::GLRender(SoGLRenderAction *action)
{
    SoState *state = action->getState();
    // What is drawn here depends on more than the fields (texture objects,
    // blendAlpha): never record it into a render cache.
    SoCacheElement::invalidate(state);
    const uint32_t context = MwTextureGL::contextOf(state);
    MwTextureGL::flushDeletes(context);
    if (!alwaysTextured && MwTextureGL::texturesOff(state, this))
        return;

    SbVec2s size;
    int c = 0;
    const unsigned char *pixels = image.getValue(size, c);
    if (!pixels || size[0] <= 0 || size[1] <= 0 || !MwTextureGL::formatOf(c)) {
        textureName = 0;
        return;
    }
    numComponents = c;

    if (MwTextureGL::useTextureObjects) {
        bool fresh = false;
        const GLuint name = objects.bind(context, fresh);
        if (!name)
            return;
        textureName = name;
        if (fresh) {
            upload(pixels, size[0], size[1], c, true);
            std::vector<unsigned char>().swap(scaledImage);
            setParameters();
        }
    } else {
        // Without texture objects the image goes into the default texture on
        // every draw; the scaled copy is kept.
        textureName = 0;
        glBindTexture(GL_TEXTURE_2D, 0);
        upload(pixels, size[0], size[1], c, !scaled);
        scaled = TRUE;
        setParameters();
    }
    applyAlpha(state, c);
    // A colour image gives the surface its colour in place of the material's
    // diffuse colour, which would otherwise tint it (a red material turns a
    // green image black); lighting still shades it. A grey-scale image
    // modulates the diffuse colour.
    if (c >= 3) {
        static const SbColor white(1.0f, 1.0f, 1.0f);
        SoLazyElement::setDiffuse(state, this, 1, &white, &whitePacker);
    }
    glEnable(GL_TEXTURE_2D);
    SoGLTextureEnabledElement::set(state, this, TRUE);
}
