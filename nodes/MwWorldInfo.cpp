/*
 * Sets up the two text fields, both empty by default.
 */
#include "nodes/MwWorldInfo.h"

MwWorldInfo::MwWorldInfo()
{
    MW_ADD_FIELD(info, (""), MW_FIELD);
    MW_ADD_FIELD(title, (""), MW_FIELD);
    finishConstruction();
}

MwWorldInfo::~MwWorldInfo() {}
