#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoCylinder.h>

class SoFieldSensor;
class SoSensor;

// VRML Cylinder: the library cylinder whose parts follow side, top and bottom.
//
// height  2
// radius  1
// side    TRUE
// top     TRUE
// bottom  TRUE
class MwCylinder : public MwNode<MwCylinder, SoCylinder> {
public:
    MwCylinder();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFBool side;
    SoSFBool top;
    SoSFBool bottom;

    void updateParts();
    SbBool readInstance(SoInput *in, unsigned short flags) override;

protected:
    ~MwCylinder() override;

private:
    static void partChangedCB(void *data, SoSensor *);
    SoFieldSensor *sensors[3] = {nullptr, nullptr, nullptr};
};
