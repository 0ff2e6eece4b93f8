#include "nodes/MwWorldInfo.h"

MwWorldInfo::MwWorldInfo()
{
    info.setValue("");
    addMemberField(info, "info", MW_FIELD);
    title.setValue("");
    addMemberField(title, "title", MW_FIELD);
    finishConstruction();
}

MwWorldInfo::~MwWorldInfo() {}
