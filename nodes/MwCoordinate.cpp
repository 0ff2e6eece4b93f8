#include "nodes/MwCoordinate.h"

MwCoordinate::MwCoordinate()
{
    MW_ADD_BASE_FIELD(point, MW_EXPOSED_FIELD);
    finishConstruction();
}

MwCoordinate::~MwCoordinate() {}
