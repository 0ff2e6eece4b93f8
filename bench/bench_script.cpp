// Script interpreter speed: recursion, loops with field writes, calls from the
// Script node, parsing, and a comparison run against a small embeddable
// JavaScript interpreter on the same code.
#include "core/MwMessageSink.h"
#include "script/VsInterpreter.h"
#include "script/VsParseContext.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoSFFloat.h>
#include <benchmark/benchmark.h>

#include <string>

#ifdef QB_HAVE_MUJS
#include <mujs.h>
#endif

namespace {

struct Init {
    Init() { SoDB::init(); }
};

void ensureInit()
{
    static Init init;
}

const char *kFib = "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }";

// A bound interpreter with an SFFloat "out" and an MFFloat "mf".
struct ScriptRig {
    SoSFFloat out;
    SoMFFloat mf;
    VsInterpreter vs{"Bench"};
    explicit ScriptRig(const std::string &code)
    {
        ensureInit();
        mf.setNum(10);
        vs.bindField(&out, "out");
        vs.bindField(&mf, "mf");
        vs.loadUrl(("vrmlscript:" + code).c_str());
    }
};

void BM_Fib(benchmark::State &state)
{
    ScriptRig rig(std::string(kFib) + "function run(t) { out = fib(" +
                  std::to_string(state.range(0)) + "); }");
    for (auto _ : state)
        rig.vs.callFunction("run");
    benchmark::DoNotOptimize(rig.out.getValue());
}
BENCHMARK(BM_Fib)->Arg(22)->Arg(25)->Unit(benchmark::kMillisecond);

void BM_LoopWithFieldWrite(benchmark::State &state)
{
    ScriptRig rig("function run(t) { s = 0; for (i = 0; i < 1000000; i++) {"
                  " s = s + i * 2 % 7; mf[i % 10] = s; } out = s; }");
    for (auto _ : state)
        rig.vs.callFunction("run");
    benchmark::DoNotOptimize(rig.out.getValue());
}
BENCHMARK(BM_LoopWithFieldWrite)->Unit(benchmark::kMillisecond);

void BM_EventCalls(benchmark::State &state)
{
    ScriptRig rig("function speed(v, t) { out = v * 2; }");
    SoSFFloat speed;
    speed.setValue(3.0f);
    for (auto _ : state)
        for (int i = 0; i < 100000; ++i)
            rig.vs.callEventFunction(&speed, "speed");
    benchmark::DoNotOptimize(rig.out.getValue());
}
BENCHMARK(BM_EventCalls)->Unit(benchmark::kMillisecond);

void BM_Parse5000Lines(benchmark::State &state)
{
    ensureInit();
    std::string code;
    for (int f = 0; f < 500; ++f) {
        code += "function f" + std::to_string(f) + "(a, b) {\n";
        for (int l = 0; l < 8; ++l)
            code += "  x" + std::to_string(l) + " = a * " + std::to_string(l) +
                    " + Math.sin(b) - (x" + std::to_string(l) + " % 3);\n";
        code += "}\n";
    }
    struct Quiet : MwMessageSink {
        void post(const MwMessage &) override {}
    } quiet;
    MwMessageSink::install(&quiet);
    for (auto _ : state) {
        VsParseContext ctx;
        benchmark::DoNotOptimize(ctx.parse(code.c_str(), "Bench"));
    }
    MwMessageSink::install(nullptr);
    state.counters["lines"] = 5000;
}
BENCHMARK(BM_Parse5000Lines)->Unit(benchmark::kMillisecond);

// The comparison: fib(25) plus a 10^6-iteration loop.
const char *kCompareRun = "function run(t) { x = fib(25); s = 0;"
                          " for (i = 0; i < 1000000; i++) { s = s + i * 2 % 7; } out = s + x; }";

void BM_Compare_Ours(benchmark::State &state)
{
    ScriptRig rig(std::string(kFib) + kCompareRun);
    for (auto _ : state)
        rig.vs.callFunction("run");
    if (rig.out.getValue() != 3075022.0f)
        state.SkipWithError("wrong result");
}
BENCHMARK(BM_Compare_Ours)->Unit(benchmark::kMillisecond);

#ifdef QB_HAVE_MUJS
void BM_Compare_Mujs(benchmark::State &state)
{
    js_State *J = js_newstate(nullptr, nullptr, 0);
    js_dostring(J, "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }"
                   "function run() { var x = fib(25); var s = 0;"
                   " for (var i = 0; i < 1000000; i++) { s = s + i * 2 % 7; } return s + x; }");
    double result = 0;
    for (auto _ : state) {
        js_getglobal(J, "run");
        js_pushundefined(J);
        js_call(J, 0);
        result = js_tonumber(J, -1);
        js_pop(J, 1);
    }
    if (result != 3075022.0)
        state.SkipWithError("wrong result");
    js_freestate(J);
}
BENCHMARK(BM_Compare_Mujs)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
