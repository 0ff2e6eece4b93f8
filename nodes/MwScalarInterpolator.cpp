/*
 * Turns a fraction into a single number by blending neighbouring entries of keyValue, and sends it
 * out through value_changed. The blending goes through mwinterp::evaluate, the adding of keys
 * through mwinterp::appendKey.
 */
#include "nodes/MwScalarInterpolator.h"

#include "nodes/MwInterpolatorKeys.h"

#include <cmath>
#include <vector>

template class MwInterpolatorNode<MwScalarInterpolator, MwMFFloat, SoSFFloat>;

namespace {
// Cuts the fraction off towards zero: 2.7 gives 2 and -2.7 gives -2. Only appendKey is handed
// this; blended output keeps its fraction.
float truncated(const float &v) { return std::trunc(v); }
}  // namespace

MwScalarInterpolator::MwScalarInterpolator()
{
    keyValue.setValues(0, 2, std::vector<float>(2, 1.0f).data());
    value_changed.setValue(1.0f);
    values.setValue(0.0f);
    finishInterpolator();
    channel->kind = 4;
}

void MwScalarInterpolator::setCurrentKeyValue(float value)
{
    storeAtCurrentKey(value, true);
}

void MwScalarInterpolator::appendKey(float time)
{
    mwinterp::appendKey<MwMFFloat, float>(*this, keyValue, time, 1.0f, &truncated);
}

void MwScalarInterpolator::fractionChangedCB(void *data, SoSensor *)
{
    MwScalarInterpolator *self = static_cast<MwScalarInterpolator *>(data);
    const MwMFFloat &kv = self->keyValue;
    // Between key values 1 and 3, t = 0.25 gives 1 + 2 * 0.25 = 1.5.
    mwinterp::evaluate(
        *self, kv.getNum(), mwinterp::HoldAfterLast, [&](int i) { self->value_changed.setValue(kv[i]); },
        [&](int i, float t) { self->value_changed.setValue(kv[i] + (kv[i + 1] - kv[i]) * t); });
}
