/*
 * Checks how a Script node binds its fields, loads its url, runs initialize and shutdown, receives
 * routed events, and survives editing, copying and release. Some tests swap in an interpreter that
 * only logs its calls to a shared list; others use the default interpreter and look at field
 * values and messages. The clock is held at a set time, and sensors must be drained after a change
 * before its effects are checked. Test mode gates execution: switching it on runs initialize, and
 * switching it off runs shutdown.
 */
#include "core/MwRoute.h"
#include "core/MwScript.h"
#include "core/MwVrmlText.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/lists/SoNodeList.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;
// Counts interpreters of all nodes, including those whose calls the recorder leaves out, so tests
// compare it with an earlier reading instead of a fixed number.
int g_created = 0;

std::string timeText()
{
    // Cuts instead of rounding: 42.5 becomes "42.500000" and then "42.5", while 50.25 gives
    // "50.2". The four characters suit times with two digits before the point.
    return std::to_string(MwRuntime::realTimeField->getValue().getValue()).substr(0, 4);
}

// Records what the Script node asks of its interpreter.
class RecordingInterpreter : public MwScriptInterpreter {
public:
    explicit RecordingInterpreter(const char *nodeName) : node(nodeName) {}
    int loadUrl(const char *url) override
    {
        const std::string u = url;
        record("load " + u);
        // An entry without a colon also returns 1 but leaves tried unset, so the result alone does
        // not tell whether code was tried.
        if (u.find(':') == std::string::npos)
            return 1;
        tried = true;
        return 1;
    }
    bool loadTried() const override { return tried; }
    bool bindField(SoField *, const char *name) override
    {
        record(std::string("bind ") + name);
        return true;
    }
    // The suffix makes a wrong order visible: a test expecting exactly "initialize 42.5" fails if
    // no entry with a colon was loaded first.
    void callInitialize() override { record("initialize " + timeText() + (tried ? "" : " without code")); }
    void callShutdown() override { record("shutdown " + timeText()); }
    bool callEventFunction(SoField *field, const char *name) override
    {
        // The value is recorded in the field's own text form, so 2.0f appears as "2" and 3.5f as
        // "3.5".
        SbString v;
        field->get(v);
        record(std::string(name) + "(" + v.getString() + ", " + timeText() + ")");
        return true;
    }
    // Calls of the Scripts named S or Mover are recorded.
    void record(const std::string &call)
    {
        // Without this filter the helper Scripts, such as Source or Dst, would add their own binds
        // and initialize calls and shift the positions the tests compare.
        if (node == "S" || node == "Mover")
            g_calls.push_back(call);
    }
    bool tried = false;
    std::string node;
};

MwScriptInterpreter *makeRecording(const char *nodeName)
{
    g_created++;
    return new RecordingInterpreter(nodeName);
}

bool called(const std::string &call) { return std::find(g_calls.begin(), g_calls.end(), call) != g_calls.end(); }

void setTestMode(SbBool on)
{
    static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"))->setValue(on);
    // One pass may not be enough, because a sensor callback can change a field that schedules
    // another sensor; the repeated passes let such chains run out.
    for (int i = 0; i < 4; i++)
        qbtest::drainSensors();
}

void settle()
{
    for (int i = 0; i < 4; i++)
        qbtest::drainSensors();
}

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the real time sensor off, the time set next stays put until a test changes it,
        // which the recorded time texts depend on.
        SoDB::enableRealTimeSensor(FALSE);
        MwRuntime::realTimeField->setValue(SbTime(42.5));
        // Switched off before the lists are cleared, so that anything recorded by the switch
        // itself does not leak into the test.
        setTestMode(FALSE);
        g_calls.clear();
        g_created = 0;
        qbtest::clearMessages();
    }
    void TearDown() override
    {
        // Leaving test mode runs shutdown, so it has to happen while the nodes still exist, before
        // root is released.
        setTestMode(FALSE);
        if (root)
            root->unref();
        SoDB::enableRealTimeSensor(TRUE);
    }
    bool read(const std::string &text)
    {
        // The fixture holds one root and TearDown gives up one reference to it, so a test should
        // read at most one world this way.
        root = qbtest::parse(text);
        return root != nullptr;
    }
    SoNode *byName(const char *name) { return SoNode::getByName(name); }
    SoSeparator *root = nullptr;
};

