// Fog with its environment node, and NavigationInfo: type mapping, the
// connections to the environment, binding and the avatarSize write rule.
#include "core/MwEditorHooks.h"
#include "nodes/MwFog.h"
#include "nodes/MwNavigationInfo.h"
#include "tests/support/QbTest.h"

#include <Inventor/nodes/SoEnvironment.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Nodes handed to the hook, in call order. The list outlives a test, so a test that installs
// recordViews clears it first.
std::vector<SoNode *> g_told;
void recordViews(SoNode *node) { g_told.push_back(node); }

TEST(EnvFog, FogTypeWordsMapOntoTheEnvironment)
{
    MwFog *fog = new MwFog;
    fog->ref();
    SoEnvironment *env = fog->getEnvironment();
    EXPECT_EQ(env->fogType.getValue(), SoEnvironment::HAZE);
    struct Step {
        const char *word;
        int type;
    };
    // The steps run on one Fog, so a result can depend on the word before it. The lower-case words
    // follow their upper-case forms and must leave the type where it was; LINEAR and EXPONENTIAL
    // alternate so that the mapping has to move both ways.
    const Step steps[] = {{"EXPONENTIAL", 2}, {"exponential", 2}, {"LINEAR", 1}, {"linear", 1},
                          {"EXPONENTIAL", 2}, {"", 2},            {"LINEAR", 1}};
    for (const Step &s : steps) {
        fog->fogType.setValue(s.word);
        // The word is translated by a sensor, not by a field connection, so the queue must run
        // before the environment is read.
        qbtest::drainSensors();
        EXPECT_EQ(env->fogType.getValue(), s.type) << "after \"" << s.word << "\"";
    }
    fog->unref();
}

TEST(EnvFog, ReadFogReachesItsEnvironmentAndFollowsChanges)
{
    SoNode *n = qbtest::parseOne("#VRML V2.0 utf8\nFog { fogType \"EXPONENTIAL\" color 1 0 0 visibilityRange 30 }");
    ASSERT_TRUE(n && n->getTypeId() == MwFog::getClassTypeId());
    MwFog *fog = static_cast<MwFog *>(n);
    SoEnvironment *env = fog->getEnvironment();
    // Checked without running the queue: reading the node is enough to bring its environment up to
    // date.
    EXPECT_EQ(env->fogType.getValue(), SoEnvironment::FOG);
    EXPECT_EQ(env->fogColor.getValue(), SbColor(1, 0, 0));
    EXPECT_EQ(env->fogVisibility.getValue(), 30.0f);

    // A viewer holds the environment of the bound Fog: changes arrive
    // without binding again; a visibilityRange of 0 stays 0.
    qbtest::drainSensors();
    g_told.clear();
    mwEditorHooks().bindNodeInViews = &recordViews;
    fog->set_bind.setValue(TRUE);
    qbtest::drainSensors();
    EXPECT_TRUE(fog->isBound.getValue());
    EXPECT_EQ(g_told, std::vector<SoNode *>{fog});
    fog->color.setValue(0, 0.5f, 1);
    fog->visibilityRange.setValue(0);
    // No drainSensors() here on purpose: colour and range come through field connections, which
    // bring the value up to date when it is read.
    EXPECT_EQ(env->fogColor.getValue(), SbColor(0, 0.5f, 1));
    EXPECT_EQ(env->fogVisibility.getValue(), 0.0f);
    fog->set_bind.setValue(FALSE);
    qbtest::drainSensors();
    EXPECT_FALSE(fog->isBound.getValue());
    // Unbinding is reported to the views as well, which makes the second entry.
    EXPECT_EQ(g_told.size(), 2u);
    // There is no fixture to take the hook away, so it is removed by hand before other tests run.
    mwEditorHooks().bindNodeInViews = nullptr;

    // The environment outlives its Fog in a viewer's fog group.
    env->ref();
    fog->unref();
    EXPECT_EQ(env->fogColor.getValue(), SbColor(0, 0.5f, 1));
    env->unref();
}

