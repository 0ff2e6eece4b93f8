/*
 * Keeps the library cylinder's parts mask in step with side, top and bottom: a sensor on each flag
 * calls updateParts, which builds the mask anew, and readInstance calls it directly.
 */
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
    MW_ADD_BASE_FIELD(height, MW_FIELD);
    MW_ADD_BASE_FIELD(radius, MW_FIELD);
    MW_ADD_FIELD(side, (TRUE), MW_FIELD);
    MW_ADD_FIELD(top, (TRUE), MW_FIELD);
    MW_ADD_FIELD(bottom, (TRUE), MW_FIELD);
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
    // With side and bottom TRUE and top FALSE the mask is SIDES | BOTTOM; with all three FALSE it
    // is 0.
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
    // Sets parts at once, even after a failed read, because the sensors are delayed and would run
    // only when their queue is processed.
    updateParts();
    return ok;
}
