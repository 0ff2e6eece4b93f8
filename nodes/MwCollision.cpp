#include "nodes/MwCollision.h"

MwCollision::MwCollision()
{
    collide.setValue(TRUE);
    addMemberField(collide, "collide", MW_EXPOSED_FIELD);
    bboxCenter.setValue(0, 0, 0);
    addMemberField(bboxCenter, "bboxCenter", MW_FIELD);
    bboxSize.setValue(-1, -1, -1);
    addMemberField(bboxSize, "bboxSize", MW_FIELD);
    proxy.setValue(nullptr);
    addMemberField(proxy, "proxy", MW_FIELD);
    addMemberField(children, "children", MW_EXPOSED_FIELD);
    collideTime.setValue(0.0);
    addMemberField(collideTime, "collideTime", MW_EVENT_OUT);
    startListSensor();
    addMemberField(addChildren, "addChildren", MW_EVENT_IN);
    addMemberField(removeChildren, "removeChildren", MW_EVENT_IN);
    finishConstruction();
}

MwCollision::~MwCollision() {}

void MwCollision::initClass()
{
    MwNode::initClass("MwCollision", "Collision");
    registerFamily();
}

MwCollision *MwCollision::duplicate() const
{
    MwCollision *copy = duplicateChildren();
    copyFieldValue(copy->collide, collide);
    copyFieldValue(copy->bboxCenter, bboxCenter);
    copyFieldValue(copy->bboxSize, bboxSize);
    copyFieldValue(copy->proxy, proxy);   // the copy shares the proxy node
    finishDuplicate(copy);
    return copy;
}
