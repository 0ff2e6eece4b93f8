#include "nodes/MwCoordinateInterpolator.h"

#include "keyframe/AnimationChannel.h"
#include "nodes/MwInterpolatorKeys.h"

#include <Inventor/sensors/SoFieldSensor.h>

#include <cmath>
#include <cstring>
#include <vector>

void MwCoordinateInterpolator::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwCoordinateInterpolator, MwInterpolator>::initClass(privateName, vrmlName);
}

MwCoordinateInterpolator::MwCoordinateInterpolator()
{
    key.setValue(1.0f);
    keyValue.setValue(SbVec3f(0, 0, 0));
    value_changed.setValue(SbVec3f(0, 0, 0));
    values.setValue(SbVec3f(0, 0, 0));
    addMemberField(key, "key", MW_EXPOSED_FIELD);
    addMemberField(keyValue, "keyValue", MW_EXPOSED_FIELD);
    addMemberField(set_fraction, "set_fraction", MW_EVENT_IN);
    addMemberField(value_changed, "value_changed", MW_EVENT_OUT);
    addMemberField(values, "values", MW_INTERNAL);
    addMemberField(keys, "keys", MW_INTERNAL);
    finishConstruction();
    fractionSensor = new SoFieldSensor(&MwCoordinateInterpolator::fractionChangedCB, this);
    fractionSensor->attach(&set_fraction);
}

MwCoordinateInterpolator::~MwCoordinateInterpolator()
{
    delete fractionSensor;
}

SbBool MwCoordinateInterpolator::readInstance(SoInput *in, unsigned short flags)
{
    SbBool ok = MwNode<MwCoordinateInterpolator, MwInterpolator>::readInstance(in, flags);
    if (!ok)
        return ok;
    mwinterp::takeReadValues(keys, key);
    mwinterp::takeReadValues(values, keyValue);
    evaluate();
    return ok;
}

void MwCoordinateInterpolator::addRouteTo(const char *fromFieldName, SoField *toField)
{
    if (!fromFieldName || !getField(SbName(fromFieldName)) || std::strcmp(fromFieldName, "value_changed") != 0)
        return;
    channel->setTarget(toField);
}

void MwCoordinateInterpolator::insertKeyAt(int index, float time)
{
    mwinterp::insertKeyAt(*this, keyValue, index, time, SbVec3f(0, 0, 0));
}

void MwCoordinateInterpolator::deleteKeyAt(int index)
{
    mwinterp::deleteKeyAt(*this, keyValue, index);
}

void MwCoordinateInterpolator::setKeyValue(int index, const void *value)
{
    if (value)
        mwinterp::setKeyValue(*this, keyValue, index, *static_cast<const SbVec3f *>(value));
}

void MwCoordinateInterpolator::setCurrentKey(int index)
{
    currentKey = index;
}

void MwCoordinateInterpolator::moveKeys(int from, int to, int count)
{
    mwinterp::moveKeys(*this, keyValue, from, to, count);
}

void MwCoordinateInterpolator::appendKey(float time)
{
    mwinterp::appendKey<MwMFVec3f, SbVec3f>(*this, keyValue, time, SbVec3f(1, 1, 0));
}

void MwCoordinateInterpolator::fractionChangedCB(void *data, SoSensor *)
{
    static_cast<MwCoordinateInterpolator *>(data)->evaluate();
}

// keyValue holds one block of p = keyValue count / key count vectors per key.
void MwCoordinateInterpolator::evaluate()
{
    const int n = key.getNum();
    if (n == 0)
        return;
    const int m = keyValue.getNum();
    const int p = m / n;
    if (p == 0)
        return;
    const SbVec3f *kv = keyValue.getValues(0);
    auto sendBlock = [&](const SbVec3f *block) {
        value_changed.enableNotify(FALSE);
        value_changed.setValues(0, p, block);
        value_changed.setNum(p);
        value_changed.enableNotify(TRUE);
        value_changed.touch();
    };
    mwinterp::evaluate(
        *this, m, mwinterp::ShortValues | mwinterp::HoldAfterLast, [&](int b) { sendBlock(kv + b * p); },
        [&](int i, float t) {
            std::vector<SbVec3f> mixed(p);
            for (int j = 0; j < p; j++) {
                const SbVec3f &a = kv[i * p + j];
                const SbVec3f &b = kv[(i + 1) * p + j];
                mixed[j] = a + (b - a) * t;
            }
            sendBlock(mixed.data());
        });
}
