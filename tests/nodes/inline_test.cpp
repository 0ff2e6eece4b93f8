// Inline: reading the world its url names (relative to the world holding
// it), showing it only in test mode, re-reading on copy, writing, and the
// safety of nested reads (cycles, the enclosing read's counters and message).
#include "core/MwCurrentFolder.h"
#include "core/MwRuntime.h"
#include "nodes/MwInline.h"
#include "tests/support/InTempFolder.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/sensors/SoSensorManager.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// Looked up again on each call. The field has to exist before this fixture runs, because the
// result is dereferenced with no null check.
SoSFBool *testMode() { return static_cast<SoSFBool *>(SoDB::getGlobalField(SbName("MwTestMode"))); }

// Draining the sensors lets whatever watches the field react before the next assertion. Without
// it, a test could still see the state from before the switch.
void setTestMode(bool on)
{
    testMode()->setValue(on);
    qbtest::drainSensors();
}

// The result is borrowed: it stays valid only while the caller's reference keeps root alive. If
// root is itself an Inline it counts as the first one, so worlds with and without a group around
// the Inline both work.
MwInline *firstInline(SoNode *root)
{
    SoSearchAction sa;
    sa.setType(MwInline::getClassTypeId());
    sa.setInterest(SoSearchAction::FIRST);
    sa.apply(root);
    return sa.getPath() ? static_cast<MwInline *>(sa.getPath()->getTail()) : nullptr;
}

// A null root counts as holding nothing, so an Inline that read no world fails its expectation
// here instead of crashing the search.
bool holds(SoNode *root, const char *vrmlName)
{
    if (!root)
        return false;
    SoSearchAction sa;
    sa.setType(MwRuntime::typeFromVrmlName(vrmlName));
    sa.apply(root);
    return sa.getPath() != nullptr;
}

// Keeps the worlds one level below the temporary folder, so a url that resolves against the wrong
// folder finds no file. Test mode is global and outlives a test, so it is switched off on both
// sides.
class InlineTest : public qbtest::InTempFolder {
protected:
    void SetUp() override
    {
        // The base class goes first: mkdir and put below both build their paths from folder.
        InTempFolder::SetUp();
        ::mkdir((folder + "/sub").c_str(), 0755);
        put("sub/box.wrl", "Shape { geometry Box { } }");
        put("sub/sphere.wrl", "Shape { geometry Sphere { } }");
        setTestMode(false);
    }
    void TearDown() override
    {
        // Runs even when an ASSERT ended the test early, so test mode cannot leak into the next
        // one.
        setTestMode(false);
        InTempFolder::TearDown();
    }
    void put(const std::string &name, const std::string &body)
    {
        // The stream is a temporary, closed at the end of this statement. The contents are
        // therefore on disk before the next read, and a second put to the same name replaces the
        // file.
        std::ofstream(folder + "/" + name) << "#VRML V2.0 utf8\n" << body << "\n";
    }
    // Reads a world file; referenced.
    SoNode *read(const std::string &name)
    {
        SoNode *n = MwRuntime::readFile((folder + "/" + name).c_str(), TRUE);
        // A refused world comes back as null. Otherwise the caller owes one unref.
        if (n)
            n->ref();
        return n;
    }

};

TEST_F(InlineTest, ShowsItsWorldOnlyInTestMode)
{
    // "box.wrl" is found next to the world holding the Inline, not in the
    // current folder.
    put("sub/world.wrl", "Inline { url \"box.wrl\" bboxSize 2 2 2 }");
    SoNode *root = read("sub/world.wrl");
    ASSERT_TRUE(root);
    MwInline *in = firstInline(root);
    ASSERT_TRUE(in);
    SoNode *world = in->alternateRep.getValue();
    ASSERT_TRUE(holds(world, "Box"));
    // The world is read while test mode is off, but getChildData gives a different node.
    EXPECT_NE(in->getChildData(), world);
    EXPECT_EQ(SoWWWInline::getBoundingBoxVisibility(), SoWWWInline::ALWAYS);

    setTestMode(true);
    EXPECT_EQ(in->getChildData(), world);
    EXPECT_EQ(SoWWWInline::getBoundingBoxVisibility(), SoWWWInline::NEVER);

    // A new url is read at once but shown only after test mode restarts.
    in->url.setValue("sphere.wrl");
    // The pointer kept from the first read serves to tell old from new: getChildData still gives
    // it although alternateRep has moved on to the sphere. After this it is compared but not
    // dereferenced.
    EXPECT_EQ(in->getChildData(), world);
    EXPECT_TRUE(holds(in->alternateRep.getValue(), "Sphere"));
    setTestMode(false);
    EXPECT_NE(in->getChildData(), world);
    EXPECT_EQ(SoWWWInline::getBoundingBoxVisibility(), SoWWWInline::ALWAYS);
    setTestMode(true);
    EXPECT_TRUE(holds(in->getChildData(), "Sphere"));
    root->unref();
}

TEST_F(InlineTest, OnlyTheFirstUrlIsReadAndAMissingFileShowsNothing)
{
    // The second file does exist, so a fallback to later urls would show up as a non-null
    // alternateRep.
    put("sub/two.wrl", "Inline { url [ \"missing.wrl\" \"box.wrl\" ] }");
    SoNode *root = read("sub/two.wrl");
    ASSERT_TRUE(root);
    MwInline *in = firstInline(root);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->alternateRep.getValue(), nullptr);
    setTestMode(true);
    // With nothing read, test mode shows an empty group rather than null, so a caller can still
    // traverse the result.
    SoNode *shown = in->getChildData();
    ASSERT_TRUE(shown && shown->isOfType(SoGroup::getClassTypeId()));
    EXPECT_EQ(static_cast<SoGroup *>(shown)->getNumChildren(), 0);
    root->unref();
}

