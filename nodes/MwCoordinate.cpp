#include "nodes/MwCoordinate.h"

MwCoordinate::MwCoordinate()
{
    addBaseField(point, "point", MW_EXPOSED_FIELD);
    finishConstruction();
}

MwCoordinate::~MwCoordinate() {}
