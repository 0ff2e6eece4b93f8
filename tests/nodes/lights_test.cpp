/*
 * Google Test cases for the VRML light nodes, each of which is a switch with a plain Inventor
 * light as child 0 and, when wanted, a manipulator as child 1. The tests parse small VRML texts,
 * change a field on the node or on its manipulator, and compare the values on the node and its
 * children, the written text or the answers of Inventor actions. Values that travel through
 * sensors are checked after draining the queue, while checks made before a drain show what must
 * hold at once. The global field showLightDragger is shared by the whole process and decides which
 * child is shown, so the fixture resets it after each test. Parsed nodes arrive holding a
 * reference, which the tests give back with unref.
 */
#include "core/MwRuntime.h"
#include "nodes/MwLights.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoPath.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoGetMatrixAction.h>
#include <Inventor/actions/SoGetPrimitiveCountAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/manips/SoDirectionalLightManip.h>
#include <Inventor/manips/SoPointLightManip.h>
#include <Inventor/manips/SoSpotLightManip.h>
#include <Inventor/misc/SoChildList.h>
#include <Inventor/nodes/SoInfo.h>
#include <Inventor/nodes/SoPointLight.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSpotLight.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <string>
#include <utility>
#include <vector>

namespace {

// The lookup yields null when no global field has that name, and callers use the result unchecked.
// The field must therefore be registered, as an SoSFBool, before a test runs.
SoSFBool *showLightDragger()
{
    return static_cast<SoSFBool *>(SoDB::getGlobalField(SbName("showLightDragger")));
}

// The header line is added here, so callers pass only the node's body. The result carries a
// reference that the caller must release. A failed parse is only recorded at this point, which is
// why callers follow with ASSERT_NE before using the pointer.
SoNode *readOne(const std::string &body)
{
    SoNode *n = qbtest::parseOne("#VRML V2.0 utf8\n" + body + "\n");
    EXPECT_NE(n, nullptr) << body;
    return n;
}

// The text is the field's value in file format, so two fields compare equal here only if they
// would be written alike. That makes it the strict comparison, against the tolerant sameValue.
std::string fieldText(SoField *f)
{
    SbString s;
    f->get(s);
    return s.getString();
}

// Manipulators hand values back with rounding noise from their draggers.
::testing::AssertionResult sameValue(SoField *a, SoField *b)
{
    // Both fields must have the same type, and anything that is not an SoSFVec3f is cast to
    // SoSFFloat, so colours and booleans must not be passed in. The vector tolerance applies to
    // the squared distance: 1e-10 lets two points lie about 1e-5 apart. Floats may differ by less
    // than 1e-6.
    bool same = false;
    if (a->isOfType(SoSFVec3f::getClassTypeId()))
        same = static_cast<SoSFVec3f *>(a)->getValue().equals(static_cast<SoSFVec3f *>(b)->getValue(), 1e-10f);
    else
        same = std::fabs(static_cast<SoSFFloat *>(a)->getValue() - static_cast<SoSFFloat *>(b)->getValue()) < 1e-6f;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fieldText(a) << " differs from " << fieldText(b);
}

// Only the end of the text is stripped, so leading space or a change inside the braces still makes
// a comparison fail.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// The manipulator of any of the three lights (made when asked for).
SoNode *manipOf(SoNode *n)
{
    // The light classes share no cast that reaches getManip, so the type is tested first. The spot
    // light is the fallback without a test, so the node must be one of the three.
    if (n->isOfType(MwDirectionalLight::getClassTypeId()))
        return static_cast<MwDirectionalLight *>(n)->getManip();
    if (n->isOfType(MwPointLight::getClassTypeId()))
        return static_cast<MwPointLight *>(n)->getManip();
    return static_cast<MwSpotLight *>(n)->getManip();
}

// The list of children a group holds (a light makes its own when first needed).
struct ChildListOf : SoGroup {
    // Naming the protected member through a derived struct is allowed, and the resulting member
    // pointer applies to any SoGroup. It reads the raw pointer without going through getChildren,
    // which would make the list. Null therefore means that the children have not been made yet.
    static SoChildList *of(SoNode *n) { return static_cast<SoGroup *>(n)->*(&ChildListOf::children); }
};

// The node a search from `root` finds first (the tail of its path), and the
// length of that path.
std::string searchFor(SoNode *root, SoType type, bool all)
{
    // The default interest of the action is the first match. The path belongs to the action, so
    // the answer is turned into text before the action goes out of scope. The length counts the
    // root: a plain light below root, group and switch gives 4.
    SoSearchAction sa;
    sa.setType(type);
    sa.setSearchingAll(all);
    sa.apply(root);
    SoPath *p = sa.getPath();
    if (!p)
        return "none";
    return std::string(p->getTail()->getTypeId().getName().getString()) + "/" + std::to_string(p->getLength());
}

class LightsTest : public ::testing::Test {
protected:
    // Google Test also runs this after a failed ASSERT, so a test that stops halfway cannot leave
    // the manipulators shown for the next one. The drain lets pending sensors run now instead of
    // in a later test.
    void TearDown() override
    {
        showLightDragger()->setValue(FALSE);
        qbtest::drainSensors();
    }
};

}  // namespace

