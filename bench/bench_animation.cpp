// Events through ROUTEs in test mode: one TimeSensor drives 1,000 scalar
// interpolators through 1,000 ROUTEs; each tick carries one event per route,
// and every event passes through the text conversion of fields.
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "core/MwVrmlText.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

const int kRoutes = 1000;
const int kTicks = 1000;

// Clock comes first because a ROUTE can only name nodes already defined. Each interpolator maps
// the fraction 0..1 onto 0..10, so a fraction of 0.25 gives 2.5.
std::string makeWorld()
{
    std::string text = "#VRML V2.0 utf8\nDEF Clock TimeSensor { loop TRUE cycleInterval 7 }\n";
    for (int i = 0; i < kRoutes; i++) {
        const std::string n = "S" + std::to_string(i);
        text += "DEF " + n + " ScalarInterpolator { key [0 1] keyValue [0 10] }\n";
        text += "ROUTE Clock.fraction_changed TO " + n + ".set_fraction\n";
    }
    return text;
}

// The time is set before the queues run, so the sensors it triggers are handled within the same
// tick; TRUE lets idle sensors run as well.
void tick(double now)
{
    MwRuntime::realTimeField->setValue(SbTime(now));
    SoDB::getSensorManager()->processTimerQueue();
    SoDB::getSensorManager()->processDelayQueue(TRUE);
}

void BM_RouteEvents(benchmark::State &state)
{
    MwRegistration::init();
    // A zero interval turns off Inventor's own periodic update of its realTime field, leaving the
    // clock steps to tick().
    SoDB::setRealTimeInterval(SbTime::zero());
    SoSeparator *world = mwParseVrml(makeWorld());
    SoSFBool *testMode = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"));
    double now = 1000.0;
    tick(now);
    testMode->setValue(TRUE);
    tick(now);
    for (auto _ : state) {
        for (int i = 0; i < kTicks; i++) {
            // The 1,000 steps add 10 s, more than one 7 s cycle, so the clock has to loop to keep
            // sending.
            now += 0.01;
            tick(now);
        }
    }
    testMode->setValue(FALSE);
    tick(now);
    world->unref();
    // One iteration counts 1,000 x 1,000 = 1,000,000 events; if it took 2 s, the counter would
    // show 500,000.
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(kRoutes) * kTicks, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RouteEvents)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
