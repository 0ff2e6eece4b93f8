/*
 * Turns a fraction into a 3D vector by blending the entries of keyValue and sends it out through
 * value_changed. fractionChangedCB does the work through mwinterp::evaluate, while
 * setCurrentKeyValue and appendKey edit the key values. initClass also gives MwTransform a hook
 * through which it can store a position in such a node.
 */
#include "nodes/MwPositionInterpolator.h"

#include "nodes/MwInterpolatorKeys.h"
#include "nodes/MwTransform.h"

#include <vector>

template class MwInterpolatorNode<MwPositionInterpolator, MwMFVec3f, SoSFVec3f>;

void MwPositionInterpolator::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwPositionInterpolator, MwInterpolator>::initClass(privateName, vrmlName);
    // The hook ignores a null node or one of another type, so its caller need not check what it
    // holds.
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
    finishInterpolator();
    channel->kind = 1;
}

void MwPositionInterpolator::setCurrentKeyValue(const SbVec3f &value)
{
    storeAtCurrentKey(value, true);
}

void MwPositionInterpolator::appendKey(float time)
{
    mwinterp::appendKey<MwMFVec3f, SbVec3f>(*this, keyValue, time, SbVec3f(1, 1, 0));
}

void MwPositionInterpolator::fractionChangedCB(void *data, SoSensor *)
{
    MwPositionInterpolator *self = static_cast<MwPositionInterpolator *>(data);
    const MwMFVec3f &kv = self->keyValue;
    // The first callback sends key value i unchanged, the second blends i with i + 1: from (1, 1,
    // 1) to (3, 1, 1) at t = 0.25 gives (1.5, 1, 1).
    mwinterp::evaluate(
        *self, kv.getNum(), mwinterp::ShortValues | mwinterp::HoldAfterLast, [&](int i) { self->value_changed.setValue(kv[i]); },
        [&](int i, float t) { self->value_changed.setValue(kv[i] + (kv[i + 1] - kv[i]) * t); });
}
