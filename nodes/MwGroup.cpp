/*
 * Supplies what the shared grouping template leaves to the class: its fields, its type
 * registration and the copying of the two box fields.
 */
#include "nodes/MwGroup.h"

MwGroup::MwGroup()
{
    MW_ADD_FIELD(bboxCenter, (0, 0, 0), MW_FIELD);
    MW_ADD_FIELD(bboxSize, (-1, -1, -1), MW_FIELD);
    MW_ADD_EMPTY_FIELD(children, MW_EXPOSED_FIELD);
    startListSensor();
    MW_ADD_EMPTY_FIELD(addChildren, MW_EVENT_IN);
    MW_ADD_EMPTY_FIELD(removeChildren, MW_EVENT_IN);
    quietBodyRead = true;   // the library list is built after the body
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
    // Must come last: it rebuilds the copy's library child list and turns back on the notification
    // that duplicateChildren switched off.
    finishDuplicate(copy);
    return copy;
}
