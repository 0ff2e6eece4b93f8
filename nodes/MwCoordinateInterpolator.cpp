#include "nodes/MwCoordinateInterpolator.h"

#include "nodes/MwInterpolatorKeys.h"

#include <vector>

template class MwInterpolatorNode<MwCoordinateInterpolator, MwMFVec3f, MwMFVec3f>;

MwCoordinateInterpolator::MwCoordinateInterpolator()
{
    key.setValue(1.0f);
    keyValue.setValue(SbVec3f(0, 0, 0));
    value_changed.setValue(SbVec3f(0, 0, 0));
    values.setValue(SbVec3f(0, 0, 0));
    finishInterpolator();
}

SbBool MwCoordinateInterpolator::readInstance(SoInput *in, unsigned short flags)
{
    SbBool ok = MwInterpolatorNode::readInstance(in, flags);
    if (ok)
        evaluate();
    return ok;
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
