#include "nodes/MwNormalInterpolator.h"

#include "keyframe/AnimationChannel.h"
#include "nodes/MwInterpolatorKeys.h"
#include <Inventor/engines/SoInterpolateVec3f.h>

#include <Inventor/sensors/SoFieldSensor.h>

#include <cmath>
#include <cstring>
#include <vector>

void MwNormalInterpolator::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwNormalInterpolator, MwInterpolator>::initClass(privateName, vrmlName);
}

MwNormalInterpolator::MwNormalInterpolator()
{
    keyValue.setValues(0, 2, std::vector<SbVec3f>(2, SbVec3f(1, 1, 1)).data());
    value_changed.setValue(1, 1, 1);
    engine = new SoInterpolateVec3f;
    engine->ref();
    engine->input0.setValue(value_changed.getValue());
    engine->input1.setValue(value_changed.getValue());
    engine->alpha.setValue(1.0f);
    values.setValue(SbVec3f(0, 0, 0));
    addMemberField(key, "key", MW_EXPOSED_FIELD);
    addMemberField(keyValue, "keyValue", MW_EXPOSED_FIELD);
    addMemberField(set_fraction, "set_fraction", MW_EVENT_IN);
    addMemberField(value_changed, "value_changed", MW_EVENT_OUT);
    addMemberField(values, "values", MW_INTERNAL);
    addMemberField(keys, "keys", MW_INTERNAL);
    finishConstruction();
    fractionSensor = new SoFieldSensor(&MwNormalInterpolator::fractionChangedCB, this);
    fractionSensor->attach(&set_fraction);
    value_changed.connectFrom(&engine->output);
    channel->kind = 1;
}

MwNormalInterpolator::~MwNormalInterpolator()
{
    delete fractionSensor;
    value_changed.disconnect();
    engine->unref();
}

SbBool MwNormalInterpolator::readInstance(SoInput *in, unsigned short flags)
{
    SbBool ok = MwNode<MwNormalInterpolator, MwInterpolator>::readInstance(in, flags);
    if (!ok)
        return ok;
    mwinterp::takeReadValues(keys, key);
    mwinterp::takeReadValues(values, keyValue);
    return ok;
}

void MwNormalInterpolator::addRouteTo(const char *fromFieldName, SoField *toField)
{
    if (!fromFieldName || !getField(SbName(fromFieldName)) || std::strcmp(fromFieldName, "value_changed") != 0)
        return;
    channel->setTarget(toField);
}

void MwNormalInterpolator::insertKeyAt(int index, float time)
{
    mwinterp::insertKeyAt(*this, keyValue, index, time, value_changed.getValue());
}

void MwNormalInterpolator::deleteKeyAt(int index)
{
    mwinterp::deleteKeyAt(*this, keyValue, index);
}

void MwNormalInterpolator::setKeyValue(int index, const void *value)
{
    if (value)
        mwinterp::setKeyValue(*this, keyValue, index, *static_cast<const SbVec3f *>(value));
}

void MwNormalInterpolator::setCurrentKey(int index)
{
    mwinterp::setCurrentKey(*this, keyValue, value_changed, index);
}

void MwNormalInterpolator::moveKeys(int from, int to, int count)
{
    mwinterp::moveKeys(*this, keyValue, from, to, count);
}

void MwNormalInterpolator::appendKey(float time)
{
    mwinterp::appendKey<MwMFVec3f, SbVec3f>(*this, keyValue, time, SbVec3f(1, 1, 0));
}

void MwNormalInterpolator::fractionChangedCB(void *data, SoSensor *)
{
    MwNormalInterpolator *self = static_cast<MwNormalInterpolator *>(data);
    const MwMFVec3f &kv = self->keyValue;
    SoInterpolateVec3f *e = self->engine;
    mwinterp::evaluate(
        *self, kv.getNum(), 0,
        [&](int i) {
            e->input0.setValue(kv[i]);
            e->input1.setValue(kv[i]);
            e->alpha.setValue(1.0f);
        },
        [&](int i, float t) {
            e->input0.setValue(kv[i]);
            e->input1.setValue(kv[i + 1]);
            e->alpha.setValue(t);
        });
}
