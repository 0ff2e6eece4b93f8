#include "nodes/MwAnchor.h"

MwAnchor::MwAnchor()
{
    addMemberField(children, "children", MW_EXPOSED_FIELD);
    bboxCenter.setValue(0, 0, 0);
    addMemberField(bboxCenter, "bboxCenter", MW_FIELD);
    bboxSize.setValue(-1, -1, -1);
    addMemberField(bboxSize, "bboxSize", MW_FIELD);
    description.setValue("");
    addMemberField(description, "description", MW_EXPOSED_FIELD);
    parameter.setValue("");
    addMemberField(parameter, "parameter", MW_EXPOSED_FIELD);
    url.setValue("");
    addMemberField(url, "url", MW_EXPOSED_FIELD);
    parameters.setValue("");
    addMemberField(parameters, "parameters", MW_INTERNAL);
    startListSensor();
    addMemberField(addChildren, "addChildren", MW_EVENT_IN);
    addMemberField(removeChildren, "removeChildren", MW_EVENT_IN);
    finishConstruction();
}

MwAnchor::~MwAnchor() {}

void MwAnchor::initClass()
{
    MwNode::initClass("MwAnchor", "Anchor");
    registerFamily();
}

MwAnchor *MwAnchor::duplicate() const
{
    MwAnchor *copy = duplicateChildren();
    copyFieldValue(copy->bboxCenter, bboxCenter);
    copyFieldValue(copy->bboxSize, bboxSize);
    copyFieldValue(copy->description, description);
    copyFieldValue(copy->url, url);
    copyFieldValue(copy->parameter, parameter);
    copy->setName(getName());
    finishDuplicate(copy);
    return copy;
}

SbBool MwAnchor::readInstance(SoInput *in, unsigned short flags)
{
    parameters.deleteValues(0);
    parameter.deleteValues(0);
    const SbBool ok = MwGroupingNode::readInstance(in, flags);
    for (int i = 0; i < parameters.getNum(); i++)
        parameter.set1Value(parameter.getNum(), parameters[i]);
    return ok;
}
