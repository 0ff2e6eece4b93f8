// Camera steps the geometry editors' windows share: a window point on the
// drawing plane, a zoom step toward or away from it, and the turn that a drag
// in Model mode gives the drawing.
#pragma once

#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>

class SoPerspectiveCamera;

// The window point (x, y; y downwards, in the viewport's pixels) on the plane
// through `onPlane` that faces the camera; `onPlane` itself when the line of
// sight misses it.
SbVec3f editorWindowToPlane(const SoPerspectiveCamera *camera, const SbViewportRegion &viewport, int x,
                            int y, const SbVec3f &onPlane);

// One zoom step toward (in) or away from the point p at the depth distance
// `depth` from the camera: 2/3 or 1.5 of it. Nothing (FALSE) when zooming in
// within 1 of the drawing or when the camera would go farther from the origin
// than `maxDistance`. Otherwise the camera looks at p from the new depth.
bool editorZoomStep(SoPerspectiveCamera *camera, const SbVec3f &p, float depth, bool in, float maxDistance);

// The drawing's rotation after a drag of (dx, dy) pixels that started at the
// rotation `start`: a full turn about y across the window's width, then about
// x across its height.
SbRotation editorDragTurn(int dx, int dy, const SbVec2s &windowSize, const SbRotation &start);
