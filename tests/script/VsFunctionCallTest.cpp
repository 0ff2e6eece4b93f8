/*
 * Tests how script functions are called and left: arguments, recursion, results, break and
 * continue, and the calls that C++ makes into a script. Scripts are loaded into an interpreter
 * bound to a fake host, then started either directly through callScriptFunction or through
 * callInitialize, callEventFunction and callShutdown. Results come back as the returned value or
 * through the host's fields. The last test skips the parser and builds statements by hand to check
 * the reference counts of shared expressions.
 */
#include "ScriptTestSupport.h"

#include "script/VsControlStatements.h"
#include "script/VsExpressions.h"

#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/nodes/SoCube.h>
#include <gtest/gtest.h>

namespace {

// The interpreter is bound once in SetUp, so a test that adds more fields to the host needs an
// interpreter of its own. It is declared after the host and is thus destroyed before the fields it
// is bound to.
class VsCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        out = host.add<SoSFFloat>("out");
        node = host.add<SoSFNode>("node");
        vs.bindHost(host);
    }
    RecordingSink sink;
    FakeScriptHost host;
    SoSFFloat *out = nullptr;
    SoSFNode *node = nullptr;
    VsInterpreter vs{"Mover"};
};

TEST_F(VsCalls, ExtraArgumentsAreNotEvaluated)
{
    ASSERT_TRUE(loadScript(vs, "function f(a) { return a * 2; }"
                               "function g() { x = 1; r = f(3, x = 5); return r * 10 + x; }"));
    // f(3) gives 6 and x stays 1, so 61; evaluating the extra argument would have made it 65.
    EXPECT_EQ(callScriptFunction(vs, "g").number(), 61);
}

TEST_F(VsCalls, RecursionReadsItsOwnFrame)
{
    ASSERT_TRUE(loadScript(vs, "function fact(n) { if (n <= 1) return 1; return n * fact(n - 1); }"
                               "function g() { return fact(5); }"));
    // The n of an outer call must survive the inner ones: 5 * 4 * 3 * 2 * 1 = 120.
    EXPECT_EQ(callScriptFunction(vs, "g").number(), 120);
}

TEST_F(VsCalls, FunctionWithoutReturnYieldsUndefined)
{
    SoCube *cube = new SoCube;
    // Starts with a node in the field, so the null at the end proves that the undefined result was
    // assigned.
    node->setValue(cube);
    ASSERT_TRUE(loadScript(vs, "function none() { x = 1; }"
                               "function bare() { return; }"
                               "function initialize(t) { node = none(); }"));
    EXPECT_TRUE(callScriptFunction(vs, "none").isUndefined());
    EXPECT_TRUE(callScriptFunction(vs, "bare").isUndefined());
    vs.callInitialize();
    EXPECT_EQ(node->getValue(), nullptr);
}

TEST_F(VsCalls, RecursionThroughOneCallSiteKeepsResultsApart)
{
    // The inner activation returns 7; the outer one returns nothing and must
    // not hand on the inner result.
    ASSERT_TRUE(loadScript(vs, "function r(n) { if (n > 0) { x = r(n - 1); } else { return 7; } }"
                               "function g() { return r(1); }"));
    // r(0) returns 7 into x of the r(1) call, which then ends without a return.
    EXPECT_TRUE(callScriptFunction(vs, "g").isUndefined());
}

TEST_F(VsCalls, BreakAndContinue)
{
    // Outside a loop, break does not end the function. At the top level the next statement still
    // runs, so top gives 2. Within an if block it skips the rest of that block alone, so inIf goes
    // on with 1 + 10 = 11.
    ASSERT_TRUE(loadScript(vs,
        "function top() { x = 1; break; x = 2; return x; }"
        "function loop() { s = 0; for (i = 0; i < 10; i++) { if (i == 5) break; if (i % 2) continue; s = s + i; } return s; }"
        "function wh() { i = 0; n = 0; done = 0; while (i < 6) { i++; done = i > 3; if (done) continue; n++; } return n; }"
        "function forever() { i = 0; for (;;) { if (++i == 4) return i; } }"
        "function inIf() { x = 0; if (1) { x = 1; break; x = 2; } x = x + 10; return x; }"));
    EXPECT_EQ(callScriptFunction(vs, "top").number(), 2);
    // Adds the even numbers below 5, 0 + 2 + 4; continue must still reach i++, or the loop would
    // hang at 1.
    EXPECT_EQ(callScriptFunction(vs, "loop").number(), 6);
    // n counts the passes with i at 1, 2 and 3; from 4 on, continue skips it.
    EXPECT_EQ(callScriptFunction(vs, "wh").number(), 3);
    EXPECT_EQ(callScriptFunction(vs, "forever").number(), 4);
    EXPECT_EQ(callScriptFunction(vs, "inIf").number(), 11);
}

