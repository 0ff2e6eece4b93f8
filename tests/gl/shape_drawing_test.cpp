/*
 * Draws small scenes through the GL render action and checks what reaches the pipeline or the
 * image. The tests that count polygons or look at colours and texture coordinates render in GL
 * feedback mode: a start callback switches feedback on, an end callback parses the buffer into
 * globals, and feedbackOf returns a copy of the result. The remaining tests render normally and
 * count or bound pixels in the picture. The globals hold the last render only, so a test has to
 * read them before it draws again. A scene needs a reference of its own before it is drawn,
 * because the temporary root is released right afterwards.
 */
#include "nodes/MwAppearance.h"
#include "nodes/MwBox.h"
#include "nodes/MwCone.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwPointSet.h"
#include "nodes/MwShape.h"
#include "tests/support/QbTest.h"
#include "tests/support/gl/QbGl.h"

#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSubNode.h>
#include <Inventor/nodes/SoTexture2.h>

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// --- GL feedback: what the scene sends, polygon by polygon --------------------

struct FeedbackVertex {
    // Window position, colour and the first two texture coordinates of one vertex. The order
    // matches the feedback record, so that endFeedback can fill it by position.
    float x, y, z, r, g, b, a, s, t;
};
using Polygon = std::vector<FeedbackVertex>;

// Room for 1,048,576 floats. If a scene needed more, glRenderMode would return a negative count
// and the parse loop would not run, leaving the polygon list empty.
std::vector<GLfloat> g_buffer(1 << 20);
std::vector<Polygon> g_polygons;
// The current normal once the scene has been drawn. It still holds the marker from startFeedback
// if the scene sent no normal.
GLfloat g_normalAfter[3];

void startFeedback(SoGLRenderAction *)
{
    // GL requires the buffer to be set before feedback mode is entered; the other order is an
    // error.
    glFeedbackBuffer(static_cast<GLsizei>(g_buffer.size()), GL_3D_COLOR_TEXTURE, g_buffer.data());
    glRenderMode(GL_FEEDBACK);
    // A unit normal has no component above 1, so 7 can only survive if the shape sent no normal at
    // all.
    glNormal3f(7, 7, 7);
}

void endFeedback(SoGLRenderAction *)
{
    glGetFloatv(GL_CURRENT_NORMAL, g_normalAfter);
    // Leaving feedback mode returns how many floats were written, which bounds the parse below.
    const int n = glRenderMode(GL_RENDER);
    g_polygons.clear();
    // In RGBA mode a GL_3D_COLOR_TEXTURE vertex takes 11 floats: three for position, four for
    // colour and four for texture. The struct keeps nine of them and drops the last two texture
    // coordinates, but the index must still advance by all eleven.
    const int per = 11;
    // The buffer is a run of records of different length, each led by its token. Every kind has to
    // be stepped over by its exact size, otherwise the next float read as a token would be vertex
    // data. A triangle takes 1 + 1 + 3 * 11 = 35 floats.
    for (int i = 0; i < n;) {
        const int token = static_cast<int>(g_buffer[i++]);
        int count = 0;
        // Only polygons carry their vertex count in the buffer; for points, bitmaps and lines the
        // token alone implies it.
        if (token == GL_POLYGON_TOKEN)
            count = static_cast<int>(g_buffer[i++]);
        else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                 token == GL_COPY_PIXEL_TOKEN)
            count = 1;
        else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            count = 2;
        else if (token == GL_PASS_THROUGH_TOKEN) {
            // A pass-through record is the token and one value, with no vertices.
            i++;
            continue;
        }
        Polygon p;
        for (int k = 0; k < count; k++, i += per) {
            const GLfloat *v = &g_buffer[i];
            p.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
        }
        // Points and lines are parsed just to move past them, so the sizes compared in the tests
        // are polygon counts.
        if (token == GL_POLYGON_TOKEN)
            g_polygons.push_back(p);
    }
}

