// Loading an animation into the time line and the field list: 50 channels of
// 200 keys each, half of them offset by half a step, so that the frames are
// the union of about 400 distinct times (inserted with the remembered hint).
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationFieldList.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/KeyFrameTimeLine.h"
#include "nodes/MwTransform.h"

#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoSeparator.h>

#include <benchmark/benchmark.h>

namespace {

const int kChannels = 50;
const int kKeys = 200;

void BM_LoadGroup(benchmark::State &state)
{
    MwRegistration::init();
    SoSeparator *world = new SoSeparator;
    world->ref();
    AnimationGroup *group = new AnimationGroup(world);
    for (int c = 0; c < kChannels; c++) {
        MwTransform *t = new MwTransform;
        world->addChild(t);
        AnimationChannel *channel = group->findOrCreateChannel(&t->translation);
        channel->setKeyEditing(TRUE);
        const float offset = (c % 2) ? 0.5f : 0.0f;
        for (int k = 1; k < kKeys - 1; k++)
            channel->insertKey(k, (static_cast<float>(k) + offset) / (kKeys - 1));
        channel->setKeyEditing(FALSE);
    }
    AnimationFieldList list;
    list.SetTimeLineRect(KeyRect(150, 31, 778, 47));
    list.OnSize(794, 100);
    KeyFrameTimeLine timeLine;
    timeLine.SetFieldList(&list);
    timeLine.OnSize(628, 16);
    for (auto _ : state) {
        timeLine.SetAnimationGroup(group, 0);
        benchmark::DoNotOptimize(timeLine.frames.data());
    }
    state.counters["frames"] = static_cast<double>(timeLine.frames.size());
    state.counters["rows"] = list.rowCount();
    timeLine.SetAnimationGroup(nullptr, 0);
    world->unref();
}
BENCHMARK(BM_LoadGroup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
