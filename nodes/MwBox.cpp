/*
 * Keeps the inherited cube's width, height and depth equal to the VRML size field. The copy is
 * made when size changes, when a read ends and at the first render, so the cube's own code needs
 * no knowledge of size.
 */
#include "nodes/MwBox.h"

#include "nodes/MwShape.h"

#include <Inventor/misc/SoNotification.h>

void MwBox::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    MwShape::registerGeometryType(getClassTypeId());
}

MwBox::MwBox()
{
    MW_ADD_FIELD(size, (2.0f, 2.0f, 2.0f), MW_EXPOSED_FIELD);
    quietBodyRead = true;   // the size is copied after the body
    finishConstruction();
}

MwBox::~MwBox() = default;

void MwBox::copySize()
{
    const SbVec3f &s = size.getValue();
    if (width.getValue() != s[0])
        width.setValue(s[0]);
    if (height.getValue() != s[1])
        height.setValue(s[1]);
    if (depth.getValue() != s[2])
        depth.setValue(s[2]);
}

void MwBox::notify(SoNotList *list)
{
    // Writing width, height or depth comes back here with that field as the last one, which is not
    // size, so the nesting stops there.
    if (list && list->getLastField() == &size)
        copySize();
    SoCube::notify(list);
}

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
