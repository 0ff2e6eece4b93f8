/*
 * Loads scripts into a VsInterpreter and checks what the parser accepts, how it groups expressions
 * and what it reports when it refuses. Refusals are observed through a RecordingSink, which
 * collects the posted messages, so a test can demand exactly one report with its text and line.
 * Accepted scripts are checked by running them or by looking at the functions in the parse
 * context. Fields are bound before the script is loaded, because names are resolved during
 * parsing.
 */
#include "ScriptTestSupport.h"

#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFImage.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The message part of a report of the node "Mover": between "Mover: " and ": line".
std::string messageOf(const std::string &report)
{
    const std::string head = "Script node Mover: ";
    // A report with another beginning comes back whole in angle brackets, so the comparison fails
    // and shows it.
    if (report.compare(0, head.size(), head) != 0)
        return "<" + report + ">";
    // The search runs from the end, so the same words inside the message would not cut it short.
    std::size_t end = report.rfind(": line ");
    return report.substr(head.size(), end - head.size());
}

std::string repeat(const char *text, int times)
{
    std::string s;
    while (times-- > 0)
        s += text;
    return s;
}

struct ErrorCase {
    std::string script;
    const char *message;
};

// However a script fails, it must post exactly one message. The 6000 open parentheses overflow the
// parser's stack, whereas long chains such as 200000 additions are stopped by a limit on the
// expression's depth.
TEST(VsParser, RefusedScriptsReportOneMessage)
{
    const ErrorCase cases[] = {
        {"x = 1;", "syntax error"},
        {"function f() { g(); } function g() { }",
         "Function 'g' must be defined before it can be used"},
        {"function f(s) { return parseInt(s); }", "Built-in function 'parseInt' is not implemented yet"},
        {"function f() { return SFVec3f(1, 2, 3); }", "Built-in function 'SFVec3f' is not implemented yet"},
        {"function f(p) { return p.x; }", "Access to object member 'x' is not implemented yet"},
        {"function f(p) { p.go(1); }", "Object method call 'go' is not implemented yet"},
        {"function f(x) { for (i in x) x; }", "<for..in> statement not implemented yet"},
        {"function f(x) { with (x) y; }", "<with> statement not implemented yet"},
        {"function f() { var x; }", "syntax error"},
        {"function f() { x = null; }", "syntax error"},
        {"function f() { if (Math) x = 1; }", "syntax error"},
        {"function f() { while (Math) x = 1; }", "syntax error"},
        {"function f() { ; }", "syntax error"},
        {"function f() { { x = 1; } }", "syntax error"},
        {"function f() { (x) = 1; }", "syntax error"},
        {"function f() { x = 5 ? 1, 2 : 3; }", "syntax error"},
        {"function f() { x = $; }", "syntax error"},
        {"function f() { x = \"abc; }", "syntax error"},
        {"function f() { x = 1; /* open", "syntax error"},
        {"function f() { x = " + std::string(3000, 'a') + "; }", "Input string too long, limit 2048"},
        {"function f() { x = " + std::string(6000, '(') + "1" + std::string(6000, ')') + "; }",
         "yacc stack overflow"},
        {"function f() { x = 1" + repeat(" + 1", 200000) + "; }", "expression nested too deeply"},
        {"function f(a) { x = a" + repeat("[0]", 5000) + "; }", "expression nested too deeply"},
        {"function f(a) { a" + repeat("++", 5000) + "; }", "expression nested too deeply"},
        {"function f(a) { x = a" + repeat(" ? 1 : 2", 5000) + "; }", "expression nested too deeply"},
    };
    for (const ErrorCase &c : cases) {
        RecordingSink sink;
        VsInterpreter vs("Mover");
        // A token that is too long also makes the scanner print to standard output; capturing
        // keeps that out of the test's own output.
        testing::internal::CaptureStdout();
        EXPECT_EQ(vs.loadUrl(("vrmlscript:" + c.script).c_str()), 0) << c.script.substr(0, 60);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(vs.state(), VsInterpreter::FailedWithMessage);
        ASSERT_EQ(sink.messages.size(), 1u) << c.script.substr(0, 60);
        EXPECT_EQ(messageOf(sink.messages[0]), c.message) << c.script.substr(0, 60);
    }
}

TEST(VsParser, ReportNamesNodeLineAndSourceRun)
{
    RecordingSink sink;
    FakeScriptHost host;
    SoSFFloat *speed = host.add<SoSFFloat>("speed");
    VsInterpreter vs("Mover");
    vs.bindHost(host);
    EXPECT_EQ(vs.loadUrl("vrmlscript:function speed(v, t)\n{\nx = = 1;\n}"), 0);
    ASSERT_EQ(sink.messages.size(), 1u);
    // Lines are counted from 1, and the report quotes the source line that holds the error.
    EXPECT_EQ(sink.messages[0], "Script node Mover: syntax error: line 3 \"x = = 1;\"\n");
    EXPECT_EQ(vs.lastErrorLine(), 3);
    // A failed script runs no function.
    EXPECT_FALSE(vs.callEventFunction(speed, "speed"));
    EXPECT_EQ(sink.messages.size(), 1u);
}

TEST(VsParser, ReportLineAfterLineCommentAndUnnamedNodes)
{
    {
        RecordingSink sink;
        VsInterpreter vs("");
        vs.loadUrl("vrmlscript:function f()\n{\n  x = 1;\n  // note\n\tx x;\n}");
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0], "Script node : syntax error: line 5 \"x x;\"\n");
    }
    {
        RecordingSink sink;
        VsInterpreter vs(nullptr);
        vs.loadUrl("vrmlscript:x");
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0], "Unnamed Script node: syntax error: line 1 \"x\"\n");
    }
}