std::vector<Polygon> feedbackOf(SoNode *scene)
{
    // Releasing the root also drops its hold on the scene. A caller that passed a scene without a
    // reference would lose it here.
    SoSeparator *root = qbgl::withCameraAndLight(scene);
    qbgl::render(root, 128, 128, Qt::black, &startFeedback, &endFeedback);
    root->unref();
    return g_polygons;
}

SoNode *baseColourModel()
{
    SoLightModel *m = new SoLightModel;
    m->model = SoLightModel::BASE_COLOR;
    return m;
}

// The part flags are set first and updateParts is called last, so that it works from the final
// values. The node comes back without a reference; adding it to a scene gives it an owner.
MwCone *cone(bool side, bool bottom)
{
    MwCone *c = new MwCone;
    c->side = side;
    c->bottom = bottom;
    c->updateParts();
    return c;
}

// True if any vertex of any polygon has the pair, within 1e-4 to allow for float rounding.
bool hasTexCoord(const std::vector<Polygon> &polys, float s, float t)
{
    for (const Polygon &p : polys)
        for (const FeedbackVertex &v : p)
            if (std::fabs(v.s - s) < 1e-4 && std::fabs(v.t - t) < 1e-4)
                return true;
    return false;
}

}  // namespace

// At complexity 0.5 the ring has 16 points, and each step along it gives two triangles, hence 32
// polygons. Raising the complexity afterwards must leave that cone at 32, while a new cone first
// drawn at 1.0 gets 29 sides and 58 polygons.
TEST(ConeDrawing, TessellationIsMadeOnceFromTheFirstComplexity)
{
    ASSERT_TRUE(qbgl::available());
    SoSeparator *scene = new SoSeparator;
    scene->ref();
    SoComplexity *complexity = new SoComplexity;
    complexity->value = 0.5f;
    scene->addChild(complexity);
    MwCone *sideOnly = cone(true, false);
    scene->addChild(sideOnly);
    EXPECT_EQ(feedbackOf(scene).size(), 2u * 16);   // 16 ring vertices and the closing pair
    EXPECT_EQ(sideOnly->getNumSides(), 16);

    complexity->value = 1.0f;
    EXPECT_EQ(feedbackOf(scene).size(), 2u * 16);   // kept
    // Child 0 is the complexity node and child 1 the cone, so only the cone is exchanged. The
    // scene held the sole reference to the old one, so sideOnly must not be used from here on.
    scene->replaceChild(1, cone(true, false));
    EXPECT_EQ(feedbackOf(scene).size(), 2u * 29);
    scene->unref();
}

TEST(ConeDrawing, BottomAloneIsNotSolidAndFullConeIs)
{
    // Turned so that the bottom faces away from the camera.
    for (bool side : {false, true}) {
        SoSeparator *scene = new SoSeparator;
        scene->ref();
        SoRotationXYZ *turn = new SoRotationXYZ;
        turn->axis = SoRotationXYZ::X;
        // A positive turn about x takes the bottom's normal from (0, -1, 0) to about (0, -0.88,
        // -0.48), which points away from a viewer on the +z side.
        turn->angle = 0.5f;
        scene->addChild(turn);
        scene->addChild(cone(side, true));
        const std::vector<Polygon> polys = feedbackOf(scene);
        // The bottom alone is 16 triangles, and all of them must arrive although they face away.
        // With the side as well there are 32 + 16 = 48, and a smaller count shows that culling was
        // on.
        if (!side)
            EXPECT_EQ(polys.size(), 16u);   // not culled: drawn as an open surface
        else
            EXPECT_LT(polys.size(), 32u + 16u);   // back faces culled
        scene->unref();
    }
    SoSeparator *scene = new SoSeparator;
    scene->ref();
    // With both parts off there is nothing to send, and the drawing must cope with that.
    scene->addChild(cone(false, false));
    EXPECT_TRUE(feedbackOf(scene).empty());
    scene->unref();
}

