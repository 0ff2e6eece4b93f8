#include "nodes/MwCoordinate.h"

MwCoordinate::MwCoordinate()
{
    // VRML's default is no point (the library's is one at the origin).
    point.setNum(0);
    point.setDefault(TRUE);
    MW_ADD_BASE_FIELD(point, MW_EXPOSED_FIELD);
    finishConstruction();
}

MwCoordinate::~MwCoordinate() {}
