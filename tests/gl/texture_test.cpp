// Drawing image and pixel textures: upload sizes and alignment, alpha test
// against decal blending, wrap modes, texture-object names shared with the
// library's own textures, deletions queued for the next draw, and drawing
// without texture objects.
#include "nodes/MwDocumentState.h"
#include "nodes/MwImageTexture.h"
#include "nodes/MwPixelTexture.h"
#include "nodes/MwTextureGL.h"
#include "tests/support/gl/QbGl.h"

#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Fills a w by h image with one texel by repeating the first nc bytes of `pixel`, which must hold
// at least that many. The same four-byte colour therefore serves for grey, RGB and RGBA images.
// Rows are packed without padding.
void setImage(SoTexture2 *t, int w, int h, int nc, const Bytes &pixel)
{
    Bytes data;
    for (int i = 0; i < w * h; i++)
        data.insert(data.end(), pixel.begin(), pixel.begin() + nc);
    t->image.setValue(SbVec2s(static_cast<short>(w), static_cast<short>(h)), nc, data.data());
}

// A white unlit cube under `texture`, moved along x by `x`.
SoSeparator *texturedCube(SoNode *texture, float x = 0)
{
    // Returned without a reference: the caller either takes one or adds it to a parent. The
    // separator keeps light model, material and texture from reaching the next cube.
    SoSeparator *s = new SoSeparator;
    SoLightModel *model = new SoLightModel;
    model->model = SoLightModel::BASE_COLOR;
    s->addChild(model);
    SoMaterial *material = new SoMaterial;
    material->diffuseColor.setValue(1, 1, 1);
    s->addChild(material);
    if (x != 0) {
        SoTranslation *t = new SoTranslation;
        t->translation.setValue(x, 0, 0);
        s->addChild(t);
    }
    if (texture)
        s->addChild(texture);
    s->addChild(new SoCube);
    return s;
}

// `after` runs as the end callback of the render, when the scene has been drawn. The caller must
// hold a reference to the scene, since releasing the root would otherwise destroy it.
QImage draw(SoNode *scene, void (*after)(SoGLRenderAction *) = nullptr)
{
    SoSeparator *root = qbgl::withCameraAndLight(scene);
    QImage image = qbgl::render(root, 128, 128, Qt::black, nullptr, after);
    root->unref();
    return image;
}

GLint g_unpackAfterDraw = 0;
void noteUnpack(SoGLRenderAction *) { glGetIntegerv(GL_UNPACK_ALIGNMENT, &g_unpackAfterDraw); }

// Size, wrap modes and pixels of level 0 of a texture object, as GL itself reports them.
struct TexLevel {
    GLint w = 0, h = 0, wrapS = 0, wrapT = 0;
    Bytes rgb;
};
TexLevel inspect(GLuint name)
{
    TexLevel t;
    // Texture names mean something only in the context that made them, so that context has to be
    // current before the first query.
    qbgl::makeCurrent();
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &t.h);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &t.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t.wrapT);
    t.rgb.resize(static_cast<size_t>(t.w) * t.h * 3);
    // The rows in rgb are packed. For a 2 x 2 level they are 6 bytes long and the buffer holds 12;
    // at the default alignment of 4 the second row would start at byte 8 and end at 14, past the
    // buffer. The default is put back afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, t.rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

class TextureDraw : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so no GL call is made without a context.
    void SetUp() override
    {
        if (!qbgl::available())
            GTEST_SKIP() << "no GL context";
    }
};

}  // namespace

TEST_F(TextureDraw, ImagesAreUploadedAtPowerOfTwoSidesWithTheirOwnPixels)
{
    // The source size and channel count, then the size expected in GL. In these cases a side
    // becomes the largest power of two not above it, but at least 2: 300 gives 256, 100 gives 64,
    // 7 gives 4 and 1 gives 2.
    struct Case {
        int w, h, nc, tw, th;
    } cases[] = {{300, 100, 3, 256, 64}, {3, 3, 3, 2, 2}, {5, 5, 3, 4, 4}, {1, 7, 1, 2, 4}, {64, 2, 4, 64, 2}};
    // One colour throughout, so scaling cannot alter it, and a wrong texel points to rows read at
    // the wrong offset. The 3 x 3 RGB image shows this best: it is uploaded as 2 x 2 with rows of
    // 6 bytes, which is no multiple of 4.
    const Bytes colour = {40, 200, 90, 255};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " x " << c.nc);
        MwImageTexture *tex = new MwImageTexture;
        setImage(tex, c.w, c.h, c.nc, colour);
        SoSeparator *scene = texturedCube(tex);
        scene->ref();
        // Cleared before each draw, so that a 4 found afterwards must have been read during this
        // one and not left by the previous case.
        g_unpackAfterDraw = 0;
        draw(scene, &noteUnpack);
        // 4 is GL's default. An upload that left another alignment behind would skew whatever the
        // library uploads next.
        EXPECT_EQ(g_unpackAfterDraw, 4);
        ASSERT_NE(tex->getTextureName(), 0u);
        const TexLevel t = inspect(tex->getTextureName());
        EXPECT_EQ(t.w, c.tw);
        EXPECT_EQ(t.h, c.th);
        // Luminance reads back as red.
        const Bytes want = c.nc < 3 ? Bytes{40, 0, 0} : Bytes{40, 200, 90};
        int wrong = 0;
        // Compares byte by byte with the channel it belongs to, allowing 2 steps for rounding in
        // scaling and storage.
        for (size_t i = 0; i < t.rgb.size(); i++)
            wrong += std::abs(t.rgb[i] - want[i % 3]) > 2;
        EXPECT_EQ(wrong, 0);
        scene->unref();
    }
}

