#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFString.h>

class SoEnvironment;
class SoFieldSensor;
class SoSensor;

// VRML Fog: keeps an environment node (never in the scene) whose fog follows
// the fields. A bound Fog's environment node goes into each viewer's fog group.
//
// color            1 1 1
// fogType          "LINEAR"
// visibilityRange  0
class MwFog : public MwNode<MwFog, SoNode> {
public:
    MwFog();

    SoSFColor color;
    SoSFString fogType;
    SoSFFloat visibilityRange;
    SoSFBool set_bind;
    SoSFBool isBound;

    SoEnvironment *getEnvironment() const { return environment; }

    SbBool readInstance(SoInput *in, unsigned short flags) override;

protected:
    ~MwFog() override;

private:
    static void fogTypeChangedCB(void *data, SoSensor *);
    static void setBindCB(void *data, SoSensor *);
    void applyFogType();

    SoEnvironment *environment = nullptr;
    SoFieldSensor *fogTypeSensor = nullptr;
    SoFieldSensor *bindSensor = nullptr;
};
