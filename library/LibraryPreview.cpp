// The preview scenes: textures on a sphere over a grey checkerboard,
// materials on the same sphere, objects and transforms by themselves with a
// camera fitted to them.
#include "library/Library.h"
#include "library/LibraryPreview.h"

#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoQuadMesh.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoText2.h>
#include <Inventor/nodes/SoTranslation.h>

namespace {

SoLightModel *lightModel(SoLightModel::Model model)
{
    SoLightModel *m = new SoLightModel;
    m->model = model;
    return m;
}

// The two directional lights of the texture, material and transform previews.
void addTwoLights(SoGroup *root)
{
    // The vectors say where the light travels: down and into the scene, once to the right and once
    // to the left, so the shape is lit from the upper left and the upper right.
    for (float x : {0.556f, -0.556f}) {
        SoDirectionalLight *l = new SoDirectionalLight;
        l->direction.setValue(x, -0.623f, -0.551f);
        root->addChild(l);
    }
}

SoComplexity *complexity()
{
    SoComplexity *c = new SoComplexity;
    c->value = 0.8f;
    return c;
}

// Camera, the grey checkerboard (nine points, four quads dark, light, light,
// dark) and the two lights: the first nine children of the texture and
// material previews.
SoSeparator *checkerboardScene()
{
    // The root is returned with a reference count of zero, so the caller has to reference it or
    // hand it on. Children are referenced by addChild.
    SoSeparator *root = new SoSeparator;
    SoOrthographicCamera *camera = new SoOrthographicCamera;
    // Looking down -z from z = 2, the near and far distances cover z from 1 to -1, which encloses
    // a sphere of radius 0.85 at the origin. A height of 2 shows y from -1 to 1, leaving 0.15
    // above and below that sphere.
    camera->position.setValue(0, 0, 2);
    camera->nearDistance = 1;
    camera->farDistance = 3;
    camera->height = 2;
    root->addChild(camera);
    // Unlit colours keep the squares an even grey. The setting stays in force for later siblings,
    // so PHONG has to be restored before a shape that needs shading.
    root->addChild(lightModel(SoLightModel::BASE_COLOR));
    SoBaseColor *colors = new SoBaseColor;
    const float rgb[4][3] = {{0.3f, 0.3f, 0.3f}, {0.6f, 0.6f, 0.6f}, {0.6f, 0.6f, 0.6f}, {0.3f, 0.3f, 0.3f}};
    colors->rgb.setValues(0, 4, rgb);
    root->addChild(colors);
    SoMaterialBinding *binding = new SoMaterialBinding;
    // One colour per quad, taken in mesh order: upper left, upper right, lower left, lower right.
    // Dark, light, light, dark therefore puts equal greys on the diagonals.
    binding->value = SoMaterialBinding::PER_FACE;
    root->addChild(binding);
    SoCoordinate3 *points = new SoCoordinate3;
    const float xyz[9][3] = {{-3, 3, 0}, {0, 3, 0}, {3, 3, 0}, {-3, 0, 0}, {0, 0, 0},
                             {3, 0, 0},  {-3, -3, 0}, {0, -3, 0}, {3, -3, 0}};
    points->point.setValues(0, 9, xyz);
    root->addChild(points);
    SoQuadMesh *mesh = new SoQuadMesh;
    // Three by three vertices give two by two quads. The points must be listed row by row, as they
    // are above, from y = 3 down to y = -3.
    mesh->verticesPerColumn = 3;
    mesh->verticesPerRow = 3;
    root->addChild(mesh);
    root->addChild(lightModel(SoLightModel::PHONG));
    addTwoLights(root);
    return root;
}

SoSphere *sphere()
{
    SoSphere *s = new SoSphere;
    s->radius = 0.85f;
    return s;
}

SoPerspectiveCamera *perspectiveCamera()
{
    SoPerspectiveCamera *camera = new SoPerspectiveCamera;
    camera->position.setValue(0, 0, 2);
    camera->nearDistance = 1;
    camera->farDistance = 3;
    return camera;
}

// Three labelled arrows along x, y and z; pale draws each colour's other
// components at 0.3.
SoSeparator *axisTripod(bool pale)
{
    SoSeparator *tripod = new SoSeparator;
    const char *labels[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; axis++) {
        SoSeparator *arrow = new SoSeparator;
        SoMaterial *material = new SoMaterial;
        // The x arrow is (1, 0, 0) normally and (1, 0.3, 0.3) when pale.
        SbColor color(pale ? 0.3f : 0.0f, pale ? 0.3f : 0.0f, pale ? 0.3f : 0.0f);
        color[axis] = 1.0f;
        material->diffuseColor = color;
        arrow->addChild(material);
        // The cylinder and cone are built along y: turn them onto the axis.
        SoRotation *turn = new SoRotation;
        // A quarter turn about z by a negative angle takes +y to +x, and a positive one about x
        // takes +y to +z. The y arrow keeps the default rotation, which turns nothing.
        if (axis == 0)
            turn->rotation.setValue(SbVec3f(0, 0, 1), -1.5707964f);
        else if (axis == 2)
            turn->rotation.setValue(SbVec3f(1, 0, 0), 1.5707964f);
        arrow->addChild(turn);
        // The cylinder is centred on its origin, so half its height moves it to run from 0 to 1
        // along the axis.
        SoTranslation *half = new SoTranslation;
        half->translation.setValue(0, 0.5f, 0);
        arrow->addChild(half);
        SoCylinder *shaft = new SoCylinder;
        shaft->radius = 0.02f;
        shaft->height = 1;
        arrow->addChild(shaft);
        SoTranslation *tip = new SoTranslation;
        // Translations add up inside the arrow's separator: 0.5 + 0.575 puts the cone's centre at
        // 1.075, so its base meets the shaft's end at 1 and its point is at 1.15. The next step of
        // 0.2 places the label at 1.275.
        tip->translation.setValue(0, 0.575f, 0);
        arrow->addChild(tip);
        SoCone *head = new SoCone;
        head->bottomRadius = 0.05f;
        head->height = 0.15f;
        arrow->addChild(head);
        SoTranslation *beyond = new SoTranslation;
        beyond->translation.setValue(0, 0.2f, 0);
        arrow->addChild(beyond);
        SoText2 *label = new SoText2;
        label->string = labels[axis];
        arrow->addChild(label);
        tripod->addChild(arrow);
    }
    return tripod;
}

}  // namespace