TEST_F(TextureDraw, TransparentTexelsAreDiscardedOrBlendedInDecalMode)
{
    // Left texel transparent, right texel opaque red, on a white cube.
    for (SbBool blend : {FALSE, TRUE}) {
        SCOPED_TRACE(blend ? "blendAlpha" : "alpha test");
        MwImageTexture *tex = new MwImageTexture;
        // The transparent texel is green, so that any green in the picture would show that its
        // alpha had been ignored.
        const unsigned char texels[] = {0, 255, 0, 0, 255, 0, 0, 255};
        tex->image.setValue(SbVec2s(2, 1), 4, texels);
        tex->blendAlpha = blend;
        SoSeparator *scene = texturedCube(tex);
        scene->ref();
        const QImage image = draw(scene);
        scene->unref();
        const int red = qbgl::countPixels(image, Qt::red, 24);
        const int white = qbgl::countPixels(image, Qt::white, 24);
        const int green = qbgl::countPixels(image, Qt::green, 24);
        EXPECT_GT(red, 1000);
        EXPECT_EQ(green, 0);
        // Decal mode mixes by alpha: at 0 the white material stays and at 1 the red texel covers
        // it, so the two halves are about equal in size. With the alpha test the left half is not
        // drawn at all and the black background remains.
        if (blend)
            EXPECT_NEAR(white, red, red / 5);   // the material shows through
        else
            EXPECT_EQ(white, 0);                // the texels are dropped
    }
}

TEST_F(TextureDraw, RepeatFalseClampsTheTextureObject)
{
    MwImageTexture *image = new MwImageTexture;
    // Each node has a different axis switched off, so the checks also catch the two axes being
    // swapped or tied together.
    image->repeatS = FALSE;
    setImage(image, 4, 4, 3, {255, 0, 0});
    MwPixelTexture *pixel = new MwPixelTexture;
    pixel->repeatT = FALSE;
    setImage(pixel, 4, 4, 3, {0, 0, 255});
    SoSeparator *scene = new SoSeparator;
    scene->ref();
    scene->addChild(texturedCube(image, -3));
    scene->addChild(texturedCube(pixel, 3));
    draw(scene);
    // The names exist only after the draw, and the scene has to live until they have been
    // inspected.
    const TexLevel i = inspect(image->getTextureName()), p = inspect(pixel->getTextureName());
    EXPECT_EQ(i.wrapS, GL_CLAMP);
    EXPECT_EQ(i.wrapT, GL_REPEAT);
    EXPECT_EQ(p.wrapS, GL_REPEAT);
    EXPECT_EQ(p.wrapT, GL_CLAMP);
    scene->unref();
}

// The library makes texture objects too, in the same context. If the program's nodes chose names
// the library also used, one upload would overwrite the other and a cube would show the wrong
// colour.
TEST_F(TextureDraw, ProgramAndLibraryTexturesKeepTheirOwnNamesAndPixels)
{
    SoTexture2 *library = new SoTexture2;
    setImage(library, 2, 2, 3, {0, 255, 0});
    MwImageTexture *image = new MwImageTexture;
    setImage(image, 2, 2, 3, {255, 0, 0});
    MwPixelTexture *pixel = new MwPixelTexture;
    setImage(pixel, 2, 2, 3, {0, 0, 255});
    MwImageTexture *empty = new MwImageTexture;   // url "": draws nothing
    SoSeparator *scene = new SoSeparator;
    scene->ref();
    scene->addChild(texturedCube(library, -3));
    scene->addChild(texturedCube(image, 0));
    scene->addChild(texturedCube(pixel, 3));
    scene->addChild(texturedCube(empty, 6));

    // The first frame creates the texture objects and the second one draws with those that exist
    // already. A clash of names may not show until then.
    for (int frame = 0; frame < 2; frame++) {
        SCOPED_TRACE(frame);
        const QImage picture = draw(scene);
        EXPECT_GT(qbgl::countPixels(picture, Qt::green, 24), 150);
        EXPECT_GT(qbgl::countPixels(picture, Qt::red, 24), 150);
        EXPECT_GT(qbgl::countPixels(picture, Qt::blue, 24), 150);
        // The fourth cube was given no image, so its white is that of the material.
        EXPECT_GT(qbgl::countPixels(picture, Qt::white, 24), 150);
    }
    EXPECT_NE(image->getTextureName(), 0u);
    EXPECT_NE(pixel->getTextureName(), 0u);
    EXPECT_NE(image->getTextureName(), pixel->getTextureName());
    EXPECT_EQ(empty->getTextureName(), 0u);
    scene->unref();
}

