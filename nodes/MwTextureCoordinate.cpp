/*
 * Sets up the node by registering the inherited `point` field.
 */
#include "nodes/MwTextureCoordinate.h"

MwTextureCoordinate::MwTextureCoordinate()
{
    MW_ADD_BASE_FIELD(point, MW_EXPOSED_FIELD);
    finishConstruction();
}

MwTextureCoordinate::~MwTextureCoordinate() {}
