#include "nodes/MwScalarInterpolator.h"

#include "keyframe/AnimationChannel.h"
#include "nodes/MwInterpolatorKeys.h"

#include <Inventor/sensors/SoFieldSensor.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {
float truncated(const float &v) { return std::trunc(v); }
}  // namespace

void MwScalarInterpolator::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwScalarInterpolator, MwInterpolator>::initClass(privateName, vrmlName);
}

MwScalarInterpolator::MwScalarInterpolator()
{
    keyValue.setValues(0, 2, std::vector<float>(2, 1.0f).data());
    value_changed.setValue(1.0f);
    values.setValue(0.0f);
    addMemberField(key, "key", MW_EXPOSED_FIELD);
    addMemberField(keyValue, "keyValue", MW_EXPOSED_FIELD);
    addMemberField(set_fraction, "set_fraction", MW_EVENT_IN);
    addMemberField(value_changed, "value_changed", MW_EVENT_OUT);
    addMemberField(values, "values", MW_INTERNAL);
    addMemberField(keys, "keys", MW_INTERNAL);
    finishConstruction();
    fractionSensor = new SoFieldSensor(&MwScalarInterpolator::fractionChangedCB, this);
    fractionSensor->attach(&set_fraction);
    channel->kind = 4;
}

MwScalarInterpolator::~MwScalarInterpolator()
{
    delete fractionSensor;
}

SbBool MwScalarInterpolator::readInstance(SoInput *in, unsigned short flags)
{
    SbBool ok = MwNode<MwScalarInterpolator, MwInterpolator>::readInstance(in, flags);
    if (!ok)
        return ok;
    mwinterp::takeReadValues(keys, key);
    mwinterp::takeReadValues(values, keyValue);
    return ok;
}

void MwScalarInterpolator::addRouteTo(const char *fromFieldName, SoField *toField)
{
    if (!fromFieldName || !getField(SbName(fromFieldName)) || std::strcmp(fromFieldName, "value_changed") != 0)
        return;
    channel->setTarget(toField);
}

void MwScalarInterpolator::insertKeyAt(int index, float time)
{
    mwinterp::insertKeyAt(*this, keyValue, index, time, value_changed.getValue());
}

void MwScalarInterpolator::deleteKeyAt(int index)
{
    mwinterp::deleteKeyAt(*this, keyValue, index);
}

void MwScalarInterpolator::setKeyValue(int index, const void *value)
{
    if (value)
        mwinterp::setKeyValue(*this, keyValue, index, *static_cast<const float *>(value));
}

void MwScalarInterpolator::setCurrentKey(int index)
{
    mwinterp::setCurrentKey(*this, keyValue, value_changed, index);
}

void MwScalarInterpolator::moveKeys(int from, int to, int count)
{
    mwinterp::moveKeys(*this, keyValue, from, to, count);
}

void MwScalarInterpolator::setCurrentKeyValue(float value)
{
    if (currentKey < 0 || currentKey > key.getNum() - 1)
        return;
    keyValue.set1Value(currentKey, value);
    value_changed.setValue(value);
    valuesChanged = 1;
}

void MwScalarInterpolator::appendKey(float time)
{
    mwinterp::appendKey<MwMFFloat, float>(*this, keyValue, time, 1.0f, &truncated);
}

void MwScalarInterpolator::fractionChangedCB(void *data, SoSensor *)
{
    MwScalarInterpolator *self = static_cast<MwScalarInterpolator *>(data);
    const MwMFFloat &kv = self->keyValue;
    mwinterp::evaluate(
        *self, kv.getNum(), mwinterp::HoldAfterLast, [&](int i) { self->value_changed.setValue(kv[i]); },
        [&](int i, float t) { self->value_changed.setValue(kv[i] + (kv[i + 1] - kv[i]) * t); });
}
