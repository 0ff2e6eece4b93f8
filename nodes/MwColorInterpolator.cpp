#include "nodes/MwColorInterpolator.h"

#include "keyframe/AnimationChannel.h"
#include "nodes/MwInterpolatorKeys.h"

#include <Inventor/sensors/SoFieldSensor.h>

#include <cmath>
#include <cstring>
#include <vector>

void MwColorInterpolator::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwColorInterpolator, MwInterpolator>::initClass(privateName, vrmlName);
}

MwColorInterpolator::MwColorInterpolator()
{
    keyValue.setValues(0, 2, std::vector<SbColor>(2, SbColor(0.7f, 0.7f, 0.7f)).data());
    value_changed.setValue(0.7f, 0.7f, 0.7f);
    values.setValue(SbColor(0, 0, 0));
    addMemberField(key, "key", MW_EXPOSED_FIELD);
    addMemberField(keyValue, "keyValue", MW_EXPOSED_FIELD);
    addMemberField(set_fraction, "set_fraction", MW_EVENT_IN);
    addMemberField(value_changed, "value_changed", MW_EVENT_OUT);
    addMemberField(values, "values", MW_INTERNAL);
    addMemberField(keys, "keys", MW_INTERNAL);
    finishConstruction();
    fractionSensor = new SoFieldSensor(&MwColorInterpolator::fractionChangedCB, this);
    fractionSensor->attach(&set_fraction);
    channel->kind = 2;
}

MwColorInterpolator::~MwColorInterpolator()
{
    delete fractionSensor;
}

SbBool MwColorInterpolator::readInstance(SoInput *in, unsigned short flags)
{
    SbBool ok = MwNode<MwColorInterpolator, MwInterpolator>::readInstance(in, flags);
    if (!ok)
        return ok;
    mwinterp::takeReadValues(keys, key);
    mwinterp::takeReadValues(values, keyValue);
    return ok;
}

void MwColorInterpolator::addRouteTo(const char *fromFieldName, SoField *toField)
{
    if (!fromFieldName || !getField(SbName(fromFieldName)) || std::strcmp(fromFieldName, "value_changed") != 0)
        return;
    channel->setTarget(toField);
}

void MwColorInterpolator::insertKeyAt(int index, float time)
{
    mwinterp::insertKeyAt(*this, keyValue, index, time, value_changed.getValue());
}

void MwColorInterpolator::deleteKeyAt(int index)
{
    mwinterp::deleteKeyAt(*this, keyValue, index);
}

void MwColorInterpolator::setKeyValue(int index, const void *value)
{
    if (value)
        mwinterp::setKeyValue(*this, keyValue, index, *static_cast<const SbColor *>(value));
}

void MwColorInterpolator::setCurrentKey(int index)
{
    mwinterp::setCurrentKey(*this, keyValue, value_changed, index);
}

void MwColorInterpolator::moveKeys(int from, int to, int count)
{
    mwinterp::moveKeys(*this, keyValue, from, to, count);
}

void MwColorInterpolator::setCurrentKeyValue(const SbColor &value)
{
    if (currentKey < 0 || currentKey > key.getNum() - 1)
        return;
    keyValue.set1Value(currentKey, value);
    valuesChanged = 1;
}

void MwColorInterpolator::appendKey(float time)
{
    mwinterp::appendKey<MwMFColor, SbColor>(*this, keyValue, time, SbColor(1, 1, 0));
}

void MwColorInterpolator::fractionChangedCB(void *data, SoSensor *)
{
    MwColorInterpolator *self = static_cast<MwColorInterpolator *>(data);
    const MwMFColor &kv = self->keyValue;
    mwinterp::evaluate(
        *self, kv.getNum(), mwinterp::ShortValues | mwinterp::HoldAfterLast, [&](int i) { self->value_changed.setValue(kv[i]); },
        [&](int i, float t) { self->value_changed.setValue(kv[i] + (kv[i + 1] - kv[i]) * t); });
}
