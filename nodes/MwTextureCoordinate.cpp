#include "nodes/MwTextureCoordinate.h"

MwTextureCoordinate::MwTextureCoordinate()
{
    addBaseField(point, "point", MW_EXPOSED_FIELD);
    finishConstruction();
}

MwTextureCoordinate::~MwTextureCoordinate() {}