TEST(FaceSetDrawing, SolidCullsTheFacesTurnedAwayByItsOrdering)
{
    ASSERT_TRUE(qbgl::available());
    // Seen from the camera the triangle runs clockwise.
    struct Case {
        const char *fields;
        // How many polygons are left after culling: 1 if the triangle is drawn, 0 if it is
        // dropped.
        size_t drawn;
    } cases[] = {{"", 0}, {"solid FALSE", 1}, {"ccw FALSE", 1}, {"ccw FALSE solid FALSE", 1}};
    for (const Case &c : cases) {
        // The edges (0, 1, 0) and (1, -1, 0) have the cross product (0, 0, -1), so the triangle
        // faces away from the camera in counterclockwise reading. Either ccw FALSE, which turns
        // the facing round, or solid FALSE, which stops culling, is enough to make it appear.
        SoNode *fs = qbtest::parseOne(std::string("IndexedFaceSet { coord Coordinate { point [ 0 0 0, 0 1 0, 1 0 0 ] } "
                                                  "coordIndex [ 0 1 2 -1 ] ") +
                                      c.fields + " }");
        ASSERT_NE(fs, nullptr) << c.fields;
        SoSeparator *scene = new SoSeparator;
        scene->ref();
        scene->addChild(fs);
        // The scene holds the node now, so the reference that came with the parse is given back.
        fs->unref();
        EXPECT_EQ(feedbackOf(scene).size(), c.drawn) << c.fields;
        scene->unref();
    }
}

TEST(ConeDrawing, NormalsOnlyWhenLitTextureCoordinatesWhenTextured)
{
    SoSeparator *unlit = new SoSeparator;
    unlit->ref();
    unlit->addChild(baseColourModel());
    unlit->addChild(cone(true, true));
    // The polygons are ignored here; the call is made for g_normalAfter, which the end callback
    // fills.
    feedbackOf(unlit);
    EXPECT_EQ(g_normalAfter[0], 7.0f);
    unlit->unref();

    SoSeparator *lit = new SoSeparator;
    lit->ref();
    lit->addChild(cone(true, true));
    feedbackOf(lit);
    EXPECT_NE(g_normalAfter[0], 7.0f);
    lit->unref();

    for (bool side : {true, false}) {
        SoSeparator *textured = new SoSeparator;
        textured->ref();
        // Base colour keeps lighting out, so the texture coordinates have to be sent because of
        // the texture alone.
        textured->addChild(baseColourModel());
        SoTexture2 *tex = new SoTexture2;
        const unsigned char pixels[] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        tex->image.setValue(SbVec2s(2, 2), 3, pixels);
        textured->addChild(tex);
        // One part at a time, so that a pair found in the list cannot come from the other part.
        textured->addChild(cone(side, !side));
        const std::vector<Polygon> polys = feedbackOf(textured);
        if (side) {
            // With 16 sides the ring advances by 1/16 in s, and t is 0 along the base. The closing
            // pair must carry s = 1 and not 0, or the last side would run the whole texture
            // backwards.
            EXPECT_TRUE(hasTexCoord(polys, 1.0f / 16, 0.0f));
            EXPECT_TRUE(hasTexCoord(polys, 1.0f, 1.0f));   // the closing apex
        } else {
            EXPECT_TRUE(hasTexCoord(polys, 0.5f, 0.5f));   // the bottom's centre
            EXPECT_TRUE(hasTexCoord(polys, 0.5f, 0.0f));   // ring point 0 at -z
        }
        textured->unref();
    }
}

// With PER_PART binding the side takes material 0 and the bottom material 1. If there is no second
// colour, the bottom must stay red instead of reading past the end.
TEST(ConeDrawing, PerPartMaterialsGiveSideAndBottomTheirOwn)
{
    struct Case {
        int colours;
        bool bottomGreen;
    } cases[] = {{2, true}, {1, false}};   // one colour only: the bottom keeps it
    for (const Case &c : cases) {
        SoSeparator *scene = new SoSeparator;
        scene->ref();
        scene->addChild(baseColourModel());
        SoMaterial *m = new SoMaterial;
        m->diffuseColor.set1Value(0, SbColor(1, 0, 0));
        if (c.colours > 1)
            m->diffuseColor.set1Value(1, SbColor(0, 1, 0));
        scene->addChild(m);
        SoMaterialBinding *b = new SoMaterialBinding;
        b->value = SoMaterialBinding::PER_PART;
        scene->addChild(b);
        SoRotationXYZ *turn = new SoRotationXYZ;
        turn->axis = SoRotationXYZ::X;
        turn->angle = -0.5f;   // bottom towards the camera
        scene->addChild(turn);
        scene->addChild(cone(true, true));
        int red = 0, green = 0;
        for (const Polygon &p : feedbackOf(scene)) {
            // Unlit polygons have one colour throughout, so the first vertex speaks for the whole
            // polygon.
            if (p[0].r > 0.9f && p[0].g < 0.1f)
                red++;
            if (p[0].g > 0.9f && p[0].r < 0.1f)
                green++;
        }
        EXPECT_GT(red, 0);
        EXPECT_EQ(green > 0, c.bottomGreen);
        scene->unref();
    }
}

