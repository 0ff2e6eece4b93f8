// Drawing LOD and Billboard: the level chosen at a distance under a scaling
// transform (recorded by probe callbacks), a billboard turned face-on to a
// camera looking along its edge.
#include "nodes/MwBillboard.h"
#include "nodes/MwLOD.h"
#include "tests/support/QbTest.h"
#include "tests/support/gl/QbGl.h"

#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/nodes/SoCallback.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

namespace {

int g_drawn = -1;

void probe(void *data, SoAction *action)
{
    if (action->isOfType(SoGLRenderAction::getClassTypeId()))
        g_drawn = static_cast<int>(reinterpret_cast<intptr_t>(data));
}

TEST(LodDrawing, RangeScalesWithTheModelAndStaysCurrent)
{
    ASSERT_TRUE(qbgl::available());
    SoNode *lodNode = qbtest::parseOne("LOD { range [ 10 20 ] }");
    ASSERT_TRUE(lodNode);
    MwLOD *lod = static_cast<MwLOD *>(lodNode);
    for (intptr_t i = 0; i < 3; i++) {
        SoCallback *cb = new SoCallback;
        cb->setCallback(probe, reinterpret_cast<void *>(i));
        lod->addChild(cb);
    }
    SoSeparator *root = new SoSeparator;
    root->ref();
    SoPerspectiveCamera *camera = new SoPerspectiveCamera;
    root->addChild(camera);
    SoScale *scale = new SoScale;
    scale->scaleFactor.setValue(2, 2, 2);
    root->addChild(scale);
    root->addChild(lod);
    lod->unref();

    // Range 10 20 scaled by 2: levels change at 20 and 40. The same root is
    // drawn again and again, so no cache may keep an earlier choice.
    const struct { float distance; int level; } cases[] = {{15, 0}, {30, 1}, {50, 2}, {25, 1}, {5, 0}};
    for (const auto &c : cases) {
        camera->position.setValue(0, 0, c.distance);
        g_drawn = -1;
        qbgl::render(root, 16, 16);
        EXPECT_EQ(g_drawn, c.level) << "distance " << c.distance;
    }

    // A shorter range leaves no stale distance in the library's.
    lod->range.setValue(1000.0f);
    camera->position.setValue(0, 0, 50);
    qbgl::render(root, 16, 16);
    EXPECT_EQ(lod->SoLOD::range.getNum(), 1);
    EXPECT_EQ(g_drawn, 0);
    root->unref();
}

int redPixels(const char *group)
{
    const std::string text = std::string(group) +
                             " { children [ Shape { appearance Appearance { material Material {"
                             " diffuseColor 0 0 0 emissiveColor 1 0 0 } } geometry Box { size 2 2 0.01 } } ] }";
    SoNode *node = qbtest::parseOne(text);
    EXPECT_TRUE(node) << text;
    SoSeparator *root = new SoSeparator;
    root->ref();
    SoPerspectiveCamera *camera = new SoPerspectiveCamera;
    // Looking along -x at the origin: the box is seen edge-on unless turned.
    camera->position.setValue(6, 0, 0);
    camera->orientation.setValue(SbVec3f(0, 1, 0), 1.5707964f);
    root->addChild(camera);
    root->addChild(node);
    node->unref();
    const QImage image = qbgl::render(root, 64, 64);
    root->unref();
    return qbgl::countPixels(image, QColor(255, 0, 0), 40);
}

TEST(BillboardDrawing, TurnsFaceOnToTheCamera)
{
    ASSERT_TRUE(qbgl::available());
    const int edgeOn = redPixels("Group");
    const int turned = redPixels("Billboard");
    EXPECT_GT(turned, 200);
    EXPECT_GT(turned, 5 * (edgeOn + 1));
}

}  // namespace