// The expected names are in alphabetical order, and entries are compared by position, so a
// reordered table fails as well as an incomplete one.
TEST_F(LightsTest, InterfaceTablesListTheVrmlFieldsInOrder)
{
    struct Case {
        const char *type;
        std::vector<const char *> fields;
    };
    const Case cases[] = {
        {"DirectionalLight", {"ambientIntensity", "color", "direction", "intensity", "on"}},
        {"PointLight", {"ambientIntensity", "attenuation", "color", "intensity", "location", "on", "radius"}},
        {"SpotLight",
         {"ambientIntensity", "attenuation", "beamWidth", "color", "cutOffAngle", "direction", "intensity",
          "location", "on", "radius"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        SoNode *n = readOne(std::string(c.type) + " {}");
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(MwRuntime::isLight(n));
        MwDataLink *link = MwRuntime::getDataLink(n);
        ASSERT_NE(link, nullptr);
        // This has to be an ASSERT because the loop below indexes entries by the length of the
        // expected list.
        ASSERT_EQ(link->entries.size(), c.fields.size());
        for (size_t i = 0; i < c.fields.size(); i++) {
            EXPECT_EQ(std::string(link->entries[i]->name.getString()), c.fields[i]);
            EXPECT_EQ(link->entries[i]->kind, MW_EXPOSED_FIELD);
        }
        // Reading and writing make no manipulator; asking for one adds it
        // as the second child.
        SoSwitch *sw = static_cast<SoSwitch *>(n);
        EXPECT_EQ(sw->getNumChildren(), 1);
        EXPECT_EQ(sw->whichChild.getValue(), 0);
        // Unchanged lights write their header and nothing else.
        EXPECT_EQ(trimmed(qbtest::write(n)), std::string(c.type) + " {\n}");
        // Counting again after the write shows that writing added no manipulator.
        EXPECT_EQ(sw->getNumChildren(), 1);
        SoNode *manip = manipOf(n);
        ASSERT_EQ(sw->getNumChildren(), 2);
        EXPECT_EQ(sw->getChild(1), manip);
        // A second request must return the same node; otherwise each call would add another child.
        EXPECT_EQ(manipOf(n), manip);
        // Making the manipulator does not show it; only the global field moves the switch to child
        // 1.
        EXPECT_EQ(sw->whichChild.getValue(), 0);
        // The text must still be bare: taking the light's values into the new manipulator may not
        // leave a field that is then written out.
        EXPECT_EQ(trimmed(qbtest::write(n)), std::string(c.type) + " {\n}");
        n->unref();
    }
}

TEST_F(LightsTest, ShowLightDraggerChoosesTheChildOfEveryLight)
{
    std::vector<SoSwitch *> lights;
    for (const char *type : {"DirectionalLight {}", "PointLight {}", "SpotLight {}"})
        lights.push_back(static_cast<SoSwitch *>(readOne(type)));

    // The lights were read while the manipulators were hidden, so this checks that existing lights
    // react to the change. Moving to child 1 requires a manipulator there, hence the two children
    // expected below.
    showLightDragger()->setValue(TRUE);
    qbtest::drainSensors();
    for (SoSwitch *l : lights) {
        EXPECT_EQ(l->whichChild.getValue(), 1) << l->getTypeId().getName().getString();
        EXPECT_EQ(l->getNumChildren(), 2);
    }

    // A light made while the manipulators are shown starts with its manipulator.
    MwPointLight *late = new MwPointLight;
    late->ref();
    // No drain comes before this check, so the light has to take up the current setting during
    // construction.
    EXPECT_EQ(late->whichChild.getValue(), 1);
    late->unref();
    // A light released between two changes is no longer told of the next.
    lights[1]->unref();
    // The pointer must leave the list with its reference, since the loops below use and release
    // what remains.
    lights.erase(lights.begin() + 1);

    // This change is the one the released light must not receive. The two remaining lights go back
    // to child 0.
    showLightDragger()->setValue(FALSE);
    qbtest::drainSensors();
    for (SoSwitch *l : lights) {
        EXPECT_EQ(l->whichChild.getValue(), 0);
        l->unref();
    }
}

// A light read while the manipulators are shown has its manipulator while
// its body is read: every value read reaches it, the connected ones as well
// as the tied ones, and the plain light.
TEST_F(LightsTest, LightsReadWhileShownGiveTheirManipulatorsTheReadValues)
{
    // The setting must be in force before the texts are parsed, because the test is about lights
    // that have their manipulator from the start.
    showLightDragger()->setValue(TRUE);
    qbtest::drainSensors();
    struct Case {
        const char *text;
        std::vector<std::pair<const char *, const char *>> values;
    };
    const Case cases[] = {
        {"PointLight { color 1 0 0 intensity 0.25 on FALSE location 1 2 3 }",
         {{"color", "1 0 0"}, {"intensity", "0.25"}, {"on", "FALSE"}, {"location", "1 2 3"}}},
        {"DirectionalLight { color 0 1 0 direction 0 -1 0 }", {{"color", "0 1 0"}, {"direction", "0 -1 0"}}},
        {"SpotLight { intensity 0.5 cutOffAngle 0.3 location 0 4 0 }",
         {{"intensity", "0.5"}, {"cutOffAngle", "0.3"}, {"location", "0 4 0"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SoNode *n = readOne(c.text);
        ASSERT_NE(n, nullptr);
        SoSwitch *sw = static_cast<SoSwitch *>(n);
        ASSERT_EQ(sw->getNumChildren(), 2);
        EXPECT_EQ(sw->whichChild.getValue(), 1);
        // Before any sensor has run.
        for (const auto &v : c.values) {
            // The field on the node serves only to supply the type. A separate field of that type
            // parses the expected text, so the expected value does not depend on the light.
            SoField *read = n->getField(SbName(v.first));
            SoField *want = static_cast<SoField *>(read->getTypeId().createInstance());
            ASSERT_TRUE(want->set(v.second));
            // The same value is looked for in three places: the VRML node, its plain light and its
            // manipulator.
            for (SoNode *node : {n, sw->getChild(0), sw->getChild(1)}) {
                SoField *f = node->getField(SbName(v.first));
                // Vectors and floats may carry rounding from the manipulator and are compared with
                // a tolerance. The other types used here, colour and boolean, must match as text.
                const bool numbers = f->isOfType(SoSFVec3f::getClassTypeId()) || f->isOfType(SoSFFloat::getClassTypeId());
                if (numbers)
                    EXPECT_TRUE(sameValue(f, want)) << v.first << " of " << node->getTypeId().getName().getString();
                else
                    EXPECT_EQ(fieldText(f), fieldText(want)) << v.first << " of " << node->getTypeId().getName().getString();
            }
            // The field was created outside any node, so nothing else deletes it.
            delete want;
        }
        n->unref();
    }
}

TEST_F(LightsTest, ManipulatorAndVrmlFieldsAreKeptEqualBothWays)
{
    // vrmlValue is set on the VRML node and must reach the manipulator; dragValue is then set on
    // the manipulator and must come back. The two differ in each row, so the second check cannot
    // pass on a value left from the first.
    struct Case {
        const char *type;
        const char *field;
        const char *vrmlValue;
        const char *dragValue;
    };
    const Case cases[] = {
        {"DirectionalLight", "direction", "1 0 0", "0 -1 0"},
        {"PointLight", "location", "1 2 3", "-4 5 6"},
        {"SpotLight", "direction", "0 1 0", "1 0 0"},
        {"SpotLight", "location", "3 3 3", "0 0 9"},
        {"SpotLight", "cutOffAngle", "0.5", "0.25"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.field);
        SoNode *n = readOne(std::string(c.type) + " {}");
        ASSERT_NE(n, nullptr);
        SoField *vrml = n->getField(SbName(c.field));
        // Asking for the manipulator here makes it before the first change, so the test covers
        // later updates and not just the values copied when it is made.
        SoField *manip = manipOf(n)->getField(SbName(c.field));
        ASSERT_NE(vrml, nullptr);
        ASSERT_NE(manip, nullptr);

        vrml->set(c.vrmlValue);
        qbtest::drainSensors();
        EXPECT_TRUE(sameValue(manip, vrml));
        // The manipulator's rounding does not creep back into the VRML field.
        EXPECT_EQ(fieldText(vrml), fieldText(n->getField(SbName(c.field))));
        SoField *given = vrml->getContainer()->getField(SbName(c.field));
        SbString expected;
        {
            SoSFVec3f v3;
            SoSFFloat f;
            // A loose field of the same type turns the given text into the form the library
            // writes, so the comparison below can be exact. If the manipulator's rounded value had
            // come back, the text could differ from what was set.
            SoField *probe = vrml->isOfType(SoSFVec3f::getClassTypeId()) ? static_cast<SoField *>(&v3) : &f;
            probe->set(c.vrmlValue);
            probe->get(expected);
        }
        EXPECT_EQ(fieldText(given), std::string(expected.getString()));

        manip->set(c.dragValue);  // what a drag does
        qbtest::drainSensors();
        EXPECT_TRUE(sameValue(vrml, manip));
        // A drag has to travel on from the VRML field to the plain light. For the first row, the
        // manipulator gets 0 -1 0, the VRML field comes within tolerance of it, and the plain
        // light then shows the same text as the VRML field.
        SoField *plain = static_cast<SoSwitch *>(n)->getChild(0)->getField(SbName(c.field));
        EXPECT_EQ(fieldText(plain), fieldText(vrml));

        // The copies settle: nothing is left echoing in the delay queue.
        qbtest::drainSensors();
        // Copying both ways could go on forever if each copy triggered the next. An empty delay
        // queue after the second drain shows that the exchange has stopped.
        EXPECT_FALSE(SoDB::getSensorManager()->isDelaySensorPending());
        n->unref();
    }
}

TEST_F(LightsTest, ReadValuesReachBothChildren)
{
    // The manipulators are hidden here, so getManip below makes one only after the text has been
    // read. It must start with the values already read, not with the library's defaults.
    SoNode *n = readOne("PointLight { location 1 2 3 color 1 0 0 intensity 0.5 on FALSE radius 5 "
                        "attenuation 0 1 0 }");
    ASSERT_NE(n, nullptr);
    MwPointLight *p = static_cast<MwPointLight *>(n);
    // Before any sensor has run.
    EXPECT_EQ(p->getManip()->location.getValue(), SbVec3f(1, 2, 3));
    EXPECT_EQ(p->getLight()->location.getValue(), SbVec3f(1, 2, 3));
    EXPECT_EQ(p->getLight()->color.getValue(), SbColor(1, 0, 0));
    EXPECT_EQ(p->getManip()->color.getValue(), SbColor(1, 0, 0));
    EXPECT_FLOAT_EQ(p->getLight()->intensity.getValue(), 0.5f);
    EXPECT_FALSE(p->getManip()->on.getValue());

    // The children are an inner detail and must not show in the file. The text begins with the
    // light's own header, so the search for a second one starts at position 1; a child written
    // along with it would be found there.
    const std::string text = qbtest::write(n);
    for (const char *w : {"location 1 2 3", "radius 5", "attenuation 0 1 0", "on FALSE"})
        EXPECT_NE(text.find(w), std::string::npos) << w << " in\n" << text;
    EXPECT_EQ(text.find("whichChild"), std::string::npos) << text;
    EXPECT_EQ(text.find("PointLight {", 1), std::string::npos) << text;
    n->unref();

    SoNode *d = readOne("DirectionalLight { direction 0 -1 0 ambientIntensity 0.5 }");
    ASSERT_NE(d, nullptr);
    MwDirectionalLight *dl = static_cast<MwDirectionalLight *>(d);
    EXPECT_EQ(dl->getLight()->direction.getValue(), SbVec3f(0, -1, 0));
    EXPECT_FLOAT_EQ(dl->getLight()->ambientIntensity.getValue(), 0.5f);
    qbtest::drainSensors();
    // The direction comes back from the manipulator with rounding, so it gets a tolerance. The
    // VRML field on the next line must still be exactly the value read.
    EXPECT_TRUE(dl->getManip()->direction.getValue().equals(SbVec3f(0, -1, 0), 1e-10f));
    EXPECT_EQ(dl->direction.getValue(), SbVec3f(0, -1, 0));
    d->unref();

    SoNode *s = readOne("SpotLight { location 0 4 0 direction 0 -1 0 cutOffAngle 0.3 }");
    ASSERT_NE(s, nullptr);
    qbtest::drainSensors();
    MwSpotLight *sl = static_cast<MwSpotLight *>(s);
    EXPECT_EQ(sl->getManip()->location.getValue(), SbVec3f(0, 4, 0));
    EXPECT_TRUE(sl->getManip()->direction.getValue().equals(SbVec3f(0, -1, 0), 1e-10f));
    EXPECT_EQ(sl->direction.getValue(), SbVec3f(0, -1, 0));
    EXPECT_FLOAT_EQ(sl->getManip()->cutOffAngle.getValue(), 0.3f);
    EXPECT_FLOAT_EQ(sl->getLight()->cutOffAngle.getValue(), 0.3f);
    s->unref();
}

// No sensors are drained in this test, so a value set on the VRML field has to be visible on the
// plain light as soon as it is asked for.
TEST_F(LightsTest, ThePlainLightFollowsEveryFieldItShows)
{
    struct Case {
        const char *type;
        const char *vrmlField;
        const char *value;
        const char *lightField;
    };
    const Case cases[] = {
        {"DirectionalLight", "ambientIntensity", "0.25", "ambientIntensity"},
        {"DirectionalLight", "color", "1 0 0", "color"},
        {"DirectionalLight", "direction", "0 1 0", "direction"},
        {"DirectionalLight", "intensity", "0.5", "intensity"},
        {"DirectionalLight", "on", "FALSE", "on"},
        {"PointLight", "color", "0 1 0", "color"},
        {"PointLight", "intensity", "0.5", "intensity"},
        {"PointLight", "location", "4 5 6", "location"},
        {"PointLight", "on", "FALSE", "on"},
        {"SpotLight", "color", "0 0 1", "color"},
        {"SpotLight", "cutOffAngle", "0.5", "cutOffAngle"},
        {"SpotLight", "direction", "1 0 0", "direction"},
        {"SpotLight", "intensity", "0.5", "intensity"},
        {"SpotLight", "location", "1 1 1", "location"},
        {"SpotLight", "on", "FALSE", "on"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.vrmlField);
        SoNode *n = readOne(std::string(c.type) + " {}");
        ASSERT_NE(n, nullptr);
        SoNode *plain = static_cast<SoSwitch *>(n)->getChild(0);
        // A new light already shows the VRML values (the library's own
        // defaults differ, such as a point light's location).
        EXPECT_EQ(fieldText(plain->getField(SbName(c.lightField))), fieldText(n->getField(SbName(c.vrmlField))));
        n->getField(SbName(c.vrmlField))->set(c.value);
        EXPECT_EQ(fieldText(plain->getField(SbName(c.lightField))), fieldText(n->getField(SbName(c.vrmlField))));
        // Read values arrive too.
        SoNode *read = readOne(std::string(c.type) + " { " + c.vrmlField + " " + c.value + " }");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(fieldText(static_cast<SoSwitch *>(read)->getChild(0)->getField(SbName(c.lightField))),
                  fieldText(n->getField(SbName(c.vrmlField))));
        read->unref();
        n->unref();
    }
}

TEST_F(LightsTest, ACopyDrawsItsOwnValues)
{
    for (const char *text : {"DirectionalLight { direction 1 0 0 color 1 0 0 }", "PointLight { location 1 2 3 }",
                             "SpotLight { location 0 4 0 cutOffAngle 0.3 }"}) {
        SCOPED_TRACE(text);
        SoNode *n = readOne(text);
        ASSERT_NE(n, nullptr);
        // The copy comes back without a reference for the test, so it is referenced below before
        // anything is done with it.
        SoNode *copy = MwRuntime::copyNode(n);
        ASSERT_NE(copy, nullptr);
        copy->ref();
        EXPECT_EQ(qbtest::write(copy), qbtest::write(n));
        SoSwitch *sw = static_cast<SoSwitch *>(copy);
        ASSERT_EQ(sw->getNumChildren(), 1);
        SoNode *plain = sw->getChild(0);
        // A shared child would make the copy and the original draw the same light, so the two must
        // be different nodes.
        EXPECT_NE(plain, static_cast<SoSwitch *>(n)->getChild(0));
        EXPECT_EQ(fieldText(plain->getField("color")), fieldText(copy->getField("color")));
        // These changes show that the copy's plain light is tied to the copy's fields, again
        // without a drain.
        copy->getField("color")->set("0 0 1");
        copy->getField("intensity")->set("0.25");
        EXPECT_EQ(fieldText(plain->getField("color")), "0 0 1");
        EXPECT_EQ(fieldText(plain->getField("intensity")), "0.25");
        // None of the texts sets intensity, so the original must still show the default 1 after
        // the copy went to 0.25.
        EXPECT_EQ(fieldText(static_cast<SoSwitch *>(n)->getChild(0)->getField("intensity")), "1");
        copy->unref();
        n->unref();
    }
}

TEST_F(LightsTest, ClearNodeReferencesReleasesTheChildren)
{
    MwSpotLight *s = new MwSpotLight;
    s->ref();
    // Asking for the number of children normally makes the plain light. The count of 0 below shows
    // that a cleared light is not filled again by the question.
    MwRuntime::clearNodeReferences(s);
    EXPECT_EQ(s->getNumChildren(), 0);
    s->unref();
}

TEST_F(LightsTest, SeveralLightsKeepTheirOwnValuesThroughTwoSaves)
{
    const std::string world = "#VRML V2.0 utf8\n"
                              "DirectionalLight { direction 1 0 0 }\n"
                              "PointLight { location 1 2 3 }\n"
                              "DirectionalLight { direction 0 -1 0 }\n"
                              "PointLight { location -4 5 6 }\n"
                              "SpotLight { location 7 8 9 direction 0 0 1 }\n"
                              "PointLight { }\n"
                              "SpotLight { location 0 1 0 direction 1 0 0 }\n"
                              "Transform { children [ WorldInfo { } PointLight { location 9 9 9 } "
                              "DirectionalLight { direction 0 1 0 } ] }\n";
    // One round trip: parse, let the sensors settle, write each top-level node under a new header,
    // and release the scene. The drain before writing gives any late copy the chance to disturb a
    // value, so that it would show in the text.
    auto save = [](const std::string &text) {
        SoSeparator *root = qbtest::parse(text);
        EXPECT_NE(root, nullptr);
        // ASSERT_NE returns without a value and cannot be used in a lambda that returns a string.
        // The failure is recorded above, and an empty text is returned instead.
        if (!root)
            return std::string();
        qbtest::drainSensors();
        std::string out = "#VRML V2.0 utf8\n";
        for (int i = 0; i < root->getNumChildren(); i++)
            out += qbtest::write(root->getChild(i));
        qbtest::drainSensors();
        root->unref();
        return out;
    };
    const std::string once = save(world);
    for (const char *w : {"direction 1 0 0", "location 1 2 3", "direction 0 -1 0", "location -4 5 6",
                          "location 7 8 9", "direction 0 0 1", "location 0 1 0", "location 9 9 9", "direction 0 1 0"})
        EXPECT_NE(once.find(w), std::string::npos) << w << " in\n" << once;
    // The first save may change the layout of the hand-written text, so it is the second save that
    // is compared with the first. A value that drifted or moved to another light would make them
    // differ.
    EXPECT_EQ(save(once), once);
}

// A light read (and changed) holds no list of children; whatever first needs
// its children then finds the same ones, and gets the same answer, as on a
// light whose children were made beforehand.
TEST_F(LightsTest, TheChildrenAreMadeWhenFirstNeededAndAnswerAsBefore)
{
    // An unrelated node used by several operations. The reference held here keeps it alive when a
    // scene that took it as a child is released.
    SoInfo *other = new SoInfo;
    other->ref();
    // run returns its result as text, so that unlike answers can be compared in one way.
    // makesChildren tells whether the light must hold a child list afterwards when it had none
    // before.
    struct Op {
        const char *name;
        bool makesChildren;
        std::function<std::string(SoSeparator *root, SoSwitch *light)> run;
    };
    const Op ops[] = {
        {"field change", false,
         [](SoSeparator *, SoSwitch *l) {
             l->getField("intensity")->set("0.75");
             return fieldText(l->getField("intensity"));
         }},
        // The writer applies an action to each node it writes, which puts
        // the node at the head of a path, and a path asks for the children.
        {"write", true, [](SoSeparator *r, SoSwitch *) { return qbtest::write(r->getChild(0)); }},
        {"getChildren", true, [](SoSeparator *, SoSwitch *l) { return std::to_string(l->getChildren()->getLength()); }},
        {"getNumChildren", true, [](SoSeparator *, SoSwitch *l) { return std::to_string(l->getNumChildren()); }},
        {"getChild", true,
         [](SoSeparator *, SoSwitch *l) { return std::string(l->getChild(0)->getTypeId().getName().getString()); }},
        {"findChild", true,
         [other](SoSeparator *, SoSwitch *l) { return std::to_string(l->findChild(other)); }},
        {"affectsState", true, [](SoSeparator *, SoSwitch *l) { return std::to_string(l->affectsState()); }},
        {"search", true,
         [](SoSeparator *r, SoSwitch *) { return searchFor(r, SoLight::getClassTypeId(), false); }},
        {"search all", true,
         [](SoSeparator *r, SoSwitch *) { return searchFor(r, SoLight::getClassTypeId(), true); }},
        {"callback", true,
         [](SoSeparator *r, SoSwitch *) {
             // The switch passes the action on to the child it shows, so the count is 1 when just
             // the plain light is visited. The light node itself is a switch, not an SoLight, and
             // is not counted.
             int lights = 0;
             SoCallbackAction cb;
             cb.addPreCallback(
                 SoLight::getClassTypeId(),
                 [](void *n, SoCallbackAction *, const SoNode *) {
                     ++*static_cast<int *>(n);
                     return SoCallbackAction::CONTINUE;
                 },
                 &lights);
             cb.apply(r);
             return std::to_string(lights);
         }},
        {"bounding box", true,
         [](SoSeparator *r, SoSwitch *) {
             SoGetBoundingBoxAction bb(SbViewportRegion(100, 100));
             bb.apply(r);
             return std::to_string(bb.getBoundingBox().isEmpty());
         }},
        {"matrix along a path", true,
         [](SoSeparator *r, SoSwitch *) {
             // The search action owns the path, so it has to stay alive until the matrix action
             // has been applied to it.
             SoSearchAction sa;
             sa.setType(SoLight::getClassTypeId());
             sa.apply(r);
             if (!sa.getPath())
                 return std::string("no path");
             SoGetMatrixAction ma(SbViewportRegion(100, 100));
             ma.apply(sa.getPath());
             return std::to_string(ma.getMatrix() == SbMatrix::identity());
         }},
        {"primitive count", true,
         [](SoSeparator *r, SoSwitch *) {
             SoGetPrimitiveCountAction pc;
             pc.apply(r);
             return std::to_string(pc.getTriangleCount());
         }},
        {"ray pick", true,
         [](SoSeparator *r, SoSwitch *) {
             // Giving the ray directly means that the scene needs no camera. It starts at z = 10
             // and runs towards the origin.
             SoRayPickAction rp(SbViewportRegion(100, 100));
             rp.setRay(SbVec3f(0, 0, 10), SbVec3f(0, 0, -1));
             rp.apply(r);
             return std::to_string(rp.getPickedPointList().getLength());
         }},
        {"copy", false,
         [](SoSeparator *, SoSwitch *l) {
             // The flag is false because it concerns the light that is copied: copying must not
             // make children there. The children asked for below belong to the copy.
             SoNode *copy = MwRuntime::copyNode(l);
             copy->ref();
             const std::string got = std::to_string(ChildListOf::of(copy) == nullptr) + " " + qbtest::write(copy) +
                                     static_cast<SoSwitch *>(copy)->getChild(0)->getTypeId().getName().getString();
             copy->unref();
             return got;
         }},
        {"manipulator", true,
         [](SoSeparator *, SoSwitch *l) {
             // The expected answer is 1 2: the manipulator sits at index 1 after the plain light,
             // even when nothing had made the plain light before.
             SoNode *m = manipOf(l);
             return std::to_string(l->findChild(m)) + " " + std::to_string(l->getNumChildren());
         }},
        {"addChild", true,
         [other](SoSeparator *, SoSwitch *l) {
             // The plain light must be made before the new node is added. The count is then 2;
             // adding to an empty list would give 1 and differ from the other run.
             l->addChild(other);
             return std::to_string(l->getNumChildren());
         }},
        {"replaceChild", true,
         [other](SoSeparator *, SoSwitch *l) {
             // Index 0 exists only once the plain light has been made, so the replacement depends
             // on the children being made first.
             l->replaceChild(0, other);
             return std::to_string(l->findChild(other));
         }},
        {"clear", true,
         [](SoSeparator *, SoSwitch *l) {
             MwRuntime::clearNodeReferences(l);
             return std::to_string(l->getNumChildren());
         }},
    };
    for (const char *text : {"DirectionalLight { direction 0 -1 0 }", "PointLight { location 1 2 3 }",
                             "SpotLight { cutOffAngle 0.3 }"}) {
        // Each operation runs twice per light, each time on a freshly parsed scene, because some
        // operations change the light. The first run starts without children and the second with
        // them.
        for (const Op &op : ops) {
            SCOPED_TRACE(std::string(text) + ", " + op.name);
            std::string answers[2];
            for (bool madeBefore : {false, true}) {
                SoSeparator *root =
                    qbtest::parse("#VRML V2.0 utf8\nGroup { children [ " + std::string(text) + " ] }\n");
                ASSERT_NE(root, nullptr);
                ASSERT_EQ(root->getNumChildren(), 1);
                SoGroup *group = static_cast<SoGroup *>(root->getChild(0));
                ASSERT_EQ(group->getNumChildren(), 1);
                SoSwitch *light = static_cast<SoSwitch *>(group->getChild(0));
                ASSERT_TRUE(MwRuntime::isLight(light));
                EXPECT_EQ(ChildListOf::of(light), nullptr);
                // The count is asked for its side effect as much as for its value: it makes the
                // children before the operation runs.
                if (madeBefore)
                    EXPECT_EQ(light->getNumChildren(), 1);
                // The boolean serves as the index: 0 holds the answer without children made
                // beforehand, 1 the answer with them.
                answers[madeBefore] = op.run(root, light);
                // Sensors run before the list is looked at, so children made by delayed work would
                // be noticed too.
                qbtest::drainSensors();
                // For a field change the list must be absent in the first run and present in the
                // second, where it was made beforehand. For getChild it must be present in both.
                EXPECT_EQ(ChildListOf::of(light) != nullptr, madeBefore || op.makesChildren);
                root->unref();
            }
            EXPECT_EQ(answers[0], answers[1]);
        }
    }
    other->unref();
}

// With the manipulators shown, a light read shows its manipulator, and a
// search reaches it through the light.
TEST_F(LightsTest, APathReachesTheShownManipulatorThroughTheLight)
{
    showLightDragger()->setValue(TRUE);
    qbtest::drainSensors();
    const std::pair<const char *, SoType> cases[] = {
        {"DirectionalLight {}", SoDirectionalLightManip::getClassTypeId()},
        {"PointLight {}", SoPointLightManip::getClassTypeId()},
        {"SpotLight {}", SoSpotLightManip::getClassTypeId()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        SoSeparator *root = qbtest::parse(std::string("#VRML V2.0 utf8\n") + c.first + "\n");
        ASSERT_NE(root, nullptr);
        SoSwitch *light = static_cast<SoSwitch *>(root->getChild(0));
        EXPECT_EQ(light->whichChild.getValue(), 1);
        SoSearchAction sa;
        sa.setType(c.second);
        // The search follows only the child the switch shows, as searching all is left off.
        // Finding the manipulator thus also proves that it is the shown child.
        sa.apply(root);
        SoPath *p = sa.getPath();
        ASSERT_NE(p, nullptr);
        // The three nodes are the root, the light and the manipulator. The index checked below is
        // the manipulator's place among the light's children, 1, after the plain light at 0.
        ASSERT_EQ(p->getLength(), 3);
        EXPECT_EQ(p->getNode(1), light);
        EXPECT_EQ(p->getIndex(2), 1);
        root->unref();
    }
}