TEST_F(TextureDraw, TextureObjectsGoAtTheNextDrawAfterAChangeOrDestruction)
{
    MwImageTexture *kept = new MwImageTexture;
    setImage(kept, 2, 2, 3, {255, 0, 0});
    MwPixelTexture *doomed = new MwPixelTexture;
    setImage(doomed, 2, 2, 3, {0, 0, 255});
    // A reference of the test's own, so that taking the cube out of the scene later does not yet
    // destroy the texture node.
    doomed->ref();
    SoSeparator *scene = new SoSeparator;
    scene->ref();
    scene->addChild(texturedCube(kept, 0));
    scene->addChild(texturedCube(doomed, 3));
    draw(scene);
    const GLuint keptName = kept->getTextureName(), doomedName = doomed->getTextureName();
    ASSERT_NE(keptName, 0u);
    ASSERT_NE(doomedName, 0u);

    // A change outside a draw touches no GL: the old object is still there.
    setImage(kept, 2, 2, 3, {0, 255, 0});
    qbgl::makeCurrent();
    EXPECT_TRUE(glIsTexture(keptName));
    // The new image is uploaded during this draw. newName may equal keptName, since GL can hand
    // out a deleted name again, so the colours are what prove the change.
    QImage picture = draw(scene);
    EXPECT_GT(qbgl::countPixels(picture, Qt::green, 24), 150);
    EXPECT_EQ(qbgl::countPixels(picture, Qt::red, 24), 0);
    const GLuint newName = kept->getTextureName();
    ASSERT_NE(newName, 0u);

    // Released on another thread: deleted at the next draw in its context.
    scene->removeChild(1);
    // With the cube gone this is the last reference, so the destructor runs on a thread that has
    // no GL context and can only queue the name. Joining makes sure it has finished before the
    // next draw.
    std::thread([doomed] { doomed->unref(); }).join();
    qbgl::makeCurrent();
    EXPECT_TRUE(glIsTexture(doomedName));
    picture = draw(scene);
    EXPECT_FALSE(glIsTexture(doomedName));
    // Working off the queue must remove the doomed name alone: the other node keeps its object and
    // does not upload again.
    EXPECT_EQ(kept->getTextureName(), newName);
    EXPECT_TRUE(glIsTexture(newName));
    EXPECT_GT(qbgl::countPixels(picture, Qt::green, 24), 150);
    scene->unref();
}

// The mode is 3 only while the first node is constructed, and yet the second one, made after it is
// back at -1, must also do without a texture object. The effect is therefore on the whole program
// and not on one node.
TEST_F(TextureDraw, ShareListModeThreeDrawsEveryLaterTextureWithoutTextureObjects)
{
    MwDocumentState::shareListMode = 3;
    MwImageTexture *image = new MwImageTexture;
    MwDocumentState::shareListMode = -1;
    setImage(image, 3, 3, 3, {255, 0, 0});
    MwPixelTexture *pixel = new MwPixelTexture;
    setImage(pixel, 2, 2, 3, {0, 0, 255});
    SoSeparator *scene = new SoSeparator;
    scene->ref();
    scene->addChild(texturedCube(image, 0));
    scene->addChild(texturedCube(pixel, 3));
    // Without objects to bind, a later frame has to supply its image anew. Drawing two frames with
    // two textures shows that neither cube is left with the other's image.
    for (int frame = 0; frame < 2; frame++) {
        const QImage picture = draw(scene);
        EXPECT_GT(qbgl::countPixels(picture, Qt::red, 24), 150);
        EXPECT_GT(qbgl::countPixels(picture, Qt::blue, 24), 150);
    }
    EXPECT_EQ(image->getTextureName(), 0u);
    EXPECT_EQ(pixel->getTextureName(), 0u);
    scene->unref();
    // The flag is shared by the whole process. Left off, it would make later tests that expect a
    // texture name fail.
    MwTextureGL::useTextureObjects = true;
}

