#include "nodes/MwNavigationInfo.h"

#include <Inventor/sensors/SoFieldSensor.h>

namespace {
const float kAvatarSize[3] = {0.25f, 1.6f, 0.75f};
}

MwNavigationInfo::MwNavigationInfo()
{
    set_bind.setValue(FALSE);
    addMemberField(set_bind, "set_bind", MW_EVENT_IN);
    avatarSize.setValues(0, 3, kAvatarSize);
    addMemberField(avatarSize, "avatarSize", MW_EXPOSED_FIELD);
    headlight.setValue(TRUE);
    addMemberField(headlight, "headlight", MW_EXPOSED_FIELD);
    speed.setValue(1.0f);
    addMemberField(speed, "speed", MW_EXPOSED_FIELD);
    type.setValue("WALK");
    addMemberField(type, "type", MW_EXPOSED_FIELD);
    visibilityLimit.setValue(0);
    addMemberField(visibilityLimit, "visibilityLimit", MW_EXPOSED_FIELD);
    isBound.setValue(FALSE);
    addMemberField(isBound, "isBound", MW_EVENT_OUT);

    bindSensor = new SoFieldSensor(&MwNavigationInfo::setBindCB, this);
    bindSensor->attach(&set_bind);
    finishConstruction();
}

MwNavigationInfo::~MwNavigationInfo() { delete bindSensor; }

void MwNavigationInfo::setBindCB(void *data, SoSensor *)
{
    MwNavigationInfo *self = static_cast<MwNavigationInfo *>(data);
    self->isBound.setValue(self->set_bind.getValue() ? TRUE : FALSE);
}

namespace {
// VRML's own type: what a file that gives none means.
bool isWalkAny(const SoMFString &type)
{
    return type.getNum() == 2 && type[0] == "WALK" && type[1] == "ANY";
}
}  // namespace

SbBool MwNavigationInfo::readInstance(SoInput *in, unsigned short)
{
    type.setNum(0);
    type.set1Value(0, "WALK");
    type.set1Value(1, "ANY");
    type.setDefault(TRUE);
    return MwDataLink::readInstance(in);
}

void MwNavigationInfo::write(SoWriteAction *action)
{
    if (countingPass(action))
        return;
    SoOutput *out = action->getOutput();
    if (MwDataLink::writeHeader(out, this))
        return;
    if (avatarSize.getNum() == 3 && avatarSize[0] == kAvatarSize[0] && avatarSize[1] == kAvatarSize[1] &&
        avatarSize[2] == kAvatarSize[2])
        avatarSize.setDefault(TRUE);
    // A new node's "WALK" alone is not what a file without a type means.
    type.setDefault(isWalkAny(type));
    writeFields(out, TRUE);
    MwDataLink::writeFooter(out);
}
