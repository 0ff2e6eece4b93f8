#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/nodes/SoLOD.h>

class SoFieldSensor;
class SoSensor;

// The VRML LOD. `level` is the VRML list; the library child list holds its
// non-NULL entries, or an empty placeholder group when there are none (the
// library LOD always needs a child). The library range receives `range`
// scaled by the model scale before each drawing.
//
// level   []
// range   []    (no distances: the first level is drawn)
// center  0 0 0
class MwLOD : public MwNode<MwLOD, SoLOD> {
public:
    MwLOD();
    static void initClass(const char *privateName, const char *vrmlName);

    MwChildren level;
    MwChildren levels;   // accepted when reading, never written
    MwMFFloat range;

    void addChild(SoNode *node) override;
    void insertChild(SoNode *node, int index) override;
    void removeChild(int index) override;
    using SoLOD::removeChild;
    void removeAllChildren() override;
    void syncChildren();
    MwLOD *duplicate() const;

    // Interface names only: "range" is the VRML range.
    SoField *getField(const SbName &name) const override;

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;
    void GLRender(SoGLRenderAction *action) override;
    void GLRenderBelowPath(SoGLRenderAction *action) override;
    void GLRenderInPath(SoGLRenderAction *action) override;
    void GLRenderOffPath(SoGLRenderAction *action) override;

    SbBool hasPlaceholder() const { return placeholderFlag; }

protected:
    ~MwLOD() override;

private:
    static void levelChangedCB(void *data, SoSensor *);
    void rebuildLibraryChildren();
    void copyRange(float scale);
    void scaleRange(SoGLRenderAction *action);

    SoFieldSensor *levelSensor = nullptr;
    SbBool placeholderFlag = FALSE;
};
