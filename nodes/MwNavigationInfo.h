#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>

class SoFieldSensor;
class SoSensor;

// VRML NavigationInfo: kept for reading, editing and writing; binding it only
// sets isBound.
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