// The viewer's no-texture styles override the texture quality with 0: the
// program's texture nodes then draw untextured, as the library's own does.
TEST_F(TextureDraw, TextureQualityZeroDrawsWithoutTheTexture)
{
    const Bytes green = {0, 200, 0, 255};
    SoTexture2 *textures[] = {new MwImageTexture, new MwPixelTexture, new SoTexture2};
    for (SoTexture2 *tex : textures) {
        SCOPED_TRACE(tex->getTypeId().getName().getString());
        setImage(tex, 4, 4, 3, green);
        SoSeparator *scene = texturedCube(tex);
        scene->ref();
        // Proves first that the texture does show at normal quality; otherwise finding no green
        // afterwards would mean nothing.
        EXPECT_GT(qbgl::countPixels(draw(scene), QColor(0, 200, 0), 12), 500);
        SoComplexity *noTexture = new SoComplexity;
        noTexture->textureQuality = 0.0f;
        // With the override set, a complexity node further down cannot raise the quality again.
        // The node goes in at index 0 because state only affects what is traversed after it.
        noTexture->setOverride(TRUE);
        scene->insertChild(noTexture, 0);
        const QImage plain = draw(scene);
        EXPECT_EQ(qbgl::countPixels(plain, QColor(0, 200, 0), 12), 0);
        EXPECT_GT(qbgl::countPixels(plain, Qt::white, 12), 500);
        scene->unref();
    }
}

// A Background's panorama face keeps more of a large image than the world's
// textures, and is filtered smoothly without wrapping.
TEST_F(TextureDraw, PanoramaFacesKeepLargeImagesAndFilterSmoothly)
{
    // The same 1024 x 512 image is drawn both ways. As an ordinary texture it comes down to 256 x
    // 256 and so loses its proportions, while the panorama face keeps the full size.
    for (bool panorama : {false, true}) {
        MwImageTexture *tex = new MwImageTexture;
        tex->alwaysTextured = panorama;
        setImage(tex, 1024, 512, 3, {10, 20, 30});
        SoSeparator *scene = texturedCube(tex);
        scene->ref();
        draw(scene);
        ASSERT_NE(tex->getTextureName(), 0u);
        const TexLevel t = inspect(tex->getTextureName());
        EXPECT_EQ(t.w, panorama ? 1024 : 256);
        EXPECT_EQ(t.h, panorama ? 512 : 256);
        qbgl::makeCurrent();
        // inspect leaves no texture bound, so the object is bound once more for the filter and
        // wrap queries and released again after them.
        glBindTexture(GL_TEXTURE_2D, tex->getTextureName());
        GLint mag = 0, wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(mag, panorama ? GL_LINEAR : GL_NEAREST);
        EXPECT_EQ(wrap, panorama ? GLint(0x812F) /* clamp to edge */ : GL_REPEAT);
        scene->unref();
    }
}

// A colour image stands for the material's diffuse colour: on a red lit
// material a green image draws green, not black. A grey-scale image still
// modulates it; without a texture the material shows as it is.
TEST_F(TextureDraw, AColourImageTakesThePlaceOfTheDiffuseColour)
{
    // nc is the number of channels, and 0 stands for a scene without any texture node. Plain
    // modulation would turn a green texel on red into (1 * 0, 0 * 1, 0), which is black, so the
    // rgb and rgba cases tell the two ways apart. Full grey multiplied by red stays red.
    struct Case {
        const char *what;
        int nc;
        Bytes texel;
        QColor want;
    } cases[] = {{"rgb", 3, {0, 255, 0, 255}, QColor(0, 255, 0)},
                 {"rgba", 4, {0, 255, 0, 255}, QColor(0, 255, 0)},
                 {"grey", 1, {255, 0, 0, 0}, QColor(255, 0, 0)},
                 {"none", 0, {}, QColor(255, 0, 0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SoSeparator *scene = new SoSeparator;
        scene->ref();
        auto *model = new SoLightModel;
        model->model = SoLightModel::BASE_COLOR;
        scene->addChild(model);
        auto *material = new SoMaterial;
        material->diffuseColor.setValue(1, 0, 0);
        scene->addChild(material);
        if (c.nc) {
            auto *tex = new MwImageTexture;
            setImage(tex, 4, 4, c.nc, c.texel);
            scene->addChild(tex);
        }
        scene->addChild(new SoCube);
        // The cube is centred on the origin, so the middle pixel lies on its front face. Base
        // colour keeps shading out of it, which lets the comparison be this close.
        const QRgb mid = draw(scene).pixel(64, 64);
        EXPECT_NEAR(qRed(mid), c.want.red(), 20) << std::hex << mid;
        EXPECT_NEAR(qGreen(mid), c.want.green(), 20) << std::hex << mid;
        EXPECT_NEAR(qBlue(mid), c.want.blue(), 20) << std::hex << mid;
        scene->unref();
    }
}
