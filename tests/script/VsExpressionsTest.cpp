/*
 * Compiles small script functions and compares what they return with expected numbers, pinning
 * down how the operators convert their operands. Most tests go through evalScript, which wraps the
 * text in a function f, loads it into a fresh interpreter and calls it, so no local survives from
 * one case to the next. A script that fails to load yields -99999 rather than an exception and so
 * shows up as a wrong number. The compound assignment test binds a real field instead, and the
 * last test builds values without a script.
 */
#include "ScriptTestSupport.h"

#include <Inventor/fields/SoMFInt32.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct OpCase {
    const char *expression;
    double value;
};

TEST(VsExpressions, NumberResults)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The integer operators work on 32 bits and drop fractions first: 7.9 % 2 is 7 % 2 = 1. -1 >>
    // 28 shifts zeros in, 0xFFFFFFFF >> 28 = 15; 1 << 33 shifts by 33 mod 32 = 1; 4294967296 | 0
    // wraps to 0. The result of | is unsigned, so -1 | 0 is 4294967295, while ~0 is a signed -1.
    // Two strings compare as text, which puts "10" before "9".
    const OpCase cases[] = {
        {"7 % -2", 1},          {"-7 % 2", -1},        {"7.9 % 2", 1},
        {"5 / 0", inf},         {"-5 / 0", -inf},      {"-1 >> 28", 15},
        {"-1 >>> 28", 7},       {"-1 >>> 0", -1},      {"-1 | 0", 4294967295.0},
        {"~0", -1},             {"1 << 31", 2147483648.0}, {"5 & 3", 1},
        {"5 ^ 3", 6},           {"1 << 33", 2},        {"10 == \"10\"", 1},
        {"2.9 == \"2\"", 1},    {"\"10\" < \"9\"", 1}, {"\"abc\" < \"abd\"", 1},
        {"\"b\" > 10", 1},      {"\"\" && 1", 0},      {"0 || \"x\"", 1},
        {"!\"\"", 1},           {"!\"0\"", 0},         {"!-0", 1},
        {"(1, 2)", 2},          {"1 != 2", 1},         {"2 <= 2", 1},
        {"4294967296 | 0", 0},  {"-2147483648 % -1", 0},
        {"1e300 | 0", 0},       {"3000000000 | 0", 3000000000.0},
    };
    for (const OpCase &c : cases) {
        VsValue v = evalScript(std::string("return ") + c.expression + ";");
        ASSERT_TRUE(v.isNumber()) << c.expression;
        EXPECT_EQ(v.number(), c.value) << c.expression;
    }
}

// Operands held in arguments and locals take shortcuts that constants and
// other expressions don't: every operator gives the same either way, also as
// a condition.
TEST(VsExpressions, OperandsInLocalsGiveWhatConstantsGive)
{
    const char *operands[] = {"7", "-2", "2.9", "0", "-2147483648", "4294967296", "(0 / 0)",
                              "\"10\"", "\"-2\"", "\"abc\"", "\"\""};
    const char *ops[] = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", ">>>",
                         "==", "!=", "<", "<=", ">", ">=", "&&", "||"};
    // NaN is unequal to itself, so two NaN results have to be matched explicitly.
    auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    for (const char *l : operands)
        for (const char *r : operands)
            for (const char *op : ops) {
                // The reference: each operand behind a comma, read the long way.
                const std::string e = std::string(l) + " " + op + " " + r;
                const VsValue want = evalScript(std::string("return (0, ") + l + ") " + op + " (0, " + r + ");");
                const std::string locals = std::string("a = ") + l + "; b = " + r + "; ";
                // For 7 - -2 the five forms are constant with constant, local with local, local
                // with constant, constant with local, and a result stored in c before it is
                // returned. With 11 operands on either side and 19 operators, the nine scripts per
                // combination add up to 20691 runs.
                for (const std::string &form : {"return " + e + ";", locals + "return a " + op + " b;",
                                                locals + "return a " + op + " " + r + ";",
                                                locals + "return " + l + " " + op + " b;",
                                                locals + "c = a " + op + " b; return c;"}) {
                    const VsValue got = evalScript(form);
                    // Where the reference is no number, the kind of result is compared but not its
                    // content.
                    ASSERT_EQ(got.isNumber(), want.isNumber()) << form;
                    if (want.isNumber()) {
                        EXPECT_TRUE(same(got.number(), want.number())) << form << " gave " << got.number();
                    }
                }
                const double truth = want.isTrue() ? 1 : 0;
                EXPECT_EQ(evalScript(locals + "if (a " + op + " b) return 1; return 0;").number(), truth) << e;
                EXPECT_EQ(evalScript(locals + "return !(a " + op + " b) ? 0 : 1;").number(), truth) << e;
                // The break ends the loop after one pass, so n is 1 for a true condition and 0 for
                // a false one. Without it a true condition would never change.
                EXPECT_EQ(evalScript(locals + "n = 0; while (a " + op + " b) { n++; break; } return n;").number(),
                          truth) << e;
            }
}