TEST(ConeDrawing, ScaledConeCoversTheLibraryConesPicture)
{
    // Draws one shape under a fixed orthographic camera and returns the bounds of its pixels. The
    // colour looked for is the default diffuse grey, 0.8 * 255 = 204. The shape is destroyed along
    // with the scene, so each node can be passed in only once.
    auto boundsOf = [](SoNode *shape) {
        SoSeparator *scene = new SoSeparator;
        scene->ref();
        scene->addChild(baseColourModel());
        scene->addChild(shape);
        SoSeparator *root = new SoSeparator;
        root->ref();
        SoOrthographicCamera *cam = new SoOrthographicCamera;
        cam->position.setValue(0, 0, 10);
        cam->height = 6;
        root->addChild(cam);
        root->addChild(scene);
        QRect r = qbgl::boundsOf(qbgl::render(root), QColor(204, 204, 204), 12);
        root->unref();
        scene->unref();
        return r;
    };
    MwCone *mine = new MwCone;
    mine->height = 4;
    mine->bottomRadius = 0.5f;
    SoCone *library = new SoCone;
    library->height = 4;
    library->bottomRadius = 0.5f;
    const QRect a = boundsOf(mine), b = boundsOf(library);
    EXPECT_NEAR(a.height(), b.height(), 2);
    EXPECT_NEAR(a.width(), b.width(), 2);
    // Six world units fill 128 pixels, so a height of 4 covers 128 * 4 / 6 = 85 pixels in integer
    // arithmetic. This ties the picture to the true size, since two equally wrong cones would
    // still agree with each other.
    EXPECT_NEAR(a.height(), 128 * 4 / 6, 3);
}

// Setting size only schedules a sensor, and nothing here lets the queue run. The drawing itself
// therefore has to bring width, height and depth up to date, or the first picture would show the
// old size.
TEST(BoxDrawing, FirstDrawingCopiesTheSizeBeforeTheSensorRuns)
{
    MwBox *box = new MwBox;
    box->ref();
    box->size.setValue(1, 2, 3);   // no sensor processing before the drawing
    SoSeparator *root = qbgl::withCameraAndLight(box);
    qbgl::render(root);
    EXPECT_EQ(box->width.getValue(), 1.0f);
    EXPECT_EQ(box->height.getValue(), 2.0f);
    EXPECT_EQ(box->depth.getValue(), 3.0f);
    root->unref();
    box->unref();
}

TEST(ShapeDrawing, AppearanceWithoutMaterialDrawsUnlitAndEmptyShapeDrawsNothing)
{
    SoNode *empty = qbtest::parseOne("Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } } }");
    SoSeparator *root = qbgl::withCameraAndLight(empty);
    // A tolerance of 0 over all 16,384 pixels: not even one faint pixel may be drawn for a shape
    // without geometry.
    EXPECT_EQ(qbgl::countPixels(qbgl::render(root), Qt::black, 0), 128 * 128);
    root->unref();
    empty->unref();

    SoNode *unlit = qbtest::parseOne("Shape { appearance Appearance { } geometry Box { } }");
    root = qbgl::withCameraAndLight(unlit);
    // Every pixel of the box in the one base colour: no shading.
    EXPECT_GT(qbgl::countPixels(qbgl::render(root), QColor(204, 204, 204), 1), 2000);
    root->unref();
    unlit->unref();
}

