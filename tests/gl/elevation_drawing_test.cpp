/*
 * Draws ElevationGrid and Extrusion shapes parsed from VRML text and judges the pictures by their
 * coloured pixels. Each test passes one Shape string to drawFlat, which builds a throwaway scene,
 * renders it and returns the image. The tests then count pixels near a colour or compare the
 * rectangles that bound them.
 */
#include "nodes/MwElevationGrid.h"
#include "nodes/MwExtrusion.h"
#include "tests/support/QbTest.h"
#include "tests/support/gl/QbGl.h"

#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// `shape` turned so that the x-z plane faces the camera, unlit, drawn.
QImage drawFlat(const char *shape)
{
    SoNode *n = qbtest::parseOne(shape);
    EXPECT_NE(n, nullptr) << shape;
    SoSeparator *scene = new SoSeparator;
    scene->ref();
    SoRotationXYZ *turn = new SoRotationXYZ;
    turn->axis = SoRotationXYZ::X;
    // A quarter turn about x carries the grid's y normal to z and leaves x alone, so left and
    // right in the image still follow the grid's x.
    turn->angle = float(M_PI / 2);
    scene->addChild(turn);
    // A failed parse has only recorded a failure by now, so the rest must cope with null.
    if (n) {
        scene->addChild(n);
        // The separator holds its own reference from here on.
        n->unref();
    }
    SoSeparator *root = qbgl::withCameraAndLight(scene);
    const QImage image = qbgl::render(root);
    root->unref();
    scene->unref();
    return image;
}

}  // namespace

TEST(ElevationGridDrawing, PerFaceColoursFollowTheQuads)
{
    ASSERT_TRUE(qbgl::available());
    // Two quads side by side along x: red, then blue.
    const QImage image = drawFlat("Shape { appearance Appearance { } geometry ElevationGrid { xDimension 3 "
                                  "zDimension 2 solid FALSE colorPerVertex FALSE color Color { color [ 1 0 0, 0 0 1 ] } } }");
    const QRect red = qbgl::boundsOf(image, Qt::red, 12);
    const QRect blue = qbgl::boundsOf(image, Qt::blue, 12);
    EXPECT_GT(qbgl::countPixels(image, Qt::red, 12), 1000);
    EXPECT_GT(qbgl::countPixels(image, Qt::blue, 12), 1000);
    EXPECT_LT(red.center().x(), blue.center().x());
}

TEST(ElevationGridDrawing, PerVertexColoursReachTheirCorners)
{
    ASSERT_TRUE(qbgl::available());
    // Vertex 0 red, the others green: red only near one corner.
    const QImage image = drawFlat("Shape { appearance Appearance { } geometry ElevationGrid { xDimension 2 "
                                  "zDimension 2 solid FALSE color Color { color [ 1 0 0, 0 1 0, 0 1 0, 0 1 0 ] } } }");
    const QRect green = qbgl::boundsOf(image, Qt::green, 40);
    // Colours blend across the quad, so only pixels close to vertex 0 come near pure red.
    const QRect red = qbgl::boundsOf(image, QColor(255, 0, 0), 60);
    EXPECT_GT(green.width(), 40);
    // An empty rectangle would pass the width comparison below.
    ASSERT_FALSE(red.isEmpty());
    EXPECT_LT(red.width(), green.width() / 2);
}

TEST(ExtrusionDrawing, NewExtrusionDrawsItsBox)
{
    ASSERT_TRUE(qbgl::available());
    const QImage image = drawFlat("Shape { appearance Appearance { } geometry Extrusion { } }");
    // 204 is 0.8 of 255.
    EXPECT_GT(qbgl::countPixels(image, QColor(204, 204, 204), 2), 2000);
}
