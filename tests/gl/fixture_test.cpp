/*
 * Checks that the program's MwColor node sets the colour in which a library SoCube is drawn. The
 * base colour model keeps lighting from shading the red, so the image must hold over 1000 red
 * pixels and no green ones.
 */
#include "nodes/MwColor.h"
#include "tests/support/gl/QbGl.h"

#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

TEST(GlFixture, DrawsALibraryCubeInTheProgramsColour)
{
    ASSERT_TRUE(qbgl::available());
    SoSeparator *scene = new SoSeparator;
    SoLightModel *model = new SoLightModel;
    model->model = SoLightModel::BASE_COLOR;
    scene->addChild(model);
    MwColor *colour = new MwColor;
    colour->color.setValue(1, 0, 0);
    scene->addChild(colour);
    scene->addChild(new SoCube);
    SoSeparator *root = qbgl::withCameraAndLight(scene);
    QImage image = qbgl::render(root);
    root->unref();
    EXPECT_GT(qbgl::countPixels(image, Qt::red), 1000);
    EXPECT_EQ(qbgl::countPixels(image, Qt::green), 0);
}
