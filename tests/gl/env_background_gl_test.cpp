// Drawing the bound Background through the viewer's background separator:
// sky and ground around the camera, the far-distance rule, panorama faces,
// and the GL state left behind.
#include "nodes/KvsBackGroundSep.h"
#include "nodes/MwBackground.h"
#include "nodes/MwImageTexture.h"
#include "tests/support/QbTest.h"
#include "tests/support/gl/QbGl.h"

#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

namespace {

// A viewer's graph: camera, background separator, light, scene.
struct Viewer {
    Viewer()
    {
        root = new SoSeparator;
        root->ref();
        camera = new SoPerspectiveCamera;
        camera->position.setValue(0, 0, 0);
        camera->nearDistance.setValue(1);
        // The tests measure against this value: the sky radius follows it, and the first test
        // lowers it to see it raised again.
        camera->farDistance.setValue(1001);
        root->addChild(camera);
        sep = new KvsBackGroundSep;
        root->addChild(sep);
        root->addChild(new SoDirectionalLight);
        scene = new SoSeparator;
        root->addChild(scene);
        sep->setSceneAndCamera(root, camera);
        background = new MwBackground;
        background->set_bind.setValue(TRUE);
        // The background is not a child of the graph; the separator gets it directly.
        sep->setBackground(background);
    }
    ~Viewer() { root->unref(); }
    // Viewers draw with depth testing on from the start of the frame.
    QImage draw(void (*after)(SoGLRenderAction *) = nullptr)
    {
        return qbgl::render(root, 64, 64, Qt::black, [](SoGLRenderAction *) { glEnable(GL_DEPTH_TEST); }, after);
    }

    SoSeparator *root;
    SoPerspectiveCamera *camera;
    KvsBackGroundSep *sep;
    SoSeparator *scene;
    MwBackground *background;
};

// Replaces the whole list. setValues only grows a field, so without setNum(0) a shorter list would
// leave old colours at the end.
void setColors(MwMFColor &f, std::vector<SbColor> v)
{
    f.setNum(0);
    f.setValues(0, static_cast<int>(v.size()), v.data());
}

// Fills a 2 by 2 image with one colour. The pixel must hold exactly nc bytes, since the four
// copies are read as 2 * 2 * nc bytes.
void setImage(MwImageTexture *t, int nc, std::vector<unsigned char> pixel)
{
    std::vector<unsigned char> data;
    for (int i = 0; i < 4; i++)
        data.insert(data.end(), pixel.begin(), pixel.end());
    t->image.setValue(SbVec2s(2, 2), nc, data.data());
}

// Counts within one part of the image, with a tolerance of 24 for the colour.
int countIn(const QImage &image, QColor colour, QRect area)
{
    return qbgl::countPixels(image.copy(area), colour, 24);
}

class EnvBackgroundGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running without a context.
        if (!qbgl::available())
            GTEST_SKIP() << "no display";
    }
};

TEST_F(EnvBackgroundGl, SkyAboveGroundBelowAndTheFarDistanceRaised)
{
    Viewer v;
    // Far too near for the sky, so the first draw has to raise it to 1001.
    v.camera->farDistance.setValue(50);
    setColors(v.background->skyColor, {SbColor(1, 0, 0)});
    v.background->skyAngle.setNum(0);
    setColors(v.background->groundColor, {SbColor(0, 1, 0), SbColor(0, 1, 0)});
    // In radians from straight down: 1.5 is about 86 degrees, so the ground ends just below the
    // horizon at 90.
    v.background->groundAngle.setValue(1.5f);
    QImage image = v.draw();
    EXPECT_EQ(v.camera->farDistance.getValue(), 1001.0f);
    EXPECT_EQ(v.background->radius, 1001.0f);
    // The camera comes before the separator in the graph, so it is first traversed with the raised
    // far distance in this second frame.
    image = v.draw();
    // Rows 28 to 35 around the horizon are left out. Each area has 64 * 28 = 1792 pixels, of which
    // more than 1612 must match.
    const QRect top(0, 0, 64, 28), bottom(0, 36, 64, 28);
    EXPECT_GT(countIn(image, Qt::red, top), 64 * 28 * 9 / 10);
    EXPECT_GT(countIn(image, Qt::green, bottom), 64 * 28 * 9 / 10);
    // The image is cleared to black, so a black pixel would be a gap between sky and ground.
    EXPECT_EQ(countIn(image, Qt::black, QRect(0, 0, 64, 64)), 0);

    // Unbound: nothing is drawn.
    v.sep->setBackground(nullptr);
    image = v.draw();
    EXPECT_EQ(qbgl::countPixels(image, Qt::black, 4), 64 * 64);
}

