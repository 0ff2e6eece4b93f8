#pragma once

#include <Inventor/nodes/SoNode.h>
#include <Inventor/nodes/SoSubNode.h>

class MwBackground;
class SoCamera;

// Placed by a 3-D viewer ahead of its fog group and its scene: draws the
// Background bound in that viewer at the start of every frame, around the
// viewer's camera.
class KvsBackGroundSep : public SoNode {
    SO_NODE_HEADER(KvsBackGroundSep);

public:
    static void initClass();
    KvsBackGroundSep();

    // The viewer's scene root (not referenced) and camera (referenced).
    void setSceneAndCamera(SoNode *scene, SoCamera *camera);
    // The bound Background (referenced), or null for none.
    void setBackground(MwBackground *background);
    MwBackground *getBackground() const { return background; }

    // Raises a camera far distance below 1000 to 1001, hands the camera to
    // the Background and lets it draw.
    void GLRender(SoGLRenderAction *action) override;

protected:
    ~KvsBackGroundSep() override;

private:
    MwBackground *background = nullptr;
    SoCamera *camera = nullptr;
    SoNode *scene = nullptr;
};
