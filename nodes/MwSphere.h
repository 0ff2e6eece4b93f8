#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/nodes/SoSphere.h>

// VRML Sphere: the library sphere with the VRML interface.
//
// radius  1
class MwSphere : public MwNode<MwSphere, SoSphere> {
public:
    MwSphere();
    static void initClass(const char *privateName, const char *vrmlName);

    SbBool readInstance(SoInput *in, unsigned short flags) override;

protected:
    ~MwSphere() override;
};
