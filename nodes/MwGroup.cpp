#include "nodes/MwGroup.h"

MwGroup::MwGroup()
{
    bboxCenter.setValue(0, 0, 0);
    addMemberField(bboxCenter, "bboxCenter", MW_FIELD);
    bboxSize.setValue(-1, -1, -1);
    addMemberField(bboxSize, "bboxSize", MW_FIELD);
    addMemberField(children, "children", MW_EXPOSED_FIELD);
    startListSensor();
    addMemberField(addChildren, "addChildren", MW_EVENT_IN);
    addMemberField(removeChildren, "removeChildren", MW_EVENT_IN);
    finishConstruction();
}

MwGroup::~MwGroup() {}

void MwGroup::initClass()
{
    MwNode::initClass("MwGroup", "Group");
    registerFamily();
}

MwGroup *MwGroup::duplicate() const
{
    MwGroup *copy = duplicateChildren();
    copyFieldValue(copy->bboxCenter, bboxCenter);
    copyFieldValue(copy->bboxSize, bboxSize);
    finishDuplicate(copy);
    return copy;
}
