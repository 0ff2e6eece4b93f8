#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>

class SoFieldSensor;
class SoSensor;

// VRML NavigationInfo: kept for reading, editing and writing; binding it only
// sets isBound.
//
// avatarSize       [ 0.25, 1.6, 0.75 ]
// headlight        TRUE
// speed            1
// type             [ "WALK", "ANY" ]
// visibilityLimit  0
class MwNavigationInfo : public MwNode<MwNavigationInfo, SoNode> {
public:
    MwNavigationInfo();

    SoSFBool set_bind;
    MwMFFloat avatarSize;
    SoSFBool headlight;
    SoSFFloat speed;
    SoMFString type;
    SoSFFloat visibilityLimit;
    SoSFBool isBound;

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;

protected:
    ~MwNavigationInfo() override;

private:
    static void setBindCB(void *data, SoSensor *);
    SoFieldSensor *bindSensor = nullptr;
};