TEST(VsExpressions, NaNResultsAndComparisons)
{
    EXPECT_TRUE(std::isnan(evalScript("return 0 / 0;").number()));
    // Defined where integer division has no answer.
    EXPECT_TRUE(std::isnan(evalScript("return 5 % 0;").number()));
    // Comparisons with NaN don't follow IEEE rules here: n == 1, n >= 1 and n > 1 hold, the other
    // three don't. The integer operators take NaN as 0, so ~ gives -1 and NaN % 3 is 0 % 3 = 0.
    const OpCase cases[] = {
        {"n == 1", 1}, {"n != 1", 0}, {"n < 1", 0}, {"n <= 1", 0}, {"n >= 1", 1}, {"n > 1", 1},
        {"(0 / 0) | 0", 0}, {"~(0 / 0)", -1}, {"(0 / 0) % 3", 0},
    };
    for (const OpCase &c : cases)
        EXPECT_EQ(evalScript(std::string("n = 0 / 0; return ") + c.expression + ";").number(), c.value)
            << c.expression;
}

TEST(VsExpressions, ShortCircuitAndOneBranch)
{
    // Packing r and x into one number shows both at once: 0 means the right side was skipped,
    // while a stored x would have added 1.
    EXPECT_EQ(evalScript("x = 0; r = \"\" && (x = 1); return r * 10 + x;").number(), 0);
    EXPECT_EQ(evalScript("x = 0; r = 1 || (x = 1); return r * 10 + x;").number(), 10);
    // Only the chosen branch runs: a is 5 and b still 0, which gives 50; running both would give
    // 56.
    EXPECT_EQ(evalScript("a = 0; b = 0; r = 1 ? (a = 5) : (b = 6); return a * 10 + b;").number(), 50);
    EXPECT_EQ(evalScript("a = 0; r = (a = 3, a + 1); return r * 10 + a;").number(), 43);
}

TEST(VsExpressions, IncrementAndDecrement)
{
    // r is the tens digit and i the units: i++ yields the old 5 and leaves 6, so 56, while ++i
    // yields 6 and gives 66.
    EXPECT_EQ(evalScript("i = 5; r = i++; return r * 10 + i;").number(), 56);
    EXPECT_EQ(evalScript("i = 5; r = ++i; return r * 10 + i;").number(), 66);
    EXPECT_EQ(evalScript("i = 5; r = i--; return r * 10 + i;").number(), 54);
    EXPECT_EQ(evalScript("i = 5; r = --i; return r * 10 + i;").number(), 44);
    // An operand that is no variable stores nothing.
    EXPECT_EQ(evalScript("return 5++;").number(), 5);
    EXPECT_EQ(evalScript("return ++5;").number(), 6);
}

TEST(VsExpressions, CompoundAssignmentEvaluatesTargetTwice)
{
    RecordingSink sink;
    // Declared before the interpreter, so the fields it owns are deleted after the interpreter
    // bound to them is gone.
    FakeScriptHost host;
    SoMFInt32 *a = host.add<SoMFInt32>("a");
    const int32_t values[] = {10, 20, 30};
    a->setValues(0, 3, values);
    VsInterpreter vs("Mover");
    vs.bindHost(host);
    // i++ runs once for the read and once for the store: 10 is read at index 0, 11 is stored at
    // index 1, and i ends at 2.
    ASSERT_TRUE(loadScript(vs, "function f() { i = 0; a[i++] += 1; return i; }"));
    EXPECT_EQ(callScriptFunction(vs, "f").number(), 2);
    // Read a[0], stored at a[1].
    EXPECT_EQ(a->getNum(), 3);
    EXPECT_EQ((*a)[0], 10);
    EXPECT_EQ((*a)[1], 11);
}

TEST(VsExpressions, NonNumbersInArithmeticGiveNaN)
{
    // Plus does not join strings; text that is no number turns the sum into NaN.
    EXPECT_TRUE(std::isnan(evalScript("return \"a\" + 1;").number()));
    EXPECT_TRUE(std::isnan(evalScript("return -\"a\";").number()));
    EXPECT_TRUE(std::isnan(evalScript("return u * 2;").number()));   // u is undefined
}

TEST(VsExpressions, MathMarkerOperandsAreAbsent)
{
    // A bare Math is not the same as an operand of value 0: !Math and Math == 0 read as 0, where
    // !0 and 0 == 0 would give 1. The comma still yields its right side.
    const OpCase cases[] = {
        {"Math + 1", 0}, {"-Math", 0}, {"!Math", 0}, {"Math ? 1 : 2", 0}, {"Math[0]", 0},
        {"(Math, 4)", 4}, {"Math = 3", 0}, {"Math++", 0}, {"Math == 0", 0},
    };
    for (const OpCase &c : cases)
        EXPECT_EQ(evalScript(std::string("return ") + c.expression + ";").number(), c.value)
            << c.expression;
}

TEST(VsExpressions, TruthOfValues)
{
    EXPECT_FALSE(VsValue(-0.0).isTrue());
    // NaN counts as true, unlike in JavaScript, and a string is judged by its length, so "0" is
    // true.
    EXPECT_TRUE(VsValue(std::nan("")).isTrue());
    EXPECT_FALSE(VsValue::string("").isTrue());
    EXPECT_TRUE(VsValue::string("0").isTrue());
    EXPECT_FALSE(VsValue::undefined().isTrue());
}

} // namespace
