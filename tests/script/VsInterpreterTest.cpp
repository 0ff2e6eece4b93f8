/*
 * Tests how script text is found, loaded and stopped when it misbehaves. Url entries are passed to
 * loadUrl one at a time or offered by the host through loadHostUrls, which goes on until one of
 * them ends the search. The runaway tests then start functions that recurse or loop without end
 * and expect one message, after which that interpreter runs nothing more. Messages land in the
 * recording sink, and scripts write to the field out to show how far they got. The run budget is
 * shared by all interpreters, so tests that lower it restore it.
 */
#include "ScriptTestSupport.h"

#include "script/VsRunGuard.h"

#include <Inventor/fields/SoSFFloat.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <fstream>
#include <unistd.h>

namespace {

// Binds the host's single field and keeps a list of the temporary files made for the test.
class VsLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        out = host.add<SoSFFloat>("out");
        vs.bindHost(host);
    }
    std::string writeFile(const std::string &text)
    {
        // mkstemp overwrites the X characters in place and creates the file, so this has to be a
        // writable array.
        char name[] = "/tmp/vsscriptXXXXXX";
        int fd = mkstemp(name);
        close(fd);
        // The temporary stream is destroyed at the end of the statement, which writes the text out
        // before the file is loaded.
        std::ofstream(name) << text;
        m_files.push_back(name);
        return name;
    }
    // Runs even when an ASSERT has ended the test early, so the files don't pile up.
    void TearDown() override
    {
        for (const std::string &f : m_files)
            std::remove(f.c_str());
    }
    RecordingSink sink;
    FakeScriptHost host;
    SoSFFloat *out = nullptr;
    VsInterpreter vs{"Mover"};
    std::vector<std::string> m_files;
};

TEST_F(VsLoading, ProtocolsAndBlanks)
{
    // Leading blanks are skipped and the protocol's case is ignored. The second load adds b to the
    // functions and leaves a in place.
    EXPECT_EQ(vs.loadUrl("  vrmlscript:function a(t) { out = 1; }"), 1);
    EXPECT_TRUE(vs.loadTried());
    EXPECT_EQ(vs.loadUrl("VRMLSCRIPT:function b(t) { out = 2; }"), 1);
    EXPECT_NE(vs.parseContext()->findFunction("a"), nullptr);
    EXPECT_NE(vs.parseContext()->findFunction("b"), nullptr);

    VsInterpreter js("Mover");
    // A javascript entry counts as tried and gives 1, but none of its text is compiled.
    EXPECT_EQ(js.loadUrl("javascript:function c() { }"), 1);
    EXPECT_TRUE(js.loadTried());
    EXPECT_EQ(js.parseContext()->functions().size(), 0u);
}

TEST_F(VsLoading, EntriesWithoutProtocol)
{
    VsInterpreter fresh("Mover");
    for (const char *url : {"function a() { }", "", "   ", "a.wrl"}) {
        // Without a known protocol the result is still 1, the same as for a loaded script; only
        // loadTried() tells the two apart.
        EXPECT_EQ(fresh.loadUrl(url), 1) << url;
        EXPECT_FALSE(fresh.loadTried()) << url;
    }
    // An overlong protocol name of 300 characters is treated like any other unknown one.
    EXPECT_EQ(fresh.loadUrl(std::string(300, 'v').append(":x").c_str()), 1);
    EXPECT_FALSE(fresh.loadTried());
}

TEST_F(VsLoading, HostOffersUrlsUntilOneEndsTheSearch)
{
    host.addUrl("vrmlscript:function a(t) { out = = 1; }");
    host.addUrl("vrmlscript:function initialize(t) { out = 5; }");
    host.addUrl("vrmlscript:function later(t) { }");
    // The first entry has a syntax error and posts the one message, the second loads and ends the
    // search, and the third is never read.
    vs.loadHostUrls(host);
    EXPECT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(vs.state(), VsInterpreter::Ready);
    // Both entries' functions stay.
    EXPECT_NE(vs.parseContext()->findFunction("a"), nullptr);
    EXPECT_EQ(vs.parseContext()->findFunction("later"), nullptr);
    vs.callInitialize();
    EXPECT_EQ(out->getValue(), 5.0f);
    // Once tried, nothing more is loaded.
    vs.loadHostUrls(host);
    EXPECT_EQ(vs.parseContext()->findFunction("later"), nullptr);
}

TEST_F(VsLoading, JavascriptEndsTheSearch)
{
    host.addUrl("javascript:function initialize(t) { }");
    host.addUrl("vrmlscript:function initialize(t) { out = 5; }");
    vs.loadHostUrls(host);
    // The vrmlscript entry would have defined initialize, so its absence shows that the javascript
    // entry stopped the search.
    EXPECT_EQ(vs.parseContext()->findFunction("initialize"), nullptr);
}

TEST_F(VsLoading, LocalFiles)
{
    std::string path = writeFile("function initialize(t) {\n  out = 7;\n}\n");
    // The x stands where a slash normally does: that character is not part of the path, and the
    // absolute path follows it.
    EXPECT_EQ(vs.loadUrl(("HTTP:x" + path).c_str()), 1);
    vs.callInitialize();
    EXPECT_EQ(out->getValue(), 7.0f);

    VsInterpreter other("Mover");
    EXPECT_EQ(other.loadUrl("http:"), 0);
    EXPECT_EQ(other.loadUrl("http:/"), 0);
    // A file that can't be opened gives 0 and no message, unlike the syntax error below, which is
    // reported with its line number and text.
    EXPECT_EQ(other.loadUrl("http://no/such/file.vs"), 0);
    EXPECT_TRUE(sink.messages.empty());

    std::string bad = writeFile("function f() {\n x = = 1;\n}");
    EXPECT_EQ(other.loadUrl(("http:/" + bad).c_str()), 0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Script node Mover: syntax error: line 2 \" x = = 1;\"\n");
}