SoSeparator *MaterialPreviewBackdrop() { return checkerboardScene(); }

void TextureLibrary::BuildPreviewScene()
{
    SoSeparator *root = checkerboardScene();
    // The placeholder must come before the sphere, because a texture affects only the nodes
    // traversed after it.
    previewNode = newEmptyNode();
    root->addChild(previewNode);
    root->addChild(complexity());
    // Replaces the checkerboard's greys, which would otherwise still be the current colours and
    // tint the texture on the sphere.
    SoMaterial *white = new SoMaterial;
    white->diffuseColor.setValue(1, 1, 1);
    root->addChild(white);
    root->addChild(sphere());
    setPreviewRoot(root);
}

void MaterialLibrary::BuildPreviewScene()
{
    // Unlike the texture scene, no material follows the placeholder: it would override the one
    // being previewed.
    SoSeparator *root = checkerboardScene();
    previewNode = newEmptyNode();
    root->addChild(previewNode);
    root->addChild(complexity());
    root->addChild(sphere());
    setPreviewRoot(root);
}

void ObjectLibrary::BuildPreviewScene()
{
    SoSeparator *root = new SoSeparator;
    SoPerspectiveCamera *camera = perspectiveCamera();
    root->addChild(camera);
    root->addChild(lightModel(SoLightModel::PHONG));
    root->addChild(new SoDirectionalLight);
    SoComplexity *c = complexity();
    // Detail follows the size on screen, so a small or distant object gets fewer polygons.
    c->type = SoComplexity::SCREEN_SPACE;
    root->addChild(c);
    previewNode = newEmptyNode();
    root->addChild(previewNode);
    // The camera is fitted last, once the root, the placeholder and previewCamera are all in
    // place.
    setPreviewRoot(root);
    previewCamera = camera;
    fitPreviewCamera();
}

void TransformLibrary::BuildPreviewScene()
{
    SoSeparator *root = new SoSeparator;
    SoPerspectiveCamera *camera = perspectiveCamera();
    root->addChild(camera);
    root->addChild(complexity());
    root->addChild(lightModel(SoLightModel::BASE_COLOR));
    root->addChild(lightModel(SoLightModel::PHONG));
    addTwoLights(root);
    previewNode = newEmptyNode();
    root->addChild(previewNode);
    // The arrows are the only shapes this scene adds itself. Both sets have the same geometry and
    // differ only in colour.
    root->addChild(axisTripod(false));
    root->addChild(axisTripod(true));
    setPreviewRoot(root);
    previewCamera = camera;
    fitPreviewCamera();
}
