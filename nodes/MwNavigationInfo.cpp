/*
 * Holds a world's navigation settings as plain fields and mirrors set_bind into isBound through a
 * field sensor. The work lies in defaults: a fresh node carries another type list than a file
 * without one means, so reading puts VRML's list in first and writing decides anew which fields
 * count as default.
 */
#include "nodes/MwNavigationInfo.h"

#include <Inventor/sensors/SoFieldSensor.h>

namespace {
const float kAvatarSize[3] = {0.25f, 1.6f, 0.75f};
}

MwNavigationInfo::MwNavigationInfo()
{
    MW_ADD_FIELD(set_bind, (FALSE), MW_EVENT_IN);
    MW_ADD_FIELD_VALUES(avatarSize, (0, 3, kAvatarSize), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(headlight, (TRUE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(speed, (1.0f), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(type, ("WALK"), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(visibilityLimit, (0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(isBound, (FALSE), MW_EVENT_OUT);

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

// The constructor's "WALK" must give way to the two-entry list before the fields are read, so that
// a file without a type ends up with VRML's meaning. The default mark comes last, since setting
// values clears it.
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
    // Exact comparison is enough, as an untouched field holds these very constants; 0.25 1.6 0.8
    // is not marked.
    if (avatarSize.getNum() == 3 && avatarSize[0] == kAvatarSize[0] && avatarSize[1] == kAvatarSize[1] &&
        avatarSize[2] == kAvatarSize[2])
        avatarSize.setDefault(TRUE);
    // A new node's "WALK" alone is not what a file without a type means.
    type.setDefault(isWalkAny(type));
    writeFields(out, TRUE);
    MwDataLink::writeFooter(out);
}
