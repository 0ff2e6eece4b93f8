/*
 * Gives the library sphere the VRML interface and makes library spheres acceptable as Shape
 * geometry.
 */
#include "nodes/MwSphere.h"

#include "nodes/MwShape.h"

#include <Inventor/SoInput.h>

void MwSphere::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    // A Shape takes any library sphere, this class included.
    MwShape::registerGeometryType(SoSphere::getClassTypeId());
}

MwSphere::MwSphere()
{
    MW_ADD_BASE_FIELD(radius, MW_FIELD);
    finishConstruction();
}

MwSphere::~MwSphere() {}

SbBool MwSphere::readInstance(SoInput *in, unsigned short flags)
{
    // Binary input goes through the library's own field reader; text goes through the MwDataLink
    // reader.
    if (in->isBinary())
        return SoFieldContainer::readInstance(in, flags);
    return MwDataLink::readInstance(in);
}
