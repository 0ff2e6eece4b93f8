// Pieces of the library previews that the material dialogs share.
#pragma once

class SoSeparator;

// A new preview root (not referenced): an orthographic camera, a grey
// checkerboard of four squares and two directional lights, ready for a
// material and a shape.
SoSeparator *MaterialPreviewBackdrop();