class ScriptWithRecorder : public ScriptTest {
protected:
    void SetUp() override
    {
        saved = MwScript::interpreterFactory;
        // The factory is set before the base SetUp and before any world is read, so every
        // interpreter made for the test's nodes is a recorder.
        MwScript::interpreterFactory = &makeRecording;
        ScriptTest::SetUp();
    }
    void TearDown() override
    {
        ScriptTest::TearDown();
        // Restored last, after the world is gone. The factory is shared by the whole process, and
        // later tests would otherwise get recorders too.
        MwScript::interpreterFactory = saved;
    }
    MwScriptInterpreter *(*saved)(const char *) = nullptr;
};

const char *const kMover = "DEF Mover Script {\n"
                           "  url \"vrmlscript: function set_x(v, t) { y = v; }\"\n"
                           "  eventIn SFFloat set_x\n"
                           "  eventOut SFFloat y\n"
                           "}\n"
                           "DEF Source Script { eventOut SFFloat out }\n"
                           "ROUTE Source.out TO Mover.set_x\n";

}  // namespace

TEST_F(ScriptWithRecorder, LoadsBeforeInitializeAndCallsFunctionsInTestMode)
{
    ASSERT_TRUE(read(kMover));
    MwScript *mover = static_cast<MwScript *>(byName("Mover"));
    ASSERT_NE(mover->getInterpreter(), nullptr);
    // The built-in fields are bound first, then the declared ones in the order of their
    // declaration.
    EXPECT_EQ((std::vector<std::string>{"bind url", "bind directOutput", "bind mustEvaluate", "bind set_x", "bind y"}),
              std::vector<std::string>(g_calls.begin(), g_calls.begin() + 5));
    g_calls.clear();

    // Outside test mode nothing runs.
    SoSFFloat *out = static_cast<SoSFFloat *>(byName("Source")->getField("out"));
    out->setValue(1.0f);
    settle();
    EXPECT_TRUE(g_calls.empty());

    // The first switch loads the code, then runs initialize.
    setTestMode(TRUE);
    ASSERT_GE(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], "load vrmlscript: function set_x(v, t) { y = v; }");
    EXPECT_EQ(g_calls[1], "initialize 42.5");
    g_calls.clear();

    // A ROUTE into set_x calls it with the value and the time.
    MwRuntime::realTimeField->setValue(SbTime(50.25));
    out->setValue(3.5f);
    settle();
    EXPECT_TRUE(called("set_x(3.5, 50.2)")) << (g_calls.empty() ? "" : g_calls[0]);

    // Rendering loads nothing more once an entry was tried.
    g_calls.clear();
    mover->loadCode();
    EXPECT_TRUE(g_calls.empty());

    setTestMode(FALSE);
    EXPECT_TRUE(called("shutdown 50.2"));
    g_calls.clear();
    setTestMode(TRUE);
    // Comparing the whole list shows that the second switch loads nothing again; the missing
    // "without code" shows that the interpreter still counts its code as tried.
    EXPECT_EQ(g_calls, std::vector<std::string>{"initialize 50.2"});
}

