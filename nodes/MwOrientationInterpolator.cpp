#include "nodes/MwOrientationInterpolator.h"

#include "keyframe/AnimationChannel.h"
#include "nodes/MwInterpolatorKeys.h"
#include "nodes/MwTransform.h"

#include <Inventor/sensors/SoFieldSensor.h>

#include <cmath>
#include <cstring>
#include <vector>

void MwOrientationInterpolator::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwOrientationInterpolator, MwInterpolator>::initClass(privateName, vrmlName);
    MwTransform::setOrientationKeyValue = [](SoNode *node, const SbRotation &value) {
        if (node && node->isOfType(getClassTypeId()))
            static_cast<MwOrientationInterpolator *>(node)->setCurrentKeyValue(value);
    };
}

MwOrientationInterpolator::MwOrientationInterpolator()
{
    keyValue.setValues(0, 2, std::vector<SbRotation>(2, SbRotation(SbVec3f(0, 0, 1), 0)).data());
    value_changed.setValue(SbRotation(SbVec3f(0, 0, 1), 0));
    values.setValue(SbRotation(SbVec3f(0, 0, 1), 0));
    addMemberField(key, "key", MW_EXPOSED_FIELD);
    addMemberField(keyValue, "keyValue", MW_EXPOSED_FIELD);
    addMemberField(set_fraction, "set_fraction", MW_EVENT_IN);
    addMemberField(value_changed, "value_changed", MW_EVENT_OUT);
    addMemberField(values, "values", MW_INTERNAL);
    addMemberField(keys, "keys", MW_INTERNAL);
    finishConstruction();
    fractionSensor = new SoFieldSensor(&MwOrientationInterpolator::fractionChangedCB, this);
    fractionSensor->attach(&set_fraction);
    channel->kind = 3;
}

MwOrientationInterpolator::~MwOrientationInterpolator()
{
    delete fractionSensor;
}

SbBool MwOrientationInterpolator::readInstance(SoInput *in, unsigned short flags)
{
    SbBool ok = MwNode<MwOrientationInterpolator, MwInterpolator>::readInstance(in, flags);
    if (!ok)
        return ok;
    mwinterp::takeReadValues(keys, key);
    mwinterp::takeReadValues(values, keyValue);
    return ok;
}

void MwOrientationInterpolator::addRouteTo(const char *fromFieldName, SoField *toField)
{
    if (!fromFieldName || !getField(SbName(fromFieldName)) || std::strcmp(fromFieldName, "value_changed") != 0)
        return;
    channel->setTarget(toField);
}

void MwOrientationInterpolator::insertKeyAt(int index, float time)
{
    mwinterp::insertKeyAt(*this, keyValue, index, time, value_changed.getValue());
}

void MwOrientationInterpolator::deleteKeyAt(int index)
{
    mwinterp::deleteKeyAt(*this, keyValue, index);
}

void MwOrientationInterpolator::setKeyValue(int index, const void *value)
{
    if (value)
        mwinterp::setKeyValue(*this, keyValue, index, *static_cast<const SbRotation *>(value));
}

void MwOrientationInterpolator::setCurrentKey(int index)
{
    mwinterp::setCurrentKey(*this, keyValue, value_changed, index);
}

void MwOrientationInterpolator::moveKeys(int from, int to, int count)
{
    mwinterp::moveKeys(*this, keyValue, from, to, count);
}

void MwOrientationInterpolator::setCurrentKeyValue(const SbRotation &value)
{
    if (currentKey < 0 || currentKey > key.getNum() - 1)
        return;
    keyValue.set1Value(currentKey, value);
    value_changed.setValue(value);
    valuesChanged = 1;
}

void MwOrientationInterpolator::appendKey(float time)
{
    mwinterp::appendKey<MwMFRotation, SbRotation>(*this, keyValue, time, SbRotation(0, 0, 1, 0));
}

void MwOrientationInterpolator::fractionChangedCB(void *data, SoSensor *)
{
    MwOrientationInterpolator *self = static_cast<MwOrientationInterpolator *>(data);
    const MwMFRotation &kv = self->keyValue;
    mwinterp::evaluate(
        *self, kv.getNum(), mwinterp::StopAtZeroWidth | mwinterp::HoldAfterLast, [&](int i) { self->value_changed.setValue(kv[i]); },
        [&](int i, float t) { self->value_changed.setValue(SbRotation::slerp(kv[i], kv[i + 1], t)); });
}
