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
#ifdef QB_HAVE_DUKTAPE
#include <duktape.h>
#endif

namespace {

struct Init {
    Init() { SoDB::init(); }
};

void ensureInit()
{
    static Init init;
}

// Put in front of the scripts that call fib, for each interpreter, so it has to keep to syntax
// that VRMLScript and JavaScript share.
const char *kFib = "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }";

// A bound interpreter with an SFFloat "out" and an MFFloat "mf".
struct ScriptRig {
    // The fields stand before vs because members are destroyed in reverse order: the interpreter,
    // which was given their addresses, goes first.
    SoSFFloat out;
    SoMFFloat mf;
    VsInterpreter vs{"Bench"};
    explicit ScriptRig(const std::string &code)
    {
        ensureInit();
        // Ten entries cover the indices 0 to 9 that mf[i % 10] writes in the loop benchmark.
        mf.setNum(10);
        vs.bindField(&out, "out");
        vs.bindField(&mf, "mf");
        vs.loadUrl(("vrmlscript:" + code).c_str());
    }
};

void BM_Fib(benchmark::State &state)
{
    // The argument is written into the script's text. fib(22) takes 57,313 calls in all and
    // fib(25) 242,785, about 4.2 times as many.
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
    // One pass is 100,000 calls, so a reported 1 ms means 10 ns per call.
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
    // Each function is ten lines (a header, eight assignments, a closing brace), so 500 of them
    // make the 5,000 lines reported below.
    for (int f = 0; f < 500; ++f) {
        code += "function f" + std::to_string(f) + "(a, b) {\n";
        for (int l = 0; l < 8; ++l)
            code += "  x" + std::to_string(l) + " = a * " + std::to_string(l) +
                    " + Math.sin(b) - (x" + std::to_string(l) + " % 3);\n";
        code += "}\n";
    }
    // Swallows messages, so that showing them does not enter the parse time. The installed sink is
    // a local, so it has to be taken out again before the function returns.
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

// The comparisons, each script run by ours and by two small embeddable
// JavaScript interpreters: fib(25) plus a 10^6-iteration loop, and string
// comparisons (with numbers written as text).
struct Comparison {
    const char *ours;    // defines run(t), which writes `out`
    const char *js;      // defines run(), which returns the same number
    double result;
};

// In the first, i * 2 % 7 adds up to 21 over seven steps: 142,857 rounds give 2,999,997, the one
// step left adds 0 and fib(25) adds 75,025, which makes 3,075,022. In the second, s < "abd" holds
// in all 200,000 steps, i == "1234" once and s == "abd" never, which makes 200,001.
const Comparison kCompare[] = {
    {"function run(t) { x = fib(25); s = 0;"
     " for (i = 0; i < 1000000; i++) { s = s + i * 2 % 7; } out = s + x; }",
     "function run() { var x = fib(25); var s = 0;"
     " for (var i = 0; i < 1000000; i++) { s = s + i * 2 % 7; } return s + x; }",
     3075022.0},
    {"function run(t) { n = 0; s = \"abc\"; for (i = 0; i < 200000; i++) {"
     " if (i == \"1234\") n = n + 1; if (s < \"abd\") n = n + 1; if (s == \"abd\") n = n - 1; } out = n; }",
     "function run() { var n = 0; var s = 'abc'; for (var i = 0; i < 200000; i++) {"
     " if (i == '1234') n = n + 1; if (s < 'abd') n = n + 1; if (s == 'abd') n = n - 1; } return n; }",
     200001.0},
};

void BM_Compare_Ours(benchmark::State &state)
{
    const Comparison &c = kCompare[state.range(0)];
    ScriptRig rig(std::string(kFib) + c.ours);
    for (auto _ : state)
        rig.vs.callFunction("run");
    // out is an SFFloat, so the expected value is narrowed too. Both results are whole numbers
    // below 2^24, which a float holds exactly.
    if (rig.out.getValue() != float(c.result))
        state.SkipWithError("wrong result");
}
BENCHMARK(BM_Compare_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef QB_HAVE_MUJS
void BM_Compare_Mujs(benchmark::State &state)
{
    const Comparison &c = kCompare[state.range(0)];
    js_State *J = js_newstate(nullptr, nullptr, 0);
    js_dostring(J, (std::string(kFib) + c.js).c_str());
    double result = 0;
    for (auto _ : state) {
        // js_call takes the function and its this value off the stack and leaves the result there.
        // The pop brings the stack back to its starting height, so it does not fill up over the
        // passes.
        js_getglobal(J, "run");
        js_pushundefined(J);
        js_call(J, 0);
        result = js_tonumber(J, -1);
        js_pop(J, 1);
    }
    if (result != c.result)
        state.SkipWithError("wrong result");
    js_freestate(J);
}
BENCHMARK(BM_Compare_Mujs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

#ifdef QB_HAVE_DUKTAPE
void BM_Compare_Duktape(benchmark::State &state)
{
    const Comparison &c = kCompare[state.range(0)];
    duk_context *ctx = duk_create_heap_default();
    duk_eval_string_noresult(ctx, (std::string(kFib) + c.js).c_str());
    double result = 0;
    for (auto _ : state) {
        // Here no this value is pushed: duk_call puts the return value in the function's place,
        // and the pop keeps the stack height the same from pass to pass.
        duk_get_global_string(ctx, "run");
        duk_call(ctx, 0);
        result = duk_get_number(ctx, -1);
        duk_pop(ctx);
    }
    if (result != c.result)
        state.SkipWithError("wrong result");
    duk_destroy_heap(ctx);
}
BENCHMARK(BM_Compare_Duktape)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
