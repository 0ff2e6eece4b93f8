#include "nodes/MwBox.h"

#include "nodes/MwShape.h"

#include <Inventor/sensors/SoFieldSensor.h>

void MwBox::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    MwShape::registerGeometryType(getClassTypeId());
}

MwBox::MwBox()
{
    size.setValue(2.0f, 2.0f, 2.0f);
    addMemberField(size, "size", MW_EXPOSED_FIELD);
    sizeSensor = new SoFieldSensor(&MwBox::sizeChangedCB, this);
    sizeSensor->attach(&size);
    finishConstruction();
}

MwBox::~MwBox() { delete sizeSensor; }

void MwBox::copySize()
{
    const SbVec3f &s = size.getValue();
    width.setValue(s[0]);
    height.setValue(s[1]);
    depth.setValue(s[2]);
}

void MwBox::sizeChangedCB(void *data, SoSensor *) { static_cast<MwBox *>(data)->copySize(); }

SbBool MwBox::readInstance(SoInput *in, unsigned short)
{
    const SbBool ok = MwDataLink::readInstance(in);
    // Bounds and picks taken right after the read already see the size.
    copySize();
    return ok;
}

void MwBox::GLRender(SoGLRenderAction *action)
{
    if (!sizeCopied) {
        copySize();
        sizeCopied = true;
    }
    SoCube::GLRender(action);
}
