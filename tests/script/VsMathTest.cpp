/*
 * Evaluates small scripts that use the Math object and compares the results with C's math
 * constants and hand-worked numbers. The table tests pass a whole script to evalScript and look at
 * the value it returns, while the random test keeps one interpreter and calls its functions
 * repeatedly.
 */
#include "ScriptTestSupport.h"

#include "script/VsMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct MathCase {
    const char *expression;
    double value;
};

// Halves round away from zero, so -2.5 gives -3. Assigning to Math.PI evaluates to 0 and leaves
// the constant unchanged. Math.max(0 / 0, 1) gives 1, not NaN.
TEST(VsMath, MethodsAndConstants)
{
    const MathCase cases[] = {
        {"Math.round(2.5)", 3},   {"Math.round(2.49)", 2},   {"Math.round(-2.5)", -3},
        {"Math.round(-2.3)", -2}, {"Math.max(1, 2)", 2},     {"Math.min(1, 2)", 1},
        {"Math.max(2, 1)", 2},    {"Math.min(2, 1)", 1},     {"Math.atan(1)", M_PI / 4},
        {"Math.exp(1)", M_E},     {"Math.log(Math.E)", 1},   {"Math.abs(-3)", 3},
        {"Math.ceil(1.2)", 2},    {"Math.floor(-1.2)", -2},  {"Math.pow(2, 10)", 1024},
        {"Math.sqrt(16)", 4},     {"Math.cos(0)", 1},        {"Math.sin(0)", 0},
        {"Math.tan(0)", 0},       {"Math.acos(1)", 0},       {"Math.asin(0)", 0},
        {"Math.PI", M_PI},        {"Math.E", M_E},           {"Math.LN10", M_LN10},
        {"Math.LN2", M_LN2},      {"Math.SQRT1_2", M_SQRT1_2}, {"Math.SQRT2", M_SQRT2},
        {"Math.PI = 3", 0},       {"Math.min(1, 0 / 0)", 1}, {"Math.max(0 / 0, 1)", 1},
    };
    for (const MathCase &c : cases) {
        VsValue v = evalScript(std::string("return ") + c.expression + ";");
        ASSERT_TRUE(v.isNumber()) << c.expression;
        EXPECT_NEAR(v.number(), c.value, 1e-12) << c.expression;
    }
    EXPECT_EQ(evalScript("Math.PI = 3; return Math.PI;").number(), M_PI);
}

// With x = 1 both arguments of Math.max are 1 and x ends as 2, giving 1 * 10 + 2 = 12. Reading
// left to right would give max(1, 2) and so 22.
TEST(VsMath, ArgumentOrder)
{
    // The second argument is read before the first one increments x.
    EXPECT_EQ(evalScript("x = 1; r = Math.max(x++, x); return r * 10 + x;").number(), 12);
    EXPECT_EQ(evalScript("x = 1; r = Math.pow(x++, x); return r * 10 + x;").number(), 12);
}

TEST(VsMath, UnknownNamesAreUndefined)
{
    for (const char *e : {"Math.foo()", "Math.FOO", "Math.pi", "Math.Round(1)"})
        EXPECT_TRUE(evalScript(std::string("return ") + e + ";").isUndefined()) << e;
    // Undefined counts as false, so r keeps its 5.
    EXPECT_EQ(evalScript("r = 5; if (Math.foo()) r = 6; return r;").number(), 5);
}

// A missing, undefined or string argument makes the result NaN; '4' is not converted to 4.
TEST(VsMath, MissingOrNonNumberArgumentsAreNaN)
{
    for (const char *e : {"Math.abs()", "Math.sqrt('4')", "Math.max(1)", "Math.min(u, 1)", "Math.round()"})
        EXPECT_TRUE(std::isnan(evalScript(std::string("return ") + e + ";").number())) << e;
}

TEST(VsMath, RandomStaysWithinZeroAndOneAndReachesOne)
{
    VsInterpreter vs("Mover");
    // untilOne counts draws below 1 and stops at the first that is not. If none comes, n reaches
    // 2000000 and the last check fails.
    ASSERT_TRUE(loadScript(vs, "function f() { return Math.random(); }\n"
                               "function untilOne() { n = 0; while (n < 2000000 && Math.random() < 1) n++; return n; }"));
    for (int i = 0; i < 2000; ++i) {
        double r = callScriptFunction(vs, "f").number();
        ASSERT_GE(r, 0.0);
        ASSERT_LE(r, 1.0);
    }
    // The generator's largest value gives 1 itself.
    EXPECT_LT(callScriptFunction(vs, "untilOne").number(), 2000000);
}

} // namespace
