#include "nodes/MwCollision.h"

MwCollision::MwCollision()
{
    collide.setValue(TRUE);
    addMemberField(collide, "collide", MW_EXPOSED_FIELD);
    addMemberField(bboxCenter, "bboxCenter", MW_FIELD);
    bboxSize.setValue(-1, -1, -1);
    addMemberField(bboxSize, "bboxSize", MW_FIELD);
    proxy.setValue(nullptr);
    addMemberField(proxy, "proxy", MW_FIELD);
    addMemberField(children, "children", MW_EXPOSED_FIELD);
    collideTime.setValue(0.0);
    addMemberField(collideTime, "collideTime", MW_EVENT_OUT);
    startListSensor();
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
    copy->collide = collide.getValue();
    copy->bboxCenter = bboxCenter.getValue();
    copy->bboxSize = bboxSize.getValue();
    copy->proxy = proxy.getValue();   // the copy shares the proxy
    finishDuplicate(copy);
    return copy;
}