TEST_F(VsLoading, TextEndsAtTheFirstNul)
{
    // The explicit length keeps the text past the NUL, which a plain string literal would lose: 16
    // characters of function, the NUL, 8 of garbage and the closing NUL make 26.
    std::string path = writeFile(std::string("function g() { }\0garbage(", 26));
    EXPECT_EQ(vs.loadUrl(("http:/" + path).c_str()), 1);
    EXPECT_NE(vs.parseContext()->findFunction("g"), nullptr);
}

// Runaway scripts end cleanly, are reported once and then run no more.
class VsRunaway : public VsLoading {};

TEST_F(VsRunaway, UnboundedRecursion)
{
    ASSERT_TRUE(loadScript(vs, "function down(n) { return down(n + 1) + 1; }"
                               "function initialize(t) { out = 1; down(0); out = 2; }"));
    vs.callInitialize();
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Script node Mover: function calls nested too deeply\n");
    // The whole run is abandoned, not just the call that went too deep, so out = 2 is never
    // reached.
    EXPECT_EQ(out->getValue(), 1.0f);
    EXPECT_EQ(vs.state(), VsInterpreter::FailedWithMessage);
    // The failed state lasts: calling again runs nothing and posts no second message.
    vs.callInitialize();
    EXPECT_EQ(sink.messages.size(), 1u);
}

TEST_F(VsRunaway, DeepButBoundedRecursionRuns)
{
    // 200 nested calls must stay below the depth limit that stops the script above.
    ASSERT_TRUE(loadScript(vs, "function down(n) { if (n == 0) return 0; return down(n - 1) + 1; }"
                               "function initialize(t) { out = down(200); }"));
    vs.callInitialize();
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(out->getValue(), 200.0f);
}

// A run budget for one test; the one before comes back after it.
struct Budget {
    // The default initializer of saved runs before this body and so stores the old budget. The
    // destructor puts it back even if an ASSERT leaves the test early.
    explicit Budget(std::int64_t steps) { VsRunGuard::setBudget(steps); }
    ~Budget() { VsRunGuard::setBudget(saved); }
    std::int64_t saved = VsRunGuard::budget();
};

TEST_F(VsRunaway, EndlessLoops)
{
    const Budget budget(200000);
    // Even an empty loop body has to use up the budget, or this would never return.
    ASSERT_TRUE(loadScript(vs, "function initialize(t) { for (;;) {} }"
                               "function shutdown(t) { out = 3; }"));
    vs.callInitialize();
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Script node Mover: script ran too long and was stopped\n");
    vs.callShutdown();
    EXPECT_NE(out->getValue(), 3.0f);

    // The failure belongs to one interpreter, so a second one still runs and posts its own
    // message.
    VsInterpreter w("Spinner");
    ASSERT_TRUE(loadScript(w, "function initialize(t) { while (1) { x = 1; } }"));
    w.callInitialize();
    EXPECT_EQ(sink.messages.size(), 2u);
}

TEST_F(VsRunaway, ExpensiveRecursionStopsAtTheBudget)
{
    const Budget budget(100000);
    // fib(40) would take about 331 million calls but nests no more than 40 deep, so the budget has
    // to stop it, not the depth limit.
    ASSERT_TRUE(loadScript(vs, "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }"
                               "function initialize(t) { out = fib(40); }"));
    vs.callInitialize();
    EXPECT_EQ(sink.messages.size(), 1u);
}

} // namespace

namespace {

TEST_F(VsRunaway, ExceptionsEndTheParseWithoutAMessage)
{
    VsInterpreter thrower("Mover");
    thrower.parseContext()->setErrorCallback(
        [](void *, int, const char *) { throw std::runtime_error("escaped"); }, nullptr);
    // The stray = is a syntax error and triggers the throwing callback. loadUrl must not let the
    // exception out; it returns 0 and leaves a silent failure.
    EXPECT_EQ(thrower.loadUrl("vrmlscript:= 1"), 0);
    EXPECT_EQ(thrower.state(), VsInterpreter::FailedSilently);
    EXPECT_TRUE(sink.messages.empty());
    // A failed interpreter refuses event calls.
    EXPECT_FALSE(thrower.callEventFunction(out, "out"));
    // The parser is free again.
    EXPECT_EQ(VsParseContext::current(), nullptr);
    EXPECT_EQ(vs.loadUrl("vrmlscript:function g() { }"), 1);
}

TEST_F(VsRunaway, DeepExpressionsRunAndAreFreed)
{
    std::string minus;
    // The blank keeps two signs from being read as a decrement. 2000 is even, so the signs cancel
    // and 3 remains.
    for (int i = 0; i < 2000; ++i)
        minus += "- ";
    ASSERT_TRUE(loadScript(vs, "function initialize(t) { out = " + minus + "3; }"));
    vs.callInitialize();
    EXPECT_EQ(out->getValue(), 3.0f);

    // The deepest chain of binary operators the parser takes.
    std::string sum = "1";
    // Adds MaxExpressionDepth - 2 terms to the first 1, so the sum equals MaxExpressionDepth - 1.
    for (int i = 1; i < VsRunGuard::MaxExpressionDepth - 1; ++i)
        sum += "+1";
    EXPECT_EQ(evalScript("return " + sum + ";").number(), VsRunGuard::MaxExpressionDepth - 1);
    EXPECT_TRUE(sink.messages.empty());
}

} // namespace