TEST_F(InlineTest, CopyReadsTheFileAgain)
{
    put("sub/world.wrl", "Inline { url \"box.wrl\" }");
    SoNode *root = read("sub/world.wrl");
    ASSERT_TRUE(root);
    MwInline *in = firstInline(root);
    ASSERT_TRUE(in);
    // The file changes on disk: the copy sees the new contents.
    put("sub/box.wrl", "Shape { geometry Cone { } }");
    SoNode *copy = MwRuntime::copyNode(in);
    ASSERT_TRUE(copy && copy->getTypeId() == MwInline::getClassTypeId());
    copy->ref();
    EXPECT_TRUE(holds(static_cast<MwInline *>(copy)->alternateRep.getValue(), "Cone"));
    // The original keeps its box, so the copy has a world of its own rather than a shared one.
    EXPECT_TRUE(holds(in->alternateRep.getValue(), "Box"));
    copy->unref();
    root->unref();
}

TEST_F(InlineTest, WritesUrlAndBoundingBoxOnlyWhenSet)
{
    // The second case spells out a center of 0 0 0 and a size of -1 -1 -1 and still expects no
    // bbox text: values equal to the defaults count as unset. The last two cases show that size
    // and center are decided separately.
    struct Case {
        const char *body;
        const char *present;
        const char *absent;
    } cases[] = {
        {"Inline { url \"box.wrl\" }", "url \"box.wrl\"", "bbox"},
        {"Inline { url \"box.wrl\" bboxCenter 0 0 0 bboxSize -1 -1 -1 }", "url", "bbox"},
        {"Inline { url \"box.wrl\" bboxSize 2 2 2 }", "bboxSize 2 2 2", "bboxCenter"},
        {"Inline { bboxCenter 1 0 0 }", "bboxCenter 1 0 0", "bboxSize"},
    };
    for (const Case &c : cases) {
        put("sub/w.wrl", c.body);
        SoNode *root = read("sub/w.wrl");
        ASSERT_TRUE(root) << c.body;
        // The fields' watchers have run, as they do whenever the program
        // is idle, before the world is written.
        SoDB::getSensorManager()->processDelayQueue(FALSE);
        const std::string out = qbtest::write(firstInline(root));
        EXPECT_NE(out.find(c.present), std::string::npos) << out;
        EXPECT_EQ(out.find(c.absent), std::string::npos) << c.body << "\n" << out;
        EXPECT_EQ(out.find("Shape"), std::string::npos) << out;   // the inlined world is never written
        root->unref();
    }
}

TEST_F(InlineTest, CyclesAreReadOnceAndLogged)
{
    // A cycle must not refuse the world that contains it, so both roots are expected to be
    // non-null. Starting at a.wrl, the chain is a, b, a and then b again, and the log is expected
    // to name b.wrl.
    put("self.wrl", "Group { children [ Inline { url \"self.wrl\" } ] }");
    put("a.wrl", "Inline { url \"b.wrl\" }");
    put("b.wrl", "Inline { url \"a.wrl\" }");
    for (const char *name : {"self.wrl", "a.wrl"}) {
        SoNode *root = read(name);
        ASSERT_TRUE(root) << name;
        root->unref();
    }
    const std::string l = log();
    EXPECT_NE(l.find("self.wrl\" is already being read"), std::string::npos) << l;
    EXPECT_NE(l.find("b.wrl\" is already being read"), std::string::npos) << l;
}

TEST_F(InlineTest, EnclosingReadKeepsItsCountersAndItsMessage)
{
    // The world's own error after the Inline still gives its one box.
    put("outer.wrl", "Group { children [ Inline { url \"sub/box.wrl\" } Shape { nosuchfield 1 } ] }");
    // Start from a known state. The Inline is read before the bad field is met, so a nested read
    // that left its own state behind would change the box count or the length checked below.
    MwRuntime::readState = 0;
    SoNode *root = read("outer.wrl");
    EXPECT_FALSE(root);   // an unknown field refuses the world
    EXPECT_EQ(boxes("Error Parsing File"), 1);
    // The length must be that of outer.wrl, not of the smaller sub/box.wrl read in between.
    EXPECT_EQ(MwRuntime::fileLength.load(), static_cast<int>(qbtest::readFile(folder + "/outer.wrl").size()));
    if (root)
        root->unref();
}

TEST_F(InlineTest, ReaderExceptionGoesToTheMessageSink)
{
    // The filter is global, so it is put back right after the one assignment that needs it, before
    // any check can fail. No sensors are drained in between: setting url must itself trigger the
    // read.
    auto saved = MwRuntime::importFilter;
    MwRuntime::importFilter = [](const char *) -> SoNode * { throw std::runtime_error("broken"); };
    MwInline *in = new MwInline;
    in->ref();
    in->url.setValue("anything.obj");
    MwRuntime::importFilter = saved;
    EXPECT_EQ(boxes("Critical Error Reading Inline File"), 1);
    EXPECT_EQ(in->alternateRep.getValue(), nullptr);
    in->unref();
}

}  // namespace
