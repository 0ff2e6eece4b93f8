#include "nodes/MwCylinder.h"

#include "nodes/MwShape.h"

#include <Inventor/SoInput.h>
#include <Inventor/sensors/SoFieldSensor.h>

void MwCylinder::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    MwShape::registerGeometryType(getClassTypeId());
}

MwCylinder::MwCylinder()
{
    addBaseField(height, "height", MW_FIELD);
    addBaseField(radius, "radius", MW_FIELD);
    side.setValue(TRUE);
    addMemberField(side, "side", MW_FIELD);
    top.setValue(TRUE);
    addMemberField(top, "top", MW_FIELD);
    bottom.setValue(TRUE);
    addMemberField(bottom, "bottom", MW_FIELD);
    SoSFBool *fields[3] = {&side, &top, &bottom};
    for (int i = 0; i < 3; i++) {
        sensors[i] = new SoFieldSensor(&MwCylinder::partChangedCB, this);
        sensors[i]->attach(fields[i]);
    }
    finishConstruction();
}

MwCylinder::~MwCylinder()
{
    for (SoFieldSensor *s : sensors)
        delete s;
}

void MwCylinder::partChangedCB(void *data, SoSensor *) { static_cast<MwCylinder *>(data)->updateParts(); }

void MwCylinder::updateParts()
{
    int p = 0;
    if (side.getValue())
        p |= SoCylinder::SIDES;
    if (top.getValue())
        p |= SoCylinder::TOP;
    if (bottom.getValue())
        p |= SoCylinder::BOTTOM;
    parts.setValue(p);
}

SbBool MwCylinder::readInstance(SoInput *in, unsigned short flags)
{
    const SbBool ok = in->isBinary() ? SoFieldContainer::readInstance(in, flags) : MwDataLink::readInstance(in);
    updateParts();
    return ok;
}
