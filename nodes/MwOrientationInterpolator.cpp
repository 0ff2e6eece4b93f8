/*
 * Turns a fraction into a rotation and writes it straight into value_changed, with no engine in
 * between. Rotations also come in the other way: initClass sets a hook in MwTransform, through
 * which a rotation is stored at the current key.
 */
#include "nodes/MwOrientationInterpolator.h"

#include "nodes/MwInterpolatorKeys.h"
#include "nodes/MwTransform.h"

#include <vector>

template class MwInterpolatorNode<MwOrientationInterpolator, MwMFRotation, SoSFRotation>;

void MwOrientationInterpolator::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwOrientationInterpolator, MwInterpolator>::initClass(privateName, vrmlName);
    // MwTransform reaches this class only after initClass has set the hook. The type test makes
    // the cast valid and turns a null node or one of another type into a call without effect.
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
    finishInterpolator();
    channel->kind = 3;
}

void MwOrientationInterpolator::setCurrentKeyValue(const SbRotation &value)
{
    storeAtCurrentKey(value, true);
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
