/*
 * Runs scripts that read and assign scene fields and then inspects the fields from C++, covering
 * conversion, indexing, growth, copying and ownership. The fixture's host owns one field per
 * script name, and run() binds them to a new interpreter for a single function. Field values
 * therefore carry over from one run() to the next within a test, while script locals don't. Tests
 * that need a script to stay loaded while a field changes, or that raise events, create their own
 * interpreter. Assignments that make no sense are expected to leave the field alone rather than
 * stop the script.
 */
#include "ScriptTestSupport.h"

#include "script/VsField.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/fields/SoMFTime.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFImage.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/sensors/SoFieldSensor.h>
#include <Inventor/SoDB.h>
#include <Inventor/sensors/SoSensorManager.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Google Test builds a new fixture object for each test, so changes to these fields never reach
// another test.
class VsFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        n = host.add<SoSFInt32>("n");
        b = host.add<SoSFBool>("b");
        tm = host.add<SoSFTime>("tm", VsScriptHost::EventOut);
        s = host.add<SoSFString>("s");
        node = host.add<SoSFNode>("node");
        v3 = host.add<SoSFVec3f>("v3");
        rot = host.add<SoSFRotation>("rot");
        col = host.add<SoSFColor>("col");
        mf = host.add<SoMFFloat>("mf");
        mf2 = host.add<SoMFFloat>("mf2");
        mi = host.add<SoMFInt32>("mi");
        mv = host.add<SoMFVec3f>("mv");
        ms = host.add<SoMFString>("ms");
        mn = host.add<SoMFNode>("mn");
        // These two have no member, since the tests look them up just by name: img has a type that
        // scripts can't use and hidden has a kind that is not bound.
        host.add<SoSFImage>("img");
        host.add<SoSFInt32>("hidden", VsScriptHost::Internal);
    }

    // Runs one statement list in a function of its own.
    VsValue run(const std::string &body)
    {
        // The host is bound before loading because the script is compiled against the bound
        // fields. Binding anew on each call also picks up fields that a test added to the host
        // after SetUp.
        VsInterpreter vs("Mover");
        vs.bindHost(host);
        if (!loadScript(vs, "function f() { " + body + " }")) {
            // ADD_FAILURE records the failure and carries on; the ASSERT macros return without a
            // value and can't be used in a function that returns one.
            ADD_FAILURE() << body << ": " << vs.lastError();
            return VsValue();
        }
        return callScriptFunction(vs, "f");
    }

    RecordingSink sink;
    FakeScriptHost host;
    // Borrowed pointers: the host deletes the fields in its destructor, so they must not be
    // deleted or used after it.
    SoSFInt32 *n;
    SoSFBool *b;
    SoSFTime *tm;
    SoSFString *s;
    SoSFNode *node;
    SoSFVec3f *v3;
    SoSFRotation *rot;
    SoSFColor *col;
    SoMFFloat *mf, *mf2;
    SoMFInt32 *mi;
    SoMFVec3f *mv;
    SoMFString *ms;
    SoMFNode *mn;
};

TEST_F(VsFields, TypeCodes)
{
    EXPECT_EQ(VsField::typeCodeOf(n), VsField::TypeSFInt32);
    EXPECT_EQ(VsField::typeCodeOf(tm), VsField::TypeSFTime);
    EXPECT_EQ(VsField::typeCodeOf(mv), VsField::TypeMFVec3f);
    SoSFImage image;
    SoMFTime times;
    // Code 0 marks a field type that scripts can't use, and bindField refuses such a field below.
    // A time list is among them although a single time is supported.
    EXPECT_EQ(VsField::typeCodeOf(&image), 0);
    EXPECT_EQ(VsField::typeCodeOf(&times), 0);
    EXPECT_EQ(VsField::create(2, VsField::Bound), nullptr);
    EXPECT_EQ(VsField::create(20, VsField::Bound), nullptr);
    VsInterpreter vs("Mover");
    EXPECT_FALSE(vs.bindField(&image, "image"));
    EXPECT_TRUE(vs.bindField(n, "n"));
}