TEST_F(EnvBackgroundGl, ReadGroundWithoutSkyIsDrawnUnderABlackSky)
{
    Viewer v;
    SoNode *n = qbtest::parseOne("#VRML V2.0 utf8\nBackground { groundColor [ 0 1 0, 0 1 0 ] groundAngle 1.5 }");
    ASSERT_TRUE(n);
    v.sep->setBackground(static_cast<MwBackground *>(n));
    v.draw();
    const QImage image = v.draw();
    const QRect top(0, 0, 64, 28), bottom(0, 36, 64, 28);
    EXPECT_GT(countIn(image, Qt::green, bottom), 64 * 28 * 9 / 10);
    EXPECT_GT(countIn(image, Qt::black, top), 64 * 28 * 9 / 10);
    // The reference from parsing is kept until both frames are drawn.
    n->unref();
}

TEST_F(EnvBackgroundGl, FailedBuildDrawsOnlyPanoramaFaces)
{
    Viewer v;
    // With no sky or ground colours there is nothing to build the spheres from, which leaves the
    // one face set below.
    v.background->skyColor.setNum(0);
    v.background->groundColor.setNum(0);
    v.background->skyAngle.setNum(0);
    v.background->groundAngle.setNum(0);
    setImage(v.background->getFaceTexture(3), 3, {0, 0, 255});   // back: straight ahead
    const QImage image = v.draw();
    // The default camera sees 45 degrees, while a cube face spans 90 degrees from the centre, so
    // blue must fill the image.
    EXPECT_EQ(qbgl::countPixels(image, Qt::blue, 24), 64 * 64);
}

// Each starts as the opposite of what the test expects, so the test fails if noteState is never
// called.
GLboolean g_alphaTest = GL_TRUE, g_texture = GL_TRUE, g_depthMask = GL_FALSE;
void noteState(SoGLRenderAction *)
{
    g_alphaTest = glIsEnabled(GL_ALPHA_TEST);
    g_texture = glIsEnabled(GL_TEXTURE_2D);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &g_depthMask);
}

TEST_F(EnvBackgroundGl, FourComponentTopImageLeavesNoAlphaTestBehind)
{
    Viewer v;
    // Looking straight up at the top face.
    v.camera->orientation.setValue(SbRotation(SbVec3f(1, 0, 0), 1.5708f));
    // Alpha 255 keeps the face opaque, so it still counts as yellow whether or not alpha is
    // tested.
    setImage(v.background->getFaceTexture(4), 4, {255, 255, 0, 255});
    const QImage image = v.draw(&noteState);
    EXPECT_EQ(g_alphaTest, GL_FALSE);
    EXPECT_EQ(g_texture, GL_FALSE);
    EXPECT_EQ(g_depthMask, GL_TRUE);
    EXPECT_GT(qbgl::countPixels(image, Qt::yellow, 24), 64 * 64 * 9 / 10);
}

TEST_F(EnvBackgroundGl, PanoramaDoesNotHideTheSceneBeforeTheFarPlane)
{
    Viewer v;
    // 578 is about 1001 / sqrt(3), half the edge of a cube whose corners touch a sphere of radius
    // 1001.
    setImage(v.background->getFaceTexture(3), 3, {0, 0, 255});   // back face at z = -578
    SoLightModel *model = new SoLightModel;
    // Unlit, so the cube shows pure red whatever the light's direction.
    model->model = SoLightModel::BASE_COLOR;
    v.scene->addChild(model);
    SoMaterial *red = new SoMaterial;
    red->diffuseColor.setValue(1, 0, 0);
    v.scene->addChild(red);
    SoTranslation *away = new SoTranslation;
    // Behind the face at 578 but before the far plane at 1001. The cube can only show if the
    // panorama left no nearer depth values behind.
    away->translation.setValue(0, 0, -800);
    v.scene->addChild(away);
    SoCube *cube = new SoCube;
    cube->width = 200;
    cube->height = 200;
    cube->depth = 10;
    v.scene->addChild(cube);
    const QImage image = v.draw();
    // The cube's front is 795 away, where the view is about 659 high, so 200 units cover some 19
    // pixels a side, or over 360 in all. Blue must remain around it.
    EXPECT_GT(qbgl::countPixels(image, Qt::red, 24), 100);
    EXPECT_GT(qbgl::countPixels(image, Qt::blue, 24), 100);
}

}  // namespace
