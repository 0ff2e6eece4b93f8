/*
 * Keeps the viewport, camera settings and tool cursor that the editing scenes share. The viewport
 * may arrive before there is a camera; it is stored either way, and the aspect ratio is set only
 * on a camera that exists.
 */
#include "editors/EditorScene.h"

#include <Inventor/SbViewVolume.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <algorithm>
#include <cmath>

const SbColor EditorScene::kMarker(0.8f, 0.8f, 0.1f);

// With n at 4, six existing colours are left alone unless forced, while four or fewer become
// exactly four yellow ones.
void EditorScene::resetMarkerColours(SoBaseColor *colours, int n, bool force)
{
    if (!force && colours->rgb.getNum() > n)
        return;
    colours->rgb.setNum(n);
    SbColor *c = colours->rgb.startEditing();
    std::fill(c, c + n, kMarker);
    colours->rgb.finishEditing();
}

void EditorScene::SetViewport(const SbViewportRegion &viewport)
{
    m_viewport = viewport;
    // Every paint passes the viewport: a field set, even to its own value,
    // tells the scene it changed, and the scene would paint again at once.
    const float aspect = viewport.getViewportAspectRatio();
    if (m_camera && m_camera->aspectRatio.getValue() != aspect)
        m_camera->aspectRatio = aspect;
}

void EditorScene::addLights(SoSeparator *root)
{
    for (int i = 0; i < 2; i++) {
        auto *model = new SoLightModel;
        model->model = SoLightModel::PHONG;
        root->addChild(model);
    }
    // A positive x direction shines rightwards, so the first light comes from the upper left and
    // the second from the upper right, both from the viewer's side.
    for (float sx : {0.556f, -0.556f}) {
        auto *light = new SoDirectionalLight;
        light->intensity = 0.65f;
        light->direction = SbVec3f(sx, -0.623f, -0.551f);
        root->addChild(light);
    }
}

void EditorScene::resetCamera()
{
    m_camera->position = SbVec3f(0, 0, 3);
    m_camera->nearDistance = 0.1f;
    m_camera->farDistance = 20000000.0f;
    // Equals the camera's distance from the origin, so the focal point falls there; change it
    // together with the position.
    m_camera->focalDistance = 3.0f;
}

int EditorScene::toolCursor(bool pressed) const
{
    switch (m_mode) {
    case 1: return 408;    // paint vertex
    case 2: return 286;    // paint face
    case 3: return 385;    // eyedropper
    case 5: return pressed ? 234 : 231;   // model
    case 6: return 367;    // zoom
    default: return 0;
    }
}