TEST(EnvNavigationInfo, BindingOnlySetsIsBound)
{
    qbtest::drainSensors();
    g_told.clear();
    // The hook is installed to prove that it is not called: unlike Fog, NavigationInfo keeps its
    // binding to itself.
    mwEditorHooks().bindNodeInViews = &recordViews;
    MwNavigationInfo *nav = new MwNavigationInfo;
    nav->ref();
    nav->set_bind.setValue(TRUE);
    qbtest::drainSensors();
    EXPECT_TRUE(nav->isBound.getValue());
    nav->set_bind.setValue(FALSE);
    qbtest::drainSensors();
    EXPECT_FALSE(nav->isBound.getValue());
    EXPECT_TRUE(g_told.empty());
    mwEditorHooks().bindNodeInViews = nullptr;
    nav->unref();
}

TEST(EnvNavigationInfo, AvatarSizeIsWrittenOnlyWhenItDiffersFromTheUsualOne)
{
    struct Case {
        const char *body;
        bool written;
    };
    // The field is left out when both the count and the values match 0.25 1.6 0.75. A changed
    // third value, a fourth value or a missing third one is enough to have it written.
    const Case cases[] = {
        {"", false},
        {"avatarSize [ 0.25 1.6 0.75 ]", false},
        {"avatarSize [ 0.25 1.6 0.8 ]", true},
        {"avatarSize [ 0.25 1.6 0.75 2 ]", true},
        {"avatarSize [ 0.25 1.6 ]", true},
    };
    for (const Case &c : cases) {
        // The speed gives every case something to write, so a missing avatarSize cannot come from
        // an empty or failed write.
        SoNode *n = qbtest::parseOne(std::string("#VRML V2.0 utf8\nNavigationInfo { ") + c.body + " speed 2 }");
        ASSERT_TRUE(n && n->getTypeId() == MwNavigationInfo::getClassTypeId()) << c.body;
        const std::string text = qbtest::write(n);
        EXPECT_EQ(text.find("avatarSize") != std::string::npos, c.written) << c.body << "\n" << text;
        EXPECT_NE(text.find("speed 2"), std::string::npos) << text;
        n->unref();
    }
}

TEST(EnvNavigationInfo, TypeIsWrittenUnlessItIsVrmlsOwn)
{
    // A type of "WALK" alone is not what a file without a type means
    // ("WALK" "ANY"): it is written, for a read node and a new one alike.
    struct Case {
        const char *body;
        const char *written;   // nullptr: no type written
    };
    const Case cases[] = {
        {"", nullptr},
        {"type [ \"WALK\" \"ANY\" ]", nullptr},
        {"type \"WALK\"", "type \"WALK\""},
        {"type [ \"EXAMINE\" \"ANY\" ]", "\"EXAMINE\""},
    };
    for (const Case &c : cases) {
        SoNode *n = qbtest::parseOne(std::string("#VRML V2.0 utf8\nNavigationInfo { ") + c.body + " }");
        ASSERT_TRUE(n && n->getTypeId() == MwNavigationInfo::getClassTypeId()) << c.body;
        const std::string text = qbtest::write(n);
        if (c.written)
            EXPECT_NE(text.find(c.written), std::string::npos) << c.body << "\n" << text;
        else
            EXPECT_EQ(text.find("type"), std::string::npos) << c.body << "\n" << text;
        n->unref();
    }
    // A node made with new holds "WALK" alone, while one read without a type gets VRML's pair, so
    // the same rule writes the first and skips the second.
    MwNavigationInfo *fresh = new MwNavigationInfo;
    fresh->ref();
    EXPECT_NE(qbtest::write(fresh).find("type \"WALK\""), std::string::npos) << qbtest::write(fresh);
    fresh->unref();
}

}  // namespace
