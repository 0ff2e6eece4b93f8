/*
 * Stateless camera arithmetic: the zoom step writes to the camera it is given, while the other two
 * functions only return a result.
 */
#include "editors/EditorViewMath.h"

#include <Inventor/SbViewVolume.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>

#include <algorithm>

SbVec3f editorWindowToPlane(const SoPerspectiveCamera *camera, const SbViewportRegion &viewport, int x,
                            int y, const SbVec3f &onPlane)
{
    const SbVec2s size = viewport.getViewportSizePixels();
    // Window y runs down and view y runs up, so y 100 in a height of 400 gives 0.75. The minimum
    // of 1 avoids dividing by zero in an empty window.
    const SbVec2f n(float(x) / std::max<short>(1, size[0]), float(size[1] - y) / std::max<short>(1, size[1]));
    const SbViewVolume vv = camera->getViewVolume(viewport.getViewportAspectRatio());
    SbLine line;
    vv.projectPointToLine(n, line);
    SbVec3f dir;
    camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), dir);
    SbVec3f hit;
    if (!SbPlane(dir, onPlane).intersect(line, hit))
        return onPlane;
    return hit;
}

bool editorZoomStep(SoPerspectiveCamera *camera, const SbVec3f &p, float depth, bool in, float maxDistance)
{
    if (in && depth <= 1.0f)
        return false;
    // From depth 3, zooming in gives 2, then 1.33, then 0.89, where the check above refuses
    // another step; zooming out from 3 gives 4.5.
    const float z = in ? depth * 2.0f / 3.0f : depth * 1.5f;
    const SbVec3f next(p[0], p[1], z);
    if (next.length() > maxDistance)
        return false;
    camera->position = next;
    camera->focalDistance = z;
    return true;
}

SbRotation editorDragTurn(int dx, int dy, const SbVec2s &windowSize, const SbRotation &start)
{
    // Pixels become degrees, then radians: 100 pixels in a window of 400 make 90 degrees, about
    // 1.571.
    const float ax = float(dy) * 360.0f / std::max<short>(1, windowSize[1]) * 0.017453287f;
    const float ay = float(dx) * 360.0f / std::max<short>(1, windowSize[0]) * 0.017453287f;
    return SbRotation(SbVec3f(0, 1, 0), ay) * SbRotation(SbVec3f(1, 0, 0), ax) * start;
}