// Three points with three colours take one each. Three points with a single colour are all red, as
// the first colour serves the points that have none of their own.
TEST(PointSetDrawing, PointsTakeTheirColoursAndExtraPointsTheFirst)
{
    struct Case {
        const char *body;
        int reds, greens, blues;
    } cases[] = {
        {"coord Coordinate { point [ 0 0 0 ] }", 0, 0, 0},
        {"coord Coordinate { point [ -2 0 0, 0 0 0, 2 0 0 ] } color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] }", 1, 1,
         1},
        {"coord Coordinate { point [ -2 0 0, 0 0 0, 2 0 0 ] } color Color { color [ 1 0 0 ] }", 3, 0, 0},
    };
    for (const Case &c : cases) {
        SoSeparator *root = new SoSeparator;
        root->ref();
        SoOrthographicCamera *cam = new SoOrthographicCamera;
        cam->position.setValue(0, 0, 5);
        cam->height = 6;
        root->addChild(cam);
        SoDrawStyle *style = new SoDrawStyle;
        style->pointSize = 4;
        root->addChild(style);
        root->addChild(baseColourModel());
        root->addChild(qbtest::parseOne(std::string("PointSet { ") + c.body + " }"));
        // Child 3 is the point set, after camera, style and light model. The root now holds it, so
        // the reference from the parse is released; another child added before it would shift this
        // index.
        root->getChild(3)->unref();
        const QImage image = qbgl::render(root);
        if (c.reds + c.greens + c.blues == 0) {
            // No colours and no material: white.
            EXPECT_GT(qbgl::countPixels(image, Qt::white), 0);
            // The origin projects to the centre of the 128-pixel image. Rasterising a 4-pixel
            // point may put its edge just beside pixel 64, which the 2-pixel margin allows for.
            EXPECT_TRUE(qbgl::boundsOf(image, Qt::white).contains(64, 64, false) ||
                        qbgl::boundsOf(image, Qt::white).adjusted(-2, -2, 2, 2).contains(64, 64));
        } else {
            // Integer division makes this at least 1 only if there are as many red pixels as red
            // points, so the single-colour case needs three or more.
            const int perPoint = qbgl::countPixels(image, Qt::red) / std::max(1, c.reds);
            EXPECT_GT(perPoint, 0);
            EXPECT_EQ(qbgl::countPixels(image, Qt::green) > 0, c.greens > 0);
            EXPECT_EQ(qbgl::countPixels(image, Qt::blue) > 0, c.blues > 0);
        }
        root->unref();
    }
}

// Lines have no surface to light, so they are drawn in the emissive colour. The diffuse colour is
// blue in the first case, so any blue pixel would show that the wrong field was used.
TEST(LineSetDrawing, LinesWithoutColoursTakeTheEmissiveColourElseWhite)
{
    struct Case {
        const char *appearance;
        QColor drawn;
    } cases[] = {
        {"appearance Appearance { material Material { emissiveColor 1 0 0 diffuseColor 0 0 1 } }", Qt::red},
        {"appearance Appearance { }", Qt::white},
    };
    for (const Case &c : cases) {
        SoNode *shape = qbtest::parseOne(std::string("#VRML V2.0 utf8\nShape { ") + c.appearance +
                                         " geometry IndexedLineSet { coord Coordinate { point [ -1 0 0, 1 0 0, 1 1 0 ] }"
                                         " coordIndex [ 0 1 2 ] } }");
        ASSERT_TRUE(shape) << c.appearance;
        SoSeparator *root = qbgl::withCameraAndLight(shape);
        const QImage image = qbgl::render(root);
        EXPECT_GT(qbgl::countPixels(image, c.drawn, 8), 20) << c.appearance;
        // The tolerance is much wider than for the expected colour, so that a darkened or blended
        // blue is caught too.
        EXPECT_EQ(qbgl::countPixels(image, Qt::blue, 60), 0) << c.appearance;
        root->unref();
        shape->unref();
    }
}