TEST(VsParser, SecondParseWhileOneRunsIsRefusedSilently)
{
    RecordingSink sink;
    VsInterpreter other("Other");
    // Both start with values that a refused call does not give, so the checks fail if the hook
    // never ran.
    int nestedLoad = -1;
    bool nestedParse = true;
    // The hook runs while Mover's error is being posted, with that parse still under way, so both
    // calls ask for a second parse inside the first.
    sink.onPost = [&](const MwMessage &) {
        nestedParse = other.parseContext()->parse("function g() { }", "Other");
        nestedLoad = other.loadUrl("vrmlscript:function g() { }");
    };
    VsInterpreter vs("Mover");
    EXPECT_EQ(vs.loadUrl("vrmlscript:x = 1;"), 0);
    EXPECT_FALSE(nestedParse);
    EXPECT_EQ(nestedLoad, 0);
    EXPECT_FALSE(other.loadTried());   // offered again later
    EXPECT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(other.parseContext()->functions().size(), 0u);
    sink.onPost = nullptr;
    EXPECT_EQ(other.loadUrl("vrmlscript:function g() { }"), 1);
}

TEST(VsParser, EmptyScriptAndEmptyBodies)
{
    VsInterpreter vs("Mover");
    EXPECT_TRUE(loadScript(vs, ""));
    // A function body may be a single statement without braces, as in b.
    EXPECT_TRUE(loadScript(vs, "function a() { } function b(x) x = 1; function c() { for (;;) { break; } }"));
    EXPECT_EQ(vs.parseContext()->functions().size(), 3u);
}

TEST(VsParser, Grouping)
{
    // (1 ? 0 : 2) ? 5 : 7 is 7; 1 ? 0 : (2 ? 5 : 7) would be 0.
    EXPECT_EQ(evalScript("return 1 ? 0 : 2 ? 5 : 7;").number(), 7);
    // a + (b = c)
    EXPECT_EQ(evalScript("a = 1; b = 2; c = 3; x = a + b = c; return x * 10 + b;").number(), 43);
    // -(a = b)
    EXPECT_EQ(evalScript("b = 4; x = -a = b; return x * 10 + a;").number(), -36);
    EXPECT_EQ(evalScript("x = y = 3; return x * 10 + y;").number(), 33);
    EXPECT_EQ(evalScript("return 1 + 2 * 3 - 4 / 2;").number(), 5);
    // Addition binds tighter than the shift: 1 << 3 is 8, where (1 << 2) + 1 would be 5.
    EXPECT_EQ(evalScript("return 1 << 2 + 1;").number(), 8);
    // Grouped as 1 | (2 ^ (3 & 1)): 3 & 1 is 1, 2 ^ 1 is 3, and 1 | 3 is 3.
    EXPECT_EQ(evalScript("return 1 | 2 ^ 3 & 1;").number(), 3);
    EXPECT_EQ(evalScript("return 1 < 2 == 1;").number(), 1);
    EXPECT_EQ(evalScript("return 0 && 1 || 1;").number(), 1);
    EXPECT_EQ(evalScript("i = 5; return -i++;").number(), -5);
    EXPECT_EQ(evalScript("x = 1; x += 2 * 3; return x;").number(), 7);
    // An else belongs to the nearest if.
    EXPECT_EQ(evalScript("r = 0; if (1) if (0) r = 1; else r = 2; return r;").number(), 2);
}

TEST(VsParser, NamesResolveAtParseTime)
{
    VsInterpreter vs("Mover");
    ASSERT_TRUE(loadScript(vs, "function f(a, a) { return a; }"
                               "function g(a) { b = a; return Math.PI > 3 && b; }"));
    VsFunctionDef *f = vs.parseContext()->findFunction("f");
    EXPECT_EQ(f->parameterCount(), 2);
    EXPECT_EQ(f->localCount(), 0);
    VsFunctionDef *g = vs.parseContext()->findFunction("g");
    // Assigning to b makes it a local variable without the function having run. Its index 1
    // follows the parameter a at 0, and Math takes no slot.
    EXPECT_EQ(g->localCount(), 1);
    EXPECT_EQ(g->findName("b"), 1);
}

TEST(VsParser, SameNameParameterIsTheSecond)
{
    RecordingSink sink;
    FakeScriptHost host;
    SoSFFloat *out = host.add<SoSFFloat>("out");
    VsInterpreter vs("Mover");
    vs.bindHost(host);
    // Each parameter keeps its own slot and the name finds the later one, so f(1, 2) writes 2 to
    // the field.
    ASSERT_TRUE(loadScript(vs, "function f(a, a) { out = a; }"
                               "function initialize(t) { f(1, 2); }"));
    vs.callInitialize();
    EXPECT_EQ(out->getValue(), 2.0f);
}

TEST(VsParser, FieldWithoutWrapperStaysUnbound)
{
    RecordingSink sink;
    FakeScriptHost host;
    SoSFImage *image = host.add<SoSFImage>("image");
    VsInterpreter vs("Mover");
    EXPECT_FALSE(vs.bindField(image, "image"));
    // The name becomes a local variable.
    ASSERT_TRUE(loadScript(vs, "function image(v, t) { image = 2; }"));
    // The script does define a function image, but its field was never bound, so the event call is
    // refused.
    EXPECT_FALSE(vs.callEventFunction(image, "image"));
    EXPECT_EQ(vs.parseContext()->findFunction("image")->localCount(), 1);
}

} // namespace