TEST_F(ScriptWithRecorder, EditorSequenceKeepsRoutesOfKeptDeclarations)
{
    ASSERT_TRUE(read("DEF S Script { eventIn SFFloat a eventIn SFFloat b eventOut SFFloat c }\n"
         "DEF Src Script { eventOut SFFloat o }\n"
         "DEF Dst Script { eventIn SFFloat i }\n"
         "ROUTE Src.o TO S.a\nROUTE Src.o TO S.a\nROUTE Src.o TO S.b\nROUTE S.c TO Dst.i\n"));
    MwScript *s = static_cast<MwScript *>(byName("S"));
    // ROUTEs are children of the root like nodes: the three Scripts are 0 to 2 and the four ROUTEs
    // 3 to 6. The repeated ROUTE has a node of its own.
    MwRoute *toA1 = static_cast<MwRoute *>(root->getChild(3));
    MwRoute *toA2 = static_cast<MwRoute *>(root->getChild(4));
    MwRoute *toB = static_cast<MwRoute *>(root->getChild(5));
    MwRoute *fromC = static_cast<MwRoute *>(root->getChild(6));
    // Shows that the ROUTE to b was connected at first, so that the null expected after the edit
    // means it was let go.
    ASSERT_NE(toB->getToField(), nullptr);
    const int created = g_created;

    // The order matters: routes are saved while the old fields exist, clearing then removes the
    // fields and the interpreter, and reconnecting needs the new declarations in place. Ends find
    // their new field by name, so a and c are joined again and b, which is not declared again, is
    // not.
    s->saveRoutes();
    s->clearDeclarations();
    EXPECT_EQ(s->getInterpreter(), nullptr);
    // The first argument is the kind of declaration: 0 is written as eventIn and 1 as eventOut, as
    // the saved text below shows.
    s->addDeclaration(0, "SFFloat", "a", "");
    s->addDeclaration(1, "SFFloat", "c", "");
    s->url.setValue("vrmlscript: function a(v, t) { c = v; }");
    s->directOutput.setValue(TRUE);
    s->reconnectRoutes();
    s->clearSavedRoutes();

    EXPECT_EQ(toA1->getToField(), s->getField("a"));
    EXPECT_EQ(toA2->getToField(), s->getField("a"));
    EXPECT_EQ(toB->getToField(), nullptr);
    EXPECT_EQ(fromC->getFromField(), s->getField("c"));
    EXPECT_EQ(s->findLinkByName("a")->incoming().getNum(), 2);
    EXPECT_EQ(s->getField("b"), nullptr);
    // The whole edit costs one new interpreter, although two declarations and two fields were
    // changed.
    EXPECT_EQ(g_created, created + 1);
    EXPECT_TRUE(called("bind a"));

    // Declarations are written with their keyword.
    const std::string text = qbtest::write(s);
    EXPECT_NE(text.find("eventIn  SFFloat a\n"), std::string::npos) << text;
    EXPECT_NE(text.find("eventOut  SFFloat c\n"), std::string::npos) << text;
    EXPECT_NE(text.find("directOutput TRUE"), std::string::npos) << text;

    // Each bound field has one sensor: one change, one call.
    setTestMode(TRUE);
    // Drops the load and initialize calls of the switch, leaving just what the change of a causes.
    g_calls.clear();
    static_cast<SoSFFloat *>(s->getField("a"))->setValue(2.0f);
    settle();
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "a(2, 42.5)"), 1);
}

TEST_F(ScriptWithRecorder, CopyKeepsUrlAndDeclarationsAndMakesItsOwnInterpreter)
{
    ASSERT_TRUE(read("DEF S Script { url [ \"vrmlscript: function f() { }\" \"x\" ] field SFInt32 k 4"
         " exposedField MFString m [ \"p\" ] eventIn SFBool go eventOut SFRotation r }"));
    MwScript *s = static_cast<MwScript *>(byName("S"));
    const int created = g_created;
    MwScript *c = static_cast<MwScript *>(MwRuntime::copyNode(s));
    ASSERT_NE(c, nullptr);
    c->ref();
    EXPECT_EQ(c->url.getNum(), 2);
    EXPECT_TRUE(c->url == s->url);
    ASSERT_EQ(c->entries.size(), s->entries.size());
    for (size_t i = 0; i < s->entries.size(); i++) {
        EXPECT_EQ(c->entries[i]->name, s->entries[i]->name);
        EXPECT_EQ(c->entries[i]->kind, s->entries[i]->kind);
        EXPECT_EQ(c->entries[i]->field->getTypeId(), s->entries[i]->field->getTypeId());
    }
    EXPECT_EQ(static_cast<SoSFInt32 *>(c->getField("k"))->getValue(), 4);
    EXPECT_EQ(static_cast<SoMFString *>(c->getField("m"))->getNum(), 1);
    // A copy has no interpreter until it is needed. Here handling an event makes one, even though
    // test mode is off.
    EXPECT_EQ(c->getInterpreter(), nullptr);
    EXPECT_EQ(g_created, created);
    c->handleEvent(c->getField("go"));
    ASSERT_NE(c->getInterpreter(), nullptr);
    EXPECT_NE(c->getInterpreter(), s->getInterpreter());
    EXPECT_EQ(g_created, created + 1);
    EXPECT_EQ(qbtest::write(c), qbtest::write(s));
    c->unref();
}

