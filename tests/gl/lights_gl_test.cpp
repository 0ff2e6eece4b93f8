/*
 * Checks what the light nodes write into the GL light sources. sceneWith puts the lights under a
 * separator with a callback node after them, and during drawing that callback copies the current
 * light number and each source's colours into g_snapshot. The tests render, release the scene and
 * then compare the snapshot, so the values must be taken while the separator's state is still in
 * force. The fixture clears the snapshot before each test.
 */
#include "nodes/MwLights.h"
#include "tests/support/QbTest.h"
#include "tests/support/gl/QbGl.h"

#include <Inventor/SoDB.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoGLLightIdElement.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoCallback.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/system/gl.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Rgba = std::array<GLfloat, 4>;

struct GlLight {
    Rgba ambient, diffuse, specular;
};

// What the GL holds at the point of the callback node, taken during drawing.
struct Snapshot {
    // The library uses -1 for no light, so -2 in a failure message shows that the probe never ran.
    int lightId = -2;
    std::vector<GlLight> lights;
};
Snapshot g_snapshot;

void takeSnapshot(void *, SoAction *action)
{
    // Callback nodes are also called for other actions, which carry no GL light state to read.
    if (!action->isOfType(SoGLRenderAction::getClassTypeId()))
        return;
    g_snapshot.lightId = SoGLLightIdElement::get(action->getState());
    g_snapshot.lights.clear();
    for (int i = 0; i < SoGLLightIdElement::getMaxGLSources(); i++) {
        GlLight l;
        glGetLightfv(GL_LIGHT0 + i, GL_AMBIENT, l.ambient.data());
        glGetLightfv(GL_LIGHT0 + i, GL_DIFFUSE, l.diffuse.data());
        glGetLightfv(GL_LIGHT0 + i, GL_SPECULAR, l.specular.data());
        g_snapshot.lights.push_back(l);
    }
}

void expectRgba(const Rgba &got, const Rgba &want)
{
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(got[i], want[i], 1e-5) << "component " << i;
}

MwDirectionalLight *redLight()
{
    MwDirectionalLight *light = new MwDirectionalLight;
    light->ambientIntensity.setValue(0.5f);
    light->color.setValue(1, 0, 0);
    light->intensity.setValue(1);
    return light;
}

// Returns the root with one reference, which the caller must drop.
SoSeparator *sceneWith(const std::vector<SoNode *> &nodes)
{
    SoSeparator *root = new SoSeparator;
    root->ref();
    // A cached display list would be replayed without calling the probe, and the snapshot would go
    // stale.
    root->renderCaching = SoSeparator::OFF;
    for (SoNode *n : nodes)
        root->addChild(n);
    // The probe must be the last child: it sees only the state set by the nodes before it.
    SoCallback *probe = new SoCallback;
    probe->setCallback(&takeSnapshot);
    root->addChild(probe);
    return root;
}

class LightsGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qbgl::available());
        // The field is global to the process, so it is set anew for each test.
        static_cast<SoSFBool *>(SoDB::getGlobalField(SbName("showLightDragger")))->setValue(FALSE);
        g_snapshot = Snapshot();
    }
};

}  // namespace

TEST_F(LightsGl, DirectionalLightSetsAmbientDiffuseAndSpecular)
{
    SoSeparator *root = sceneWith({redLight()});
    qbgl::render(root);
    // Drawn twice: a second frame must set the light again.
    qbgl::render(root);
    root->unref();

    // The scene is drawn without the helper's camera and light, so the light under test gets
    // number 0.
    ASSERT_EQ(g_snapshot.lightId, 0);
    const GlLight &l = g_snapshot.lights[0];
    // Ambient is ambientIntensity times colour, 0.5 * 1; diffuse and specular are intensity times
    // colour, 1 * 1.
    expectRgba(l.ambient, {0.5f, 0, 0, 1});
    expectRgba(l.diffuse, {1, 0, 0, 1});
    expectRgba(l.specular, {1, 0, 0, 1});
}

TEST_F(LightsGl, SwitchedOffLightSetsNothing)
{
    MwDirectionalLight *light = redLight();
    light->on.setValue(FALSE);
    SoSeparator *root = sceneWith({light});
    qbgl::render(root);
    root->unref();
    EXPECT_LT(g_snapshot.lightId, 0);
}

// Library lights use up the sources before the red light comes. With 8 sources they take numbers 0
// to 7, and the number must still be 7 after the red one.
TEST_F(LightsGl, NoLightNumberLeftSetsNoLight)
{
    const int max = SoGLLightIdElement::getMaxGLSources();
    ASSERT_GT(max, 0);
    std::vector<SoNode *> nodes;
    for (int i = 0; i < max; i++) {
        SoDirectionalLight *green = new SoDirectionalLight;
        green->color.setValue(0, 1, 0);
        nodes.push_back(green);
    }
    nodes.push_back(redLight());
    SoSeparator *root = sceneWith(nodes);
    qbgl::render(root);
    root->unref();

    EXPECT_EQ(g_snapshot.lightId, max - 1);
    ASSERT_EQ(static_cast<int>(g_snapshot.lights.size()), max);
    for (const GlLight &l : g_snapshot.lights) {
        // Green lights have no red part, so a red value here would mean that the last light
        // overwrote a source.
        EXPECT_NEAR(l.diffuse[0], 0.0f, 1e-5);
        EXPECT_NEAR(l.ambient[0], 0.0f, 1e-5);
    }
}

// A light read from a file and drawn at once lights the first frame with
// its read values, whichever kind it is and whatever was read around it.
TEST_F(LightsGl, ReadLightsLightTheirFirstFrame)
{
    struct Case {
        const char *text;
        Rgba diffuse;
    };
    const Case cases[] = {
        {"DirectionalLight { color 1 0 0 intensity 0.5 }", {0.5f, 0, 0, 1}},
        {"PointLight { color 0 1 0 intensity 0.5 location 0 0 5 }", {0, 0.5f, 0, 1}},
        {"SpotLight { color 0 0 1 intensity 0.5 location 0 0 5 cutOffAngle 1 }", {0, 0, 0.5f, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SoNode *light = qbtest::parseOne(std::string("#VRML V2.0 utf8\n") + c.text + "\n");
        ASSERT_NE(light, nullptr);
        // Cleared for each case, so the case before cannot satisfy the checks.
        g_snapshot = Snapshot();
        SoSeparator *root = sceneWith({light});
        // The scene now holds the light, and releasing the root frees both.
        light->unref();
        qbgl::render(root);
        root->unref();
        ASSERT_EQ(g_snapshot.lightId, 0);
        expectRgba(g_snapshot.lights[0].diffuse, c.diffuse);
    }
}
