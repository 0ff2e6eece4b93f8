// A Script that comes into a world while test mode is already on (an Inline
// read then, a pasted node) loads its code when it is first drawn.
#include "core/MwScript.h"
#include "tests/support/QbTest.h"
#include "tests/support/gl/QbGl.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

namespace {

void setTestMode(SbBool on)
{
    static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"))->setValue(on);
    qbtest::drainSensors();
}

TEST(ScriptDraw, AScriptReadInTestModeLoadsItsCodeAtItsFirstDraw)
{
    if (!qbgl::available())
        GTEST_SKIP() << "no GL context";
    setTestMode(TRUE);
    SoSeparator *world = qbtest::parse("#VRML V2.0 utf8\n"
                                       "DEF Late Script { url \"vrmlscript: function f() { }\" }\n");
    ASSERT_NE(world, nullptr);
    auto *script = static_cast<MwScript *>(SoNode::getByName("Late"));
    ASSERT_TRUE(script && script->getInterpreter());
    EXPECT_FALSE(script->getInterpreter()->loadTried());
    SoSeparator *root = qbgl::withCameraAndLight(world);
    qbgl::render(root, 32, 32);
    EXPECT_TRUE(script->getInterpreter()->loadTried());
    root->unref();
    world->unref();
    setTestMode(FALSE);
}

}  // namespace