TEST_F(ScriptTest, FieldReferringToAnEnclosingNodeIsCopiedCollectedAndReleased)
{
    ASSERT_TRUE(read("DEF T Transform { children [ DEF S Script { field SFNode n NULL field SFInt32 k 1 } ] }"));
    SoNode *t = byName("T");
    MwScript *s = static_cast<MwScript *>(byName("S"));
    // Closes a cycle: T holds S, and the field n of S holds T. A walk that did not remember
    // visited nodes would go round without end.
    static_cast<SoSFNode *>(s->getField("n"))->setValue(t);

    SoNode *copy = MwRuntime::copyNode(t);
    ASSERT_NE(copy, nullptr);
    copy->ref();

    SbPList nodes;
    MwRuntime::getDataLink(t)->collectNodes(nodes);
    // T and S are counted once each, although T is reached a second time through n.
    EXPECT_EQ(nodes.getLength(), 2);

    // References in a cycle keep the count above zero, so both trees are prepared for release
    // before their last unref.
    for (SoNode *n : {t, copy}) {
        SoNodeList done;
        MwRuntime::getDataLink(n)->prepareRelease(done);
        EXPECT_GE(done.getLength(), 2);
    }
    copy->unref();
}

// --- with the VRMLScript interpreter ------------------------------------------------

TEST_F(ScriptTest, RunsVrmlScriptAlongRoutes)
{
    ASSERT_TRUE(read(std::string(kMover) + "DEF Sink Script { eventIn SFFloat got }\nROUTE Mover.y TO Sink.got\n"));
    setTestMode(TRUE);
    static_cast<SoSFFloat *>(byName("Source")->getField("out"))->setValue(7.5f);
    // The value crosses two ROUTEs with a function call between them: out to set_x, then y to got.
    settle();
    EXPECT_FLOAT_EQ(static_cast<SoSFFloat *>(byName("Mover")->getField("y"))->getValue(), 7.5f);
    EXPECT_FLOAT_EQ(static_cast<SoSFFloat *>(byName("Sink")->getField("got"))->getValue(), 7.5f);
    EXPECT_TRUE(qbtest::messages().empty());
}

TEST_F(ScriptTest, TriesTheFileFirstThenInlineCode)
{
    const std::string folder = qbtest::makeTempFolder();
    const std::string good = folder + "/times10.js";
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // Script loads it.
    std::ofstream(good) << "function set_x(v, t) { y = v * 10; }\n";
    const std::string inlineCode = "\"vrmlscript: function set_x(v, t) { y = v + 1; }\"";
    struct Case {
        std::string file;
        float expected;
    };
    // With an input of 2 the file gives 2 * 10 = 20; when the file is missing, the inline entry
    // gives 2 + 1 = 3. The result tells which entry ran.
    const Case cases[] = {{good, 20.0f}, {folder + "/missing.js", 3.0f}};
    for (const Case &c : cases) {
        SoNode *n = qbtest::parseOne("Script { url [ \"http:/" + c.file + "\" " + inlineCode +
                                     " ] eventIn SFFloat set_x eventOut SFFloat y }");
        ASSERT_NE(n, nullptr);
        MwScript *s = static_cast<MwScript *>(n);
        setTestMode(TRUE);
        s->loadCode();
        static_cast<SoSFFloat *>(s->getField("set_x"))->setValue(2.0f);
        settle();
        EXPECT_FLOAT_EQ(static_cast<SoSFFloat *>(s->getField("y"))->getValue(), c.expected) << c.file;
        // Test mode goes off before the node is released, and the next case again starts from a
        // fresh switch.
        setTestMode(FALSE);
        n->unref();
    }
}

TEST_F(ScriptTest, NewScriptLoadsNothingAndErrorsNameTheNode)
{
    SoNode *fresh = new MwScript;
    fresh->ref();
    setTestMode(TRUE);
    MwScript *s = static_cast<MwScript *>(fresh);
    s->loadCode();
    ASSERT_NE(s->getInterpreter(), nullptr);
    // An interpreter is made even for an empty url, but with no entry to load, nothing counts as
    // tried.
    EXPECT_FALSE(s->getInterpreter()->loadTried());
    fresh->unref();

    ASSERT_TRUE(read("DEF Broken Script { url \"vrmlscript: function f(v, t) {\n x = = 1;\n }\" eventIn SFFloat f }"));
    static_cast<MwScript *>(byName("Broken"))->loadCode();
    const auto messages = qbtest::messages();
    // The doubled equals sign must give a single message, even though loadCode is called
    // explicitly with test mode already on.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("Script node Broken"), std::string::npos) << messages[0].text;
}