TEST_F(VsFields, NumberConversions)
{
    // Numbers are cut toward zero, not rounded: 3.9 gives 3 and -3.9 gives -3. A numeric string is
    // converted first, so "12.7" gives 12.
    run("n = 3.9;");
    EXPECT_EQ(n->getValue(), 3);
    run("n = \"12.7\";");
    EXPECT_EQ(n->getValue(), 12);
    run("n = -3.9;");
    EXPECT_EQ(n->getValue(), -3);
    run("n = 0 / 0;");   // defined, no trap
    EXPECT_EQ(n->getValue(), 0);
    // Starts from TRUE so that the FALSE below can come only from the script's assignment.
    b->setValue(TRUE);
    run("b = -0;");
    EXPECT_FALSE(b->getValue());
    run("b = 0.5;");
    EXPECT_TRUE(b->getValue());
    run("b = \"\";");
    EXPECT_FALSE(b->getValue());
    // An assignment is an expression and yields its value, which is what lets it be returned.
    EXPECT_EQ(run("return n = 7;").number(), 7);
}

TEST_F(VsFields, TimeIsSecondsAndMicroseconds)
{
    run("tm = 1.5;");
    time_t sec = 0;
    long usec = 0;
    // 1.5 splits into 1 second and 500000 microseconds, and reading the field in a script joins
    // them again.
    tm->getValue().getValue(sec, usec);
    EXPECT_EQ(sec, 1);
    EXPECT_EQ(usec, 500000);
    EXPECT_EQ(run("return tm;").number(), 1.5);
}

TEST_F(VsFields, StringsAndNodes)
{
    run("s = 'hello';");
    EXPECT_STREQ(s->getValue().getString(), "hello");
    run("s = 5; s = node;");   // only strings are stored
    EXPECT_STREQ(s->getValue().getString(), "hello");
    EXPECT_EQ(run("return s == 'hello';").number(), 1);

    SoCube *cube = new SoCube;
    node->setValue(cube);
    // The node goes through a local and back unchanged, and the number 3 is ignored. An undefined
    // value is different: assigning it to a node field clears the field, as the next test relies
    // on.
    run("x = node; node = x; node = 3;");
    EXPECT_EQ(node->getValue(), cube);
}

TEST_F(VsFields, KeptStringsAndNodesOutliveFieldChanges)
{
    s->setValue("first text that is long enough to live on the heap");
    node->setValue(new SoCube);
    ms->setValue("element text that is long enough to live on the heap");
    // The locals take their values before the fields are overwritten, so a local that merely
    // pointed into a field would no longer match. A node value counts as false, so !k gives 1 even
    // though k holds the cube.
    VsValue v = run("a = s; s = 'other'; c = ms[0]; ms[0] = 'x'; k = node; node = u;"
                    "return a == 'first text that is long enough to live on the heap' && "
                    "c == 'element text that is long enough to live on the heap' && !k;");
    EXPECT_EQ(v.number(), 1);
    EXPECT_EQ(node->getValue(), nullptr);
    // The node kept in a local was still alive while the function ran: a
    // value that holds a node holds a reference.
    SoCube *cube = new SoCube;
    cube->ref();
    node->setValue(cube);
    VsValue kept = run("k = node; node = u; return k;");
    EXPECT_EQ(kept.nodePtr(), cube);
    // One reference is the test's own and the other belongs to the returned value; the field gave
    // up its reference when u cleared it. After unref() the cube lives until kept is destroyed.
    EXPECT_EQ(cube->getRefCount(), 2);
    cube->unref();
}

TEST_F(VsFields, SingleValueArrays)
{
    v3->setValue(1, 2, 3);
    EXPECT_EQ(run("return v3[1];").number(), 2);
    // A vector has a fixed three components, so writing outside 0 to 2 is dropped instead of
    // growing it as a list would.
    run("v3[5] = 1; v3[-1] = 1;");
    EXPECT_EQ(v3->getValue(), SbVec3f(1, 2, 3));
    run("v3[2] = 9;");
    EXPECT_EQ(v3->getValue(), SbVec3f(1, 2, 9));
    col->setValue(0.5f, 0.25f, 0.125f);
    // A color can be assigned to a vector because both are three floats; the values are powers of
    // two and compare exactly.
    run("v3 = col;");
    EXPECT_EQ(v3->getValue(), SbVec3f(0.5f, 0.25f, 0.125f));
    EXPECT_TRUE(run("return v3[3];").isUndefined());

    rot->setValue(SbRotation(SbVec3f(0, 0, 1), float(M_PI / 2)));
    // A rotation is indexed as its quaternion, not as axis and angle. A quarter turn about z has z
    // = w = sin 45° = 0.7071, whereas axis and angle would give 1 and 1.5708.
    const float *q = rot->getValue().getValue();
    EXPECT_NEAR(run("return rot[2];").number(), q[2], 1e-6);
    EXPECT_NEAR(run("return rot[3];").number(), q[3], 1e-6);
}

