// The Shape's side of drawing a texture with an alpha channel, with a
// stand-in texture class that records what the Shape asked of it.
#include "nodes/MwAppearance.h"
#include "nodes/MwImageTexture.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwShape.h"
#include "tests/support/QbTest.h"
#include "tests/support/gl/QbGl.h"

#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSubNode.h>

#include <gtest/gtest.h>

#include <GL/gl.h>

// Takes the place of an image texture under an Appearance. The Shape reaches components and blend
// only through the hooks registered in initClass, and the tests read the fields afterwards.
class FakeAlphaTexture : public SoNode {
    SO_NODE_HEADER(FakeAlphaTexture);

public:
    static void initClass()
    {
        // A node type may be registered only once, and a later call must do nothing.
        if (getClassTypeId() != SoType::badType())
            return;
        SO_NODE_INIT_CLASS(FakeAlphaTexture, SoNode, "Node");
        // Makes the Appearance accept this type as its texture when it is added as a child.
        MwAppearance::registerTextureType(getClassTypeId());
        MwShape::TextureBlendHooks hooks;
        // The casts are unchecked; they hold because the hooks are registered for this type alone.
        hooks.numComponents = [](SoNode *n) { return static_cast<FakeAlphaTexture *>(n)->components; };
        hooks.blendAlpha = [](SoNode *n) { return static_cast<FakeAlphaTexture *>(n)->blend; };
        hooks.setBlendAlpha = [](SoNode *n, SbBool on) { static_cast<FakeAlphaTexture *>(n)->blend = on; };
        MwShape::registerTextureBlend(getClassTypeId(), hooks);
    }
    FakeAlphaTexture() { SO_NODE_CONSTRUCTOR(FakeAlphaTexture); }

    // Switches on what a four-component texture switches on.
    void GLRender(SoGLRenderAction *) override
    {
        drawn++;
        // The mode is left on deliberately, so that switching it off falls to the Shape. An
        // untouched blend of -1 counts as true here and would turn on GL_BLEND.
        if (components == 4)
            glEnable(blend ? GL_BLEND : GL_ALPHA_TEST);
    }

    int components = 4;
    // Neither TRUE nor FALSE, so a value still at -1 shows that the Shape never set it.
    SbBool blend = -1;
    int drawn = 0;
};

SO_NODE_SOURCE(FakeAlphaTexture)

namespace {

GLboolean g_blendAfter, g_alphaTestAfter;
// Runs as the hook after drawing, while the context can still be asked for what the Shape left
// behind.
void recordState(SoGLRenderAction *)
{
    g_blendAfter = glIsEnabled(GL_BLEND);
    g_alphaTestAfter = glIsEnabled(GL_ALPHA_TEST);
}

}  // namespace

TEST(ShapeAlpha, BlendWithColoursAlphaTestWithoutAndNeitherLeftOn)
{
    ASSERT_TRUE(qbgl::available());
    FakeAlphaTexture::initClass();
    // The expected blend is TRUE where the shape brings colours, from a Material or from a Color
    // node in the geometry, and FALSE where it has neither.
    struct Case {
        const char *material;
        const char *geometry;
        SbBool blend;
    } cases[] = {
        {"material Material { }", "Box { }", TRUE},
        {"", "Box { }", FALSE},
        {"", "IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ]"
             " color Color { color [ 1 0 0 ] } }",
         TRUE},
        {"", "IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ] }", FALSE},
    };
    for (const Case &c : cases) {
        SoNode *shape = qbtest::parseOne(std::string("Shape { appearance Appearance { ") + c.material +
                                         " } geometry " + c.geometry + " }");
        ASSERT_NE(shape, nullptr);
        MwAppearance *app = static_cast<MwAppearance *>(static_cast<MwShape *>(shape)->appearance.getValue());
        FakeAlphaTexture *tex = new FakeAlphaTexture;
        app->addChild(tex);
        // The child must have landed in the texture field, or the Shape would not see it and the
        // checks below would mean nothing.
        ASSERT_EQ(app->texture.getValue(), tex);
        SoSeparator *root = qbgl::withCameraAndLight(shape);
        qbgl::render(root, 64, 64, Qt::black, nullptr, &recordState);
        // One frame draws the texture once, so the recorded choice belongs to this frame.
        EXPECT_EQ(tex->drawn, 1);
        EXPECT_EQ(tex->blend, c.blend) << c.material << c.geometry;
        EXPECT_FALSE(g_blendAfter);
        EXPECT_FALSE(g_alphaTestAfter);

        // Three components: the Shape leaves the texture alone.
        tex->components = 3;
        // Back to the marker value, since the first frame has set it.
        tex->blend = -1;
        qbgl::render(root, 64, 64);
        EXPECT_EQ(tex->blend, -1);
        root->unref();
        shape->unref();
    }
}

// The same with the program's own image texture: a four-component image
// under a Material draws blended, without colours with the alpha test, and
// the Shape leaves neither switched on.
TEST(ShapeAlpha, RealImageTextureFollowsTheShapesChoice)
{
    ASSERT_TRUE(qbgl::available());
    for (const char *material : {"material Material { }", ""}) {
        SoNode *shape = qbtest::parseOne(std::string("Shape { appearance Appearance { ") + material +
                                         " texture ImageTexture { } } geometry Box { } }");
        ASSERT_NE(shape, nullptr);
        MwAppearance *app = static_cast<MwAppearance *>(static_cast<MwShape *>(shape)->appearance.getValue());
        MwImageTexture *tex = static_cast<MwImageTexture *>(app->texture.getValue());
        ASSERT_NE(tex, nullptr);
        // Two texels of four bytes: red with alpha 0, then green with alpha 255, so the image has
        // a fully transparent and an opaque half.
        const unsigned char texels[] = {255, 0, 0, 0, 255, 0, 0, 255};
        // The pixels go straight into the image field, so no file has to be loaded.
        tex->image.setValue(SbVec2s(2, 1), 4, texels);
        SoSeparator *root = qbgl::withCameraAndLight(shape);
        qbgl::render(root, 64, 64, Qt::black, nullptr, &recordState);
        // The Shape's choice is read from the texture itself, which shows that the hooks work for
        // the real class too.
        EXPECT_EQ(tex->blendAlpha, *material ? TRUE : FALSE) << material;
        EXPECT_FALSE(g_blendAfter) << material;
        EXPECT_FALSE(g_alphaTestAfter) << material;
        root->unref();
        shape->unref();
    }
}
