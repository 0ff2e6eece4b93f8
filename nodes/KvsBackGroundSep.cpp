#include "nodes/KvsBackGroundSep.h"

#include "nodes/MwBackground.h"

#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/misc/SoState.h>
#include <Inventor/nodes/SoCamera.h>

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
    if (newCamera)
        newCamera->ref();
    if (camera)
        camera->unref();
    camera = newCamera;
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
    // The Background's texture and alpha settings stay inside.
    state->push();
    background->drawEnabled = TRUE;
    background->GLRender(action);
    background->drawEnabled = FALSE;
    state->pop();
}
