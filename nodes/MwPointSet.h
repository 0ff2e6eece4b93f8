#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/SbColor.h>
#include <Inventor/elements/SoLazyElement.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoVertexShape.h>

class SoMaterialBinding;
class SoPointSet;

// VRML PointSet: one point per coordinate, coloured per point, drawn through
// an internal library point set.
//
// color  NULL
// coord  NULL
//
// A new PointSet (not one read) has a white Color and an empty Coordinate.
class MwPointSet : public MwNode<MwPointSet, SoVertexShape> {
public:
    MwPointSet();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFNode color;
    SoSFNode coord;

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void GLRender(SoGLRenderAction *action) override;

protected:
    ~MwPointSet() override;
    void generatePrimitives(SoAction *action) override;
    void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;
    SoDetail *createPointDetail(SoRayPickAction *action, const SoPrimitiveVertex *v, SoPickedPoint *pp) override;

private:
    SoPointSet *points = nullptr;
    SoMaterialBinding *binding = nullptr;
    SbColor unlitColour{1.0f, 1.0f, 1.0f};
    SoColorPacker unlitPacker;
};
