/*
 * Sets up the fields of an Anchor, copies them for a duplicate and folds the alias parameters into
 * parameter on reading. Children are left to the grouping base, through duplicateChildren and its
 * readInstance.
 */
#include "nodes/MwAnchor.h"

MwAnchor::MwAnchor()
{
    MW_ADD_EMPTY_FIELD(children, MW_EXPOSED_FIELD);
    MW_ADD_FIELD(bboxCenter, (0, 0, 0), MW_FIELD);
    MW_ADD_FIELD(bboxSize, (-1, -1, -1), MW_FIELD);
    MW_ADD_FIELD(description, (""), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(parameter, (""), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(url, (""), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(parameters, (""), MW_INTERNAL);
    startListSensor();
    MW_ADD_EMPTY_FIELD(addChildren, MW_EVENT_IN);
    MW_ADD_EMPTY_FIELD(removeChildren, MW_EVENT_IN);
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
    // parameters is not copied, because reading has already added its values to parameter.
    copyFieldValue(copy->parameter, parameter);
    copy->setName(getName());
    finishDuplicate(copy);
    return copy;
}

SbBool MwAnchor::readInstance(SoInput *in, unsigned short flags)
{
    // The constructor gives both lists one empty string; left in parameters, it would be appended
    // as if it had been read.
    parameters.deleteValues(0);
    parameter.deleteValues(0);
    const SbBool ok = MwGroupingNode::readInstance(in, flags);
    for (int i = 0; i < parameters.getNum(); i++)
        parameter.set1Value(parameter.getNum(), parameters[i]);
    return ok;
}
