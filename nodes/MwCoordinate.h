#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/nodes/SoCoordinate3.h>

// The points that geometry nodes refer to (the library's own `point`).
//
// point  0 0 0
class MwCoordinate : public MwNode<MwCoordinate, SoCoordinate3> {
public:
    MwCoordinate();

protected:
    ~MwCoordinate() override;
};
