#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoCone.h>

#include <vector>

class SoFieldSensor;
class SoMaterialBundle;
class SoSensor;
class SoState;

// VRML Cone: the library cone (which picks and bounds it) drawn by its own
// tessellation, made once at the first drawing.
//
// bottomRadius  1
// height        2
// side          TRUE
// bottom        TRUE
class MwCone : public MwNode<MwCone, SoCone> {
public:
    MwCone();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFBool side;
    SoSFBool bottom;

    void updateParts();
    void getScale(float &radius, float &halfHeight) const;
    int getNumSides() const { return numSides; }

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void GLRender(SoGLRenderAction *action) override;

protected:
    ~MwCone() override;

private:
    static void partChangedCB(void *data, SoSensor *);
    void computeRing(SoState *state);
    void drawLitUntextured(SoMaterialBundle &mb, int partMask, bool perPart);
    void drawGeneric(SoMaterialBundle &mb, int partMask, bool perPart, bool sendNormals, bool doTextures);

    SoFieldSensor *sideSensor = nullptr;
    SoFieldSensor *bottomSensor = nullptr;
    int numSides = 0;
    int numSections = 1;
    std::vector<float> ring;      // x, z per side
    std::vector<float> normals;   // x, y, z per side
};
