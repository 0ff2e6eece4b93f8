// Off-screen OpenGL drawing for display tests: a compatibility-profile
// context on an off-screen surface, a framebuffer object per picture, and the
// scene library's render action drawing into it.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>

class SoNode;
class SoSeparator;
class SoGLRenderAction;

namespace qbgl {

// TRUE when a GL context could be made (a display is needed: Xvfb).
bool available();
// Makes the fixture's context current (for direct GL queries in tests).
bool makeCurrent();

// Draws `root` (which should hold a camera and lights) into a w × h picture
// on `background`. `before` runs with the context current, the framebuffer
// bound and the action set up, just before the traversal; `after` right after.
QImage render(SoNode *root, int w = 128, int h = 128, QColor background = Qt::black,
              void (*before)(SoGLRenderAction *) = nullptr, void (*after)(SoGLRenderAction *) = nullptr);

// A new separator (referenced) holding a perspective camera that views all
// of `scene`, a headlight-like directional light, and `scene`.
SoSeparator *withCameraAndLight(SoNode *scene, int w = 128, int h = 128);

// Pixels within `tolerance` (per channel) of `colour`, and their bounding box.
int countPixels(const QImage &image, QColor colour, int tolerance = 8);
QRect boundsOf(const QImage &image, QColor colour, int tolerance = 8);

}  // namespace qbgl
