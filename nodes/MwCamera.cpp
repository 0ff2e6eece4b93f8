/*
 * Stores the fields of a perspective camera in a group node that reads and writes under the name
 * PerspectiveCamera.
 */
#include "nodes/MwCamera.h"

#include "core/MwRuntime.h"

#include <Inventor/SoInput.h>

SO_NODE_SOURCE(MwCamera)

void MwCamera::initClass()
{
    if (classTypeId != SoType::badType())
        return;
    SO_NODE_INIT_CLASS(MwCamera, SoGroup, "Group");
    MwRuntime::registerVrmlName(classTypeId, "PerspectiveCamera");
}

MwCamera::MwCamera()
{
    SO_NODE_CONSTRUCTOR(MwCamera);
    SO_NODE_ADD_FIELD(heightAngle, (0.785398f));
    SO_NODE_ADD_FIELD(orientation, (SbRotation(SbVec3f(0, 0, 1), 0)));
    SO_NODE_ADD_FIELD(position, (0, 0, 0));
    SO_NODE_ADD_FIELD(aspectRatio, (1.0f));
    SO_NODE_ADD_FIELD(nearDistance, (0.3f));
    SO_NODE_ADD_FIELD(farDistance, (100000.0f));
    SO_NODE_ADD_FIELD(focalDistance, (6.0f));
    // cameraName is not registered as a field here, so its container has to be set by hand.
    cameraName.setContainer(this);
    isBuiltIn = TRUE;
}

MwCamera::~MwCamera() {}

SbBool MwCamera::readInstance(SoInput *in, unsigned short flags)
{
    // SoGroup's own version would go on to read child nodes; this call stops after the fields.
    const SbBool ok = SoFieldContainer::readInstance(in, flags);
    // Done after the read, so a name that is already set wins over the DEF name.
    if (cameraName.getValue().getLength() == 0)
        cameraName.setValue(getName().getString());
    return ok;
}

const char *MwCamera::getFileFormatName() const { return "PerspectiveCamera"; }