TEST_F(VsFields, WholeArrayAssignmentReplacesTheFirstValues)
{
    const float five[] = {1, 2, 3, 4, 5};
    mf->setValues(0, 5, five);
    const float two[] = {8, 9};
    mf2->setValues(0, 2, two);
    // Five values become 8, 9, 3, 4, 5: the copy overwrites the first two and doesn't shorten the
    // field. Yet mf[3] is undefined in the same run although the field holds 4 there.
    VsValue after = run("mf = mf2; return mf[3];");
    EXPECT_EQ(mf->getNum(), 5);
    EXPECT_EQ((*mf)[0], 8.0f);
    EXPECT_EQ((*mf)[1], 9.0f);
    EXPECT_EQ((*mf)[2], 3.0f);
    // The script sees count 2 afterwards.
    EXPECT_TRUE(after.isUndefined());
    // Growing.
    mf2->setValues(0, 5, five);
    // Shrinks the target to one value, so that copying five has to enlarge it.
    mf->setNum(1);
    run("mf = mf2;");
    EXPECT_EQ(mf->getNum(), 5);
}

// Whole-array assignment between fields of the other list types, and one
// element of a float list.
TEST_F(VsFields, WholeArraysOfIntegersStringsAndNodesAndOneFloatElement)
{
    // Added to the host after SetUp; run() binds the host again and so finds these names.
    auto *mi2 = host.add<SoMFInt32>("mi2");
    auto *ms2 = host.add<SoMFString>("ms2");
    auto *mn2 = host.add<SoMFNode>("mn2");
    const int32_t three[] = {1, 2, 3}, two[] = {7, 8};
    mi->setValues(0, 3, three);
    mi2->setValues(0, 2, two);
    ms->setValue("a");
    const char *words[] = {"x", "y", "z"};
    ms2->setValues(0, 3, words);
    SoCube *c1 = new SoCube, *c2 = new SoCube;
    mn2->set1Value(0, c1);
    mn2->set1Value(1, c2);
    const float f3[] = {1, 2, 3};
    mf->setValues(0, 3, f3);

    // mi[1] is 8 after the copy and mf[1] is 7.5, hence 15.5.
    EXPECT_EQ(run("mi = mi2; ms = ms2; mn = mn2; mf[1] = 7.5; return mi[1] + mf[1];").number(), 15.5);
    ASSERT_EQ(mi->getNum(), 3);   // the first values replaced, the rest kept
    EXPECT_EQ((*mi)[0], 7);
    EXPECT_EQ((*mi)[1], 8);
    EXPECT_EQ((*mi)[2], 3);
    ASSERT_EQ(ms->getNum(), 3);
    // The string list had one value and the node list none, so both copies also grow their target.
    EXPECT_STREQ((*ms)[2].getString(), "z");
    ASSERT_EQ(mn->getNum(), 2);
    EXPECT_EQ((*mn)[0], c1);
    EXPECT_EQ((*mn)[1], c2);
    ASSERT_EQ(mf->getNum(), 3);
    EXPECT_EQ((*mf)[0], 1.0f);
    EXPECT_EQ((*mf)[1], 7.5f);
    EXPECT_EQ((*mf)[2], 3.0f);
}

TEST_F(VsFields, FloatsToVectorsCopyWholeVectorsOnly)
{
    const float five[] = {1, 2, 3, 4, 5};
    mf->setValues(0, 5, five);
    mv->setNum(0);
    run("mv = mf;");
    // Five floats make 5 / 3 = 1 whole vector; the remaining 4 and 5 are dropped instead of being
    // padded to a second one.
    ASSERT_EQ(mv->getNum(), 1);
    EXPECT_EQ((*mv)[0], SbVec3f(1, 2, 3));
}

// An empty vector list has no value storage at all: copying it must not
// reach into it.
TEST_F(VsFields, EmptyVectorListsCopyAsEmpty)
{
    mv->setNum(0);
    run("mv = mv; mf = mv;");
    EXPECT_EQ(mv->getNum(), 0);
    const float one[] = {4};
    mf->setValues(0, 1, one);
    run("mf = mv;");
    // Copying zero values replaces nothing, so the existing 4 stays.
    EXPECT_EQ(mf->getNum(), 1);
    EXPECT_EQ((*mf)[0], 4.0f);
}

