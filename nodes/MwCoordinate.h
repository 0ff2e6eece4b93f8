#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/nodes/SoCoordinate3.h>

// The points that geometry nodes refer to (the library's own `point`).
//
// point  []     (VRML's default; the library's is one point at the origin)
class MwCoordinate : public MwNode<MwCoordinate, SoCoordinate3> {
public:
    MwCoordinate();

protected:
    ~MwCoordinate() override;
};
