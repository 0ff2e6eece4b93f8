/*
 * Turns a fraction into a normal vector with a linear interpolation engine whose output is
 * connected to value_changed. The fraction callback never writes value_changed itself: it picks
 * the keys through mwinterp::evaluate and sets the engine's two inputs and alpha.
 */
#include "nodes/MwNormalInterpolator.h"

#include "nodes/MwInterpolatorKeys.h"
#include <Inventor/engines/SoInterpolateVec3f.h>

#include <vector>

template class MwInterpolatorNode<MwNormalInterpolator, MwMFVec3f, SoSFVec3f>;

MwNormalInterpolator::MwNormalInterpolator()
{
    keyValue.setValues(0, 2, std::vector<SbVec3f>(2, SbVec3f(1, 1, 1)).data());
    value_changed.setValue(1, 1, 1);
    engine = new SoInterpolateVec3f;
    // The node keeps its own reference, so the engine lives until the destructor, which first
    // disconnects value_changed from it and then lets it go.
    engine->ref();
    engine->input0.setValue(value_changed.getValue());
    engine->input1.setValue(value_changed.getValue());
    engine->alpha.setValue(1.0f);
    values.setValue(SbVec3f(0, 0, 0));
    finishInterpolator();
    value_changed.connectFrom(&engine->output);
    channel->kind = 1;
}

MwNormalInterpolator::~MwNormalInterpolator()
{
    value_changed.disconnect();
    engine->unref();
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
            // With the same key on both inputs the output is that key, whatever alpha is.
            e->input0.setValue(kv[i]);
            e->input1.setValue(kv[i]);
            e->alpha.setValue(1.0f);
        },
        [&](int i, float t) {
            // A plain blend: t = 0.25 between 0 0 1 and 1 0 0 gives 0.25 0 0.75.
            e->input0.setValue(kv[i]);
            e->input1.setValue(kv[i + 1]);
            e->alpha.setValue(t);
        });
}
