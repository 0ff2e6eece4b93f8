/*
 * Interpolates colours between keys. The sensor callback hands two small functions to the shared
 * evaluation, one that sends a key's colour as it is and one that sends a mix of two neighbours.
 */
#include "nodes/MwColorInterpolator.h"

#include "nodes/MwInterpolatorKeys.h"

#include <vector>

// Pairs with the extern declaration in the header: the template's code for this class is generated
// here.
template class MwInterpolatorNode<MwColorInterpolator, MwMFColor, SoSFColor>;

MwColorInterpolator::MwColorInterpolator()
{
    keyValue.setValues(0, 2, std::vector<SbColor>(2, SbColor(0.7f, 0.7f, 0.7f)).data());
    value_changed.setValue(0.7f, 0.7f, 0.7f);
    values.setValue(SbColor(0, 0, 0));
    finishInterpolator();
    channel->kind = 2;
}

void MwColorInterpolator::setCurrentKeyValue(const SbColor &value)
{
    storeAtCurrentKey(value, false);
}

void MwColorInterpolator::appendKey(float time)
{
    mwinterp::appendKey<MwMFColor, SbColor>(*this, keyValue, time, SbColor(1, 1, 0));
}

void MwColorInterpolator::fractionChangedCB(void *data, SoSensor *)
{
    MwColorInterpolator *self = static_cast<MwColorInterpolator *>(data);
    const MwMFColor &kv = self->keyValue;
    // The mix is linear in each component: 0.2 and 0.6 at t = 0.25 give 0.3.
    mwinterp::evaluate(
        *self, kv.getNum(), mwinterp::ShortValues | mwinterp::HoldAfterLast, [&](int i) { self->value_changed.setValue(kv[i]); },
        [&](int i, float t) { self->value_changed.setValue(kv[i] + (kv[i + 1] - kv[i]) * t); });
}
