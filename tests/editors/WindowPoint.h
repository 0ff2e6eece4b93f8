// Where an editing scene shows a point of its model: the window point (y
// downwards), through the scene's own graph, camera and viewport, as the
// scene is drawn.
#pragma once

#include <Inventor/SbViewVolume.h>
#include <Inventor/actions/SoGetMatrixAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cmath>

#include "editors/ElevationGridScene.h"
#include "editors/ExtrusionScene.h"
#include "editors/FaceSetScene.h"
#include "nodes/MwElevationGrid.h"

namespace qbtest {

// The node whose space the scene's points are given in.
inline SoNode *modelSpace(const ElevationGridScene &scene) { return scene.grid(); }
inline SoNode *modelSpace(const ExtrusionScene &scene) { return scene.grid(); }
inline SoNode *modelSpace(const FaceSetScene &scene) { return scene.overlaySwitch(); }

template <class Scene>
SbVec2s windowPoint(const Scene &scene, const SbVec3f &point)
{
    SoNode *space = modelSpace(scene);
    if (!space || !scene.root())
        return SbVec2s(-1, -1);
    SoSearchAction search;
    search.setNode(space);
    search.setSearchingAll(TRUE);
    search.apply(scene.root());
    if (!search.getPath())
        return SbVec2s(-1, -1);
    const SbViewportRegion &viewport = scene.viewport();
    SoGetMatrixAction matrix(viewport);
    matrix.apply(search.getPath());
    SbVec3f world, screen;
    matrix.getMatrix().multVecMatrix(point, world);
    scene.camera()->getViewVolume(viewport.getViewportAspectRatio()).projectToScreen(world, screen);
    const SbVec2s size = viewport.getViewportSizePixels();
    return SbVec2s(short(std::lround(screen[0] * size[0])), short(std::lround((1 - screen[1]) * size[1])));
}

// Where an ElevationGrid scene shows grid vertex i.
inline SbVec2s windowPoint(const ElevationGridScene &scene, int vertex)
{
    return windowPoint(scene, scene.grid()->getCoordinates()->point[vertex]);
}

}  // namespace qbtest