TEST_F(VsFields, ElementAssignmentGrowsTheField)
{
    const int32_t three[] = {1, 2, 3};
    mi->setValues(0, 3, three);
    // Writing index 7 takes the list from 3 values to 8, and 1.9 is cut to 1.
    EXPECT_EQ(run("mi[7] = 1.9; return mi[7];").number(), 1);
    ASSERT_EQ(mi->getNum(), 8);
    EXPECT_EQ((*mi)[5], 0);   // the gap is filled
    // A negative index, a huge one and a value that is no number are each ignored. The huge index
    // must not grow the field to a hundred million values.
    run("mi[-1] = 5; mi[100000000] = 5; mi[1] = 'x';");
    EXPECT_EQ(mi->getNum(), 8);
    EXPECT_EQ((*mi)[1], 2);

    mv->setNum(0);
    v3->setValue(4, 5, 6);
    // Assigning a vector counts whole vectors, but reading counts floats: index 4 is 1 * 3 + 1,
    // the y of the second vector, 5.
    EXPECT_EQ(run("mv[1] = v3; return mv[4];").number(), 5);   // flat float index
    ASSERT_EQ(mv->getNum(), 2);
    EXPECT_EQ((*mv)[1], SbVec3f(4, 5, 6));

    ms->setNum(0);
    run("ms[1] = 'b'; ms[0] = 3;");
    ASSERT_EQ(ms->getNum(), 2);
    EXPECT_STREQ((*ms)[1].getString(), "b");

    SoCube *cube = new SoCube;
    node->setValue(cube);
    run("mn[0] = node;");
    ASSERT_EQ(mn->getNum(), 1);
    EXPECT_EQ((*mn)[0], cube);
}

TEST_F(VsFields, ReadsOutsideTheValuesAreUndefined)
{
    const int32_t three[] = {1, 2, 3};
    mi->setValues(0, 3, three);
    // A read past the end gives undefined, not 0, and doesn't grow the list as a write does.
    EXPECT_TRUE(run("return mi[3];").isUndefined());
    EXPECT_TRUE(run("return mi[-1];").isUndefined());
    EXPECT_EQ(run("return mi[2];").number(), 3);
}

TEST_F(VsFields, ArrayValuesFollowTheFieldsStorage)
{
    const float five[] = {1, 2, 3, 4, 5};
    mf->setValues(0, 5, five);
    VsInterpreter vs("Mover");
    vs.bindHost(host);
    // Loaded once and called after the field has changed, so the function can't rely on the
    // storage or count seen at load time.
    ASSERT_TRUE(loadScript(vs, "function f() { return mf[4]; }"));
    mf->setNum(2);   // shrunk from outside: the old storage may be gone
    EXPECT_TRUE(callScriptFunction(vs, "f").isUndefined());
    mf->setValues(0, 6, five);
    EXPECT_EQ(callScriptFunction(vs, "f").number(), 5);
}

TEST_F(VsFields, InternalEntriesAreNotBound)
{
    VsInterpreter vs("Mover");
    vs.bindHost(host);
    EXPECT_EQ(vs.parseContext()->findSymbol("hidden"), nullptr);
    EXPECT_EQ(vs.parseContext()->findSymbol("img"), nullptr);
    // Shows that ordinary entries are found, so the two nulls above come from the entries
    // themselves.
    EXPECT_NE(vs.parseContext()->findSymbol("mn"), nullptr);
}

TEST_F(VsFields, TwoAssignmentsDeliverOneEvent)
{
    int events = 0;
    SoFieldSensor route([](void *data, SoSensor *) { ++*static_cast<int *>(data); }, &events);
    route.attach(tm);
    VsInterpreter vs("Mover");
    vs.bindHost(host);
    ASSERT_TRUE(loadScript(vs, "function initialize(t) { tm = 3; tm = 3; }"));
    vs.callInitialize();
    // A field sensor is queued when its field changes and stays queued once until it is processed,
    // so two assignments in one run trigger it a single time. Nothing is counted before the queue
    // is processed here.
    SoDB::getSensorManager()->processDelayQueue(TRUE);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(tm->getValue().getValue(), 3.0);
    route.detach();
}

TEST_F(VsFields, HostEventsCallTheFunctionNamedLikeTheField)
{
    VsInterpreter vs("Mover");
    vs.bindHost(host);
    ASSERT_TRUE(loadScript(vs, "function n(value, t) { b = value > 2; }"));
    n->setValue(5);
    // The host entry that holds this field supplies the function name n, and the function gets the
    // value 5, so b becomes true. A field that belongs to no entry gives false.
    EXPECT_TRUE(vs.handleHostEvent(host, n));
    EXPECT_TRUE(b->getValue());
    SoSFInt32 stranger;
    EXPECT_FALSE(vs.handleHostEvent(host, &stranger));
}

} // namespace