TEST_F(VsCalls, FirstOfTwoFunctionsWithOneNameRuns)
{
    ASSERT_TRUE(loadScript(vs, "function initialize(t) { out = 1; } function initialize(t) { out = 2; }"));
    vs.callInitialize();
    EXPECT_EQ(out->getValue(), 1.0f);
}

TEST_F(VsCalls, MissingArgumentsStartUndefined)
{
    ASSERT_TRUE(loadScript(vs, "function f(a, b) { return b; } function g() { return f(1); }"));
    EXPECT_TRUE(callScriptFunction(vs, "g").isUndefined());
}

TEST_F(VsCalls, FrontEndPassesValueAndTimeStamp)
{
    SoSFFloat *speed = host.add<SoSFFloat>("speed");
    SoSFFloat *stamp = host.add<SoSFFloat>("stamp");
    // The fixture's interpreter was bound before speed and stamp existed, so a new one is bound
    // here.
    VsInterpreter local("Mover");
    local.bindHost(host);
    ASSERT_TRUE(loadScript(local, "function speed(v, t) { out = v * 2; stamp = t; }"
                                  "function shutdown(t) { out = -1; }"));
    // The time stamp passed to the function comes from this global field; a fixed value makes it
    // predictable, and 1234.5 is exact as a float.
    auto *realTime = static_cast<SoSFTime *>(SoDB::getGlobalField("realTime"));
    realTime->setValue(SbTime(1234.5));
    speed->setValue(21.0f);
    // The value and time stamp become v and t: 21 * 2 = 42. The result tells whether a function of
    // that name was found and run.
    EXPECT_TRUE(local.callEventFunction(speed, "speed"));
    EXPECT_EQ(out->getValue(), 42.0f);
    EXPECT_EQ(stamp->getValue(), 1234.5f);
    EXPECT_FALSE(local.callEventFunction(out, "out"));   // no such function
    local.callShutdown();
    EXPECT_EQ(out->getValue(), -1.0f);
}

TEST_F(VsCalls, ArgumentCopiesChangeNothing)
{
    SoSFFloat *speed = host.add<SoSFFloat>("speed");
    VsInterpreter local("Mover");
    local.bindHost(host);
    ASSERT_TRUE(loadScript(local, "function speed(v, t) { v = 5; out = v; }"));
    speed->setValue(3.0f);
    EXPECT_TRUE(local.callEventFunction(speed, "speed"));
    // The parameter is a plain local: assigning it replaces the local's value.
    EXPECT_EQ(out->getValue(), 5.0f);
    EXPECT_EQ(speed->getValue(), 3.0f);
}

TEST(VsStatementList, StopsAtBreakAndSharedExpressionsSurvive)
{
    VsConstant *shared = new VsConstant(1.0);
    {
        VsStatementList list;
        VsAssign *a = new VsAssign(nullptr, shared);
        list.append(a);
        list.append(new VsBreak);
        // Placed after the break, so it is never run, but it still holds a reference to the
        // constant.
        list.append(new VsComma(shared, nullptr));
        EXPECT_EQ(list.run(nullptr), VsBreakCode);
        // Taken before the list goes out of scope: the list releases its statements, which in turn
        // release the constant, and without this reference it would be gone before the count is
        // read.
        shared->retain();
    }
    EXPECT_EQ(shared->refCount(), 1);
    shared->release();
}

} // namespace
