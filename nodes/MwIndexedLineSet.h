#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/SbColor.h>
#include <Inventor/elements/SoLazyElement.h>
#include <Inventor/nodes/SoSeparator.h>

class SoFieldSensor;
class SoMaterialBinding;
class SoSensor;

// VRML IndexedLineSet: builds, once, a library line set (with its colour
// binding and data nodes) as its own children.
//
// color           NULL
// coord           NULL
// colorPerVertex  TRUE
// coordIndex      0
// colorIndex      -1
class MwIndexedLineSet : public MwNode<MwIndexedLineSet, SoSeparator> {
public:
    MwIndexedLineSet();
    static void initClass(const char *privateName, const char *vrmlName);

    SoMFInt32 materialIndex;   // library reading only; not in the VRML interface
    SoSFNode color;
    SoSFNode coord;
    SoSFBool colorPerVertex;
    SoMFInt32 coordIndex;
    SoMFInt32 colorIndex;

    void rebuild();
    SbBool isVrml2() const { return vrml2; }
    SbBool isBuilt() const { return built; }

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    // Without colours of its own the lines take the material's emissive
    // colour (white without a material).
    void GLRenderBelowPath(SoGLRenderAction *action) override;
    void GLRenderInPath(SoGLRenderAction *action) override;
    void callback(SoCallbackAction *action) override;
    void getBoundingBox(SoGetBoundingBoxAction *action) override;

protected:
    ~MwIndexedLineSet() override;

private:
    static void colorPerVertexChangedCB(void *data, SoSensor *);
    int bindingValue() const;
    // Runs `draw` (the separator's own draw), in the unlit colour when the
    // lines have no colours of their own.
    template <class Draw>
    void drawLines(SoGLRenderAction *action, Draw draw);

    SbBool vrml2 = TRUE;
    SbBool built = FALSE;
    SoMaterialBinding *materialBinding = nullptr;   // referenced
    SoFieldSensor *colorPerVertexSensor = nullptr;
    SbColor unlitColour{1.0f, 1.0f, 1.0f};
    SoColorPacker unlitPacker;
};
