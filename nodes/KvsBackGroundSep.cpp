/*
 * Draws a Background as a step of its own in each GL render. setSceneAndCamera and setBackground
 * supply the nodes, and until all three are there GLRender does no more than keep itself out of
 * render caches. It then passes the camera's position and far distance to the Background, swaps in
 * a perspective projection if the camera is orthographic, and turns drawEnabled on for just that
 * draw.
 */
#include "nodes/KvsBackGroundSep.h"

#include "nodes/MwBackground.h"

#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/misc/SoState.h>
#include <Inventor/elements/SoViewportRegionElement.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoOrthographicCamera.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

SO_NODE_SOURCE(KvsBackGroundSep)

void KvsBackGroundSep::initClass()
{
    if (classTypeId != SoType::badType())
        return;
    SO_NODE_INIT_CLASS(KvsBackGroundSep, SoNode, "Node");
}

KvsBackGroundSep::KvsBackGroundSep()
{
    SO_NODE_CONSTRUCTOR(KvsBackGroundSep);
    isBuiltIn = TRUE;
}

KvsBackGroundSep::~KvsBackGroundSep()
{
    if (background) {
        background->drawEnabled = FALSE;
        background->set_bind.setValue(FALSE);
        background->unref();
    }
    if (camera)
        camera->unref();
}

void KvsBackGroundSep::setSceneAndCamera(SoNode *newScene, SoCamera *newCamera)
{
    // The new camera is referenced before the old one is released, so setting the same camera
    // again cannot destroy it in between.
    if (newCamera)
        newCamera->ref();
    if (camera)
        camera->unref();
    camera = newCamera;
    // Kept as a bare pointer, which GLRender only tests for null.
    scene = newScene;
}

void KvsBackGroundSep::setBackground(MwBackground *newBackground)
{
    if (newBackground)
        newBackground->ref();
    if (background) {
        background->drawEnabled = FALSE;
        background->unref();
    }
    background = newBackground;
    if (background)
        background->drawEnabled = FALSE;
}

void KvsBackGroundSep::GLRender(SoGLRenderAction *action)
{
    SoState *state = action->getState();
    // Runs on every frame: never part of a render cache.
    SoCacheElement::invalidate(state);
    if (!background || !camera || !scene)
        return;
    if (camera->farDistance.getValue() < 1000.0f)
        camera->farDistance.setValue(1001.0f);
    background->setViewer(camera->position.getValue(), camera->farDistance.getValue());
    // An orthographic pane sees every direction at once, which would show the
    // sky as one flat colour: the background is drawn as a 45 degree
    // perspective view in the pane's direction instead.
    const bool orthographic = camera->isOfType(SoOrthographicCamera::getClassTypeId());
    if (orthographic) {
        const float aspect = SoViewportRegionElement::get(state).getViewportAspectRatio();
        // With a far distance of 1001 and an aspect of 2, top is tan(22.5 degrees) = 0.414, right
        // is 0.828 and the far plane lies at 2002.
        const double n = 1.0, f = 2.0 * camera->farDistance.getValue();
        const double top = n * std::tan(M_PI / 8.0), right = top * (aspect > 0 ? aspect : 1.0f);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glFrustum(-right, right, -top, top, n, f);
        glMatrixMode(GL_MODELVIEW);
    }
    // The Background's texture and alpha settings stay inside.
    state->push();
    background->drawEnabled = TRUE;
    background->GLRender(action);
    background->drawEnabled = FALSE;
    state->pop();
    if (orthographic) {
        // Matches the push made under the same condition, so what is drawn next gets its
        // orthographic projection back and finds the modelview matrix current.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
}
