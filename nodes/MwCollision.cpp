/*
 * Builds the Collision grouping node and copies it. A copy starts from duplicateChildren, receives
 * the plain fields one by one and is completed by finishDuplicate.
 */
#include "nodes/MwCollision.h"

MwCollision::MwCollision()
{
    MW_ADD_FIELD(collide, (TRUE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(bboxCenter, (0, 0, 0), MW_FIELD);
    // In VRML a size of -1 -1 -1 means that no bounding box was given.
    MW_ADD_FIELD(bboxSize, (-1, -1, -1), MW_FIELD);
    MW_ADD_FIELD(proxy, (nullptr), MW_FIELD);
    MW_ADD_EMPTY_FIELD(children, MW_EXPOSED_FIELD);
    MW_ADD_FIELD(collideTime, (0.0), MW_EVENT_OUT);
    startListSensor();
    MW_ADD_EMPTY_FIELD(addChildren, MW_EVENT_IN);
    MW_ADD_EMPTY_FIELD(removeChildren, MW_EVENT_IN);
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
    // The event fields collideTime, addChildren and removeChildren are not copied here.
    MwCollision *copy = duplicateChildren();
    copyFieldValue(copy->collide, collide);
    copyFieldValue(copy->bboxCenter, bboxCenter);
    copyFieldValue(copy->bboxSize, bboxSize);
    copyFieldValue(copy->proxy, proxy);   // the copy shares the proxy node
    finishDuplicate(copy);
    return copy;
}
