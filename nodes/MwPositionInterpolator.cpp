#include "nodes/MwPositionInterpolator.h"

#include "keyframe/AnimationChannel.h"
#include "nodes/MwInterpolatorKeys.h"
#include "nodes/MwTransform.h"

#include <Inventor/sensors/SoFieldSensor.h>

#include <cmath>
#include <cstring>
#include <vector>

void MwPositionInterpolator::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwPositionInterpolator, MwInterpolator>::initClass(privateName, vrmlName);
    MwTransform::setPositionKeyValue = [](SoNode *node, const SbVec3f &value) {
        if (node && node->isOfType(getClassTypeId()))
            static_cast<MwPositionInterpolator *>(node)->setCurrentKeyValue(value);
    };
}

MwPositionInterpolator::MwPositionInterpolator()
{
    keyValue.setValues(0, 2, std::vector<SbVec3f>(2, SbVec3f(1, 1, 1)).data());
    value_changed.setValue(1, 1, 1);
    values.setValue(SbVec3f(0, 0, 0));
    addMemberField(key, "key", MW_EXPOSED_FIELD);
    addMemberField(keyValue, "keyValue", MW_EXPOSED_FIELD);
    addMemberField(set_fraction, "set_fraction", MW_EVENT_IN);
    addMemberField(value_changed, "value_changed", MW_EVENT_OUT);
    addMemberField(values, "values", MW_INTERNAL);
    addMemberField(keys, "keys", MW_INTERNAL);
    finishConstruction();
    fractionSensor = new SoFieldSensor(&MwPositionInterpolator::fractionChangedCB, this);
    fractionSensor->attach(&set_fraction);
    channel->kind = 1;
}

MwPositionInterpolator::~MwPositionInterpolator()
{
    delete fractionSensor;
}

SbBool MwPositionInterpolator::readInstance(SoInput *in, unsigned short flags)
{
    SbBool ok = MwNode<MwPositionInterpolator, MwInterpolator>::readInstance(in, flags);
    if (!ok)
        return ok;
    mwinterp::takeReadValues(keys, key);
    mwinterp::takeReadValues(values, keyValue);
    return ok;
}

void MwPositionInterpolator::addRouteTo(const char *fromFieldName, SoField *toField)
{
    if (!fromFieldName || !getField(SbName(fromFieldName)) || std::strcmp(fromFieldName, "value_changed") != 0)
        return;
    channel->setTarget(toField);
}

void MwPositionInterpolator::insertKeyAt(int index, float time)
{
    mwinterp::insertKeyAt(*this, keyValue, index, time, value_changed.getValue());
}

void MwPositionInterpolator::deleteKeyAt(int index)
{
    mwinterp::deleteKeyAt(*this, keyValue, index);
}

void MwPositionInterpolator::setKeyValue(int index, const void *value)
{
    if (value)
        mwinterp::setKeyValue(*this, keyValue, index, *static_cast<const SbVec3f *>(value));
}

void MwPositionInterpolator::setCurrentKey(int index)
{
    mwinterp::setCurrentKey(*this, keyValue, value_changed, index);
}

void MwPositionInterpolator::moveKeys(int from, int to, int count)
{
    mwinterp::moveKeys(*this, keyValue, from, to, count);
}

void MwPositionInterpolator::setCurrentKeyValue(const SbVec3f &value)
{
    if (currentKey < 0 || currentKey > key.getNum() - 1)
        return;
    keyValue.set1Value(currentKey, value);
    value_changed.setValue(value);
    valuesChanged = 1;
}

void MwPositionInterpolator::appendKey(float time)
{
    mwinterp::appendKey<MwMFVec3f, SbVec3f>(*this, keyValue, time, SbVec3f(1, 1, 0));
}

void MwPositionInterpolator::fractionChangedCB(void *data, SoSensor *)
{
    MwPositionInterpolator *self = static_cast<MwPositionInterpolator *>(data);
    const MwMFVec3f &kv = self->keyValue;
    mwinterp::evaluate(
        *self, kv.getNum(), mwinterp::ShortValues | mwinterp::HoldAfterLast, [&](int i) { self->value_changed.setValue(kv[i]); },
        [&](int i, float t) { self->value_changed.setValue(kv[i] + (kv[i + 1] - kv[i]) * t); });
}
