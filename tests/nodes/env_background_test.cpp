// Background: reading rules, the sky and ground rings, the viewer's radius
// rules and the background separator's hold on the bound Background.
#include "core/MwEditorHooks.h"
#include "nodes/KvsBackGroundSep.h"
#include "nodes/MwBackground.h"
#include "nodes/MwImageTexture.h"
#include "tests/support/QbTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Angle between neighbouring rings: sixteen steps take the half turn from one pole to the other.
// The expected angles and blended colours below are computed from it.
constexpr double kStep = 3.1415927 / 16;

// Wraps the body in a VRML97 header and a Background node and reads that one node. The checks here
// do not stop the test, so a failed parse returns null and the caller asserts on the pointer
// first. The caller releases the node with unref() and takes no reference of its own.
MwBackground *readBackground(const std::string &body)
{
    SoNode *n = qbtest::parseOne("#VRML V2.0 utf8\nBackground { " + body + " }\n");
    EXPECT_NE(n, nullptr) << body;
    EXPECT_TRUE(n && n->getTypeId() == MwBackground::getClassTypeId());
    return static_cast<MwBackground *>(n);
}

void setFloats(MwMFFloat &f, const std::vector<float> &v)
{
    // setValues() lengthens a multiple-value field but does not shorten it. Without emptying it
    // first, writing one angle over the three of a new node would leave the last two behind. An
    // empty vector leaves the field with no values.
    f.setNum(0);
    f.setValues(0, static_cast<int>(v.size()), v.data());
}
void setColors(MwMFColor &f, const std::vector<SbColor> &v)
{
    // Emptied first for the same reason as in setFloats, so that old colours do not stay behind
    // the new ones.
    f.setNum(0);
    f.setValues(0, static_cast<int>(v.size()), v.data());
}

// Ring r of an array: colour and polar angle (from +Y) of its first record.
struct RingInfo {
    SbColor color;
    // In radians: 0 is straight up, pi straight down.
    double theta;
};
// Reads the first record of a ring, which stands for the whole ring in these tests. Floats 0 to 2
// are the colour and float 8 is the height, so height over radius is the cosine of the polar
// angle. The radius must be the one the rings were built with.
RingInfo ringOf(const float *rings, int r, float radius)
{
    const float *rec = rings + r * MwBackground::RING_RECORDS * MwBackground::RECORD_FLOATS;
    // Rounding can push the ratio just past 1 at the poles, where acos would give NaN, so it is
    // clamped to -1..1.
    RingInfo info{SbColor(rec[0], rec[1], rec[2]), std::acos(std::max(-1.0, std::min(1.0, rec[8] / double(radius))))};
    return info;
}

const SbColor kRed(1, 0, 0), kGreen(0, 1, 0), kBlue(0, 0, 1), kWhite(1, 1, 1);

TEST(EnvBackground, NewNodeHasTheAnglesAndColoursOfANewBackground)
{
    MwBackground *b = new MwBackground;
    b->ref();
    ASSERT_EQ(b->groundAngle.getNum(), 3);
    EXPECT_FLOAT_EQ(b->groundAngle[2], 1.57f);
    ASSERT_EQ(b->skyAngle.getNum(), 3);
    EXPECT_FLOAT_EQ(b->skyAngle[0], 0.1f);
    ASSERT_EQ(b->skyColor.getNum(), 4);
    ASSERT_EQ(b->groundColor.getNum(), 4);
    EXPECT_TRUE(b->skyColor[0].equals(SbColor(0.76238f, 0.8f, 0.1427f), 1e-6f));
    EXPECT_TRUE(b->groundColor[3].equals(SbColor(0.621997f, 0.67f, 0.600279f), 1e-6f));
    EXPECT_FALSE(b->set_bind.getValue());
    EXPECT_FALSE(b->drawEnabled);
    // The constructor builds no rings but marks them as due, which is why the ring count below is
    // still 0 until buildSkyAndGround() runs.
    EXPECT_TRUE(b->needsRebuild);
    EXPECT_EQ(b->radius, 1000.0f);
    EXPECT_EQ(b->getSkyRingCount(), 0);
    // Its bands are not VRML's defaults, so they are written; the urls are.
    const std::string text = qbtest::write(b);
    // The field names are looked up in the text without their values, so number formatting does
    // not matter.
    for (const char *field : {"skyColor", "skyAngle", "groundColor", "groundAngle"})
        EXPECT_NE(text.find(field), std::string::npos) << field << "\n" << text;
    EXPECT_EQ(text.find("Url"), std::string::npos) << text;
    EXPECT_TRUE(b->buildSkyAndGround());
    b->unref();
}

TEST(EnvBackground, ReadingKeepsWhatTheWorldSaid)
{
    // A sky without a ground: the fields hold no ground, the drawing lets
    // the ground repeat the sky, and only the sky is written.
    MwBackground *b = readBackground("skyColor 0 0 1");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->groundColor.getNum(), 0);
    EXPECT_EQ(b->groundAngle.getNum(), 0);
    EXPECT_EQ(b->skyAngle.getNum(), 0);
    // Reading switches set_bind on although the body does not mention it; a node made with new
    // starts with it off.
    EXPECT_TRUE(b->set_bind.getValue());
    ASSERT_TRUE(b->buildSkyAndGround());
    ASSERT_GT(b->getGroundRingCount(), 0);
    // Ground ring 0 lies straight down. With no ground colour in the file, it shows the sky's
    // blue.
    EXPECT_EQ(ringOf(b->getGroundRings(), 0, b->radius).color, kBlue);
    std::string text = qbtest::write(b);
    EXPECT_EQ(text.find("groundColor"), std::string::npos) << text;
    EXPECT_EQ(text.find("groundAngle"), std::string::npos) << text;
    EXPECT_NE(text.find("skyColor"), std::string::npos) << text;
    b->unref();

    // An empty body is VRML's default: a black sky, nothing written.
    b = readBackground("");
    ASSERT_TRUE(b);
    ASSERT_EQ(b->skyColor.getNum(), 1);
    EXPECT_EQ(b->skyColor[0], SbColor(0, 0, 0));
    EXPECT_EQ(b->skyAngle.getNum(), 0);
    EXPECT_EQ(b->groundColor.getNum(), 0);
    EXPECT_EQ(b->groundAngle.getNum(), 0);
    EXPECT_TRUE(b->buildSkyAndGround());
    text = qbtest::write(b);
    // The bare words cover the sky and the ground fields at once, since both names end in them.
    EXPECT_EQ(text.find("Color"), std::string::npos) << text;
    EXPECT_EQ(text.find("Angle"), std::string::npos) << text;
    b->unref();

    // A ground without a sky draws its ground under the default black sky.
    b = readBackground("groundColor [ 0 1 0, 1 0 0 ] groundAngle 1.2");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->skyColor.getNum(), 1);
    ASSERT_TRUE(b->buildSkyAndGround());
    EXPECT_EQ(ringOf(b->getGroundRings(), 0, b->radius).color, kGreen);
    // Sky rings run from the ground's edge upwards, so the last one is the point overhead.
    EXPECT_EQ(ringOf(b->getSkyRings(), b->getSkyRingCount() - 1, b->radius).color, SbColor(0, 0, 0));
    text = qbtest::write(b);
    EXPECT_EQ(text.find("skyColor"), std::string::npos) << text;
    EXPECT_EQ(text.find("skyAngle"), std::string::npos) << text;
    b->unref();
}

TEST(EnvBackground, UrlsReadFromAFileReachTheFaceTextures)
{
    MwBackground *b = readBackground("topUrl \"sky.gif\" leftUrl \"l.jpg\"");
    ASSERT_TRUE(b);
    // Faces are found by index: 4 belongs to topUrl and 0 to leftUrl. Face 3 is checked to show
    // that a url does not spill over to a face the file left out.
    EXPECT_STREQ(b->getFaceTexture(4)->url[0].getString(), "sky.gif");
    EXPECT_STREQ(b->getFaceTexture(0)->url[0].getString(), "l.jpg");
    EXPECT_STREQ(b->getFaceTexture(3)->url[0].getString(), "");
    b->unref();
}

struct RingCase {
    const char *name;
    std::vector<float> skyAngle;
    std::vector<SbColor> skyColor;
    std::vector<float> groundAngle;
    std::vector<SbColor> groundColor;
    bool builds;
    // Ring counts expected after a successful build. They are not looked at when builds is false,
    // so those rows carry zeros.
    int sky, ground;
};

class EnvRings : public ::testing::TestWithParam<RingCase> {};

// Builds the default rings first, then overwrites all four fields and builds again. A rejected set
// of fields must leave the earlier rings in place, which could not be seen if there were none.
TEST_P(EnvRings, CountsAndValidation)
{
    const RingCase &c = GetParam();
    MwBackground *b = new MwBackground;
    b->ref();
    ASSERT_TRUE(b->buildSkyAndGround());   // the default rings
    const int oldSky = b->getSkyRingCount(), oldGround = b->getGroundRingCount();
    // Copies the numbers, because the pointer alone would not show whether its contents had been
    // overwritten.
    const std::vector<float> oldRings(b->getSkyRings(), b->getSkyRings() + 10);
    setFloats(b->skyAngle, c.skyAngle);
    setColors(b->skyColor, c.skyColor);
    setFloats(b->groundAngle, c.groundAngle);
    setColors(b->groundColor, c.groundColor);
    EXPECT_EQ(bool(b->buildSkyAndGround()), c.builds);
    if (c.builds) {
        EXPECT_EQ(b->getSkyRingCount(), c.sky);
        EXPECT_EQ(b->getGroundRingCount(), c.ground);
        // Walks through the whole array, not just the first records, because one NaN in any
        // position or colour would spoil the drawing.
        for (int i = 0; i < b->getSkyRingCount() * MwBackground::RING_RECORDS * MwBackground::RECORD_FLOATS; i++)
            ASSERT_TRUE(std::isfinite(b->getSkyRings()[i])) << "sky float " << i;
        for (int i = 0; i < b->getGroundRingCount() * MwBackground::RING_RECORDS * MwBackground::RECORD_FLOATS; i++)
            ASSERT_TRUE(std::isfinite(b->getGroundRings()[i])) << "ground float " << i;
    } else {
        EXPECT_EQ(b->getSkyRingCount(), oldSky);
        EXPECT_EQ(b->getGroundRingCount(), oldGround);
        EXPECT_EQ(std::vector<float>(b->getSkyRings(), b->getSkyRings() + 10), oldRings);
    }
    b->unref();
}

// With the ground reaching up to angle g, the counts follow int(g * 16 / pi) + 2 for the ground
// and int((pi - g) * 16 / pi) + 2 for the sky. For g = 1.57 these are int(7.996) + 2 = 9 and
// int(8.004) + 2 = 10; without ground angles g is 0, giving 2 and 18. The rejected rows break one
// rule apiece: angles must be numbers, start above 0, rise strictly and stay within half a turn,
// and there must be exactly one colour more than angles.
INSTANTIATE_TEST_SUITE_P(
    Table, EnvRings,
    ::testing::Values(RingCase{"NoGroundAngles", {}, {kBlue}, {}, {kGreen}, true, 18, 2},
                      RingCase{"GroundTo157", {}, {kBlue}, {1.57f}, {kGreen, kRed}, true, 10, 9},
                      RingCase{"DefaultLike", {0.1f, 1.2f, 1.57f}, {kRed, kGreen, kBlue, kWhite}, {0.9f, 1.5f}, {kGreen, kRed, kBlue}, true, 10, 9},
                      RingCase{"GroundHalfTurn", {}, {kBlue}, {3.1415927f}, {kGreen, kRed}, true, 2, 18},
                      RingCase{"SkyNotRising", {0.5f, 0.5f}, {kRed, kGreen, kBlue}, {}, {kGreen}, false, 0, 0},
                      RingCase{"SkyFirstZero", {0.0f}, {kRed, kGreen}, {}, {kGreen}, false, 0, 0},
                      RingCase{"SkyBeyondHalfTurn", {3.2f}, {kRed, kGreen}, {}, {kGreen}, false, 0, 0},
                      RingCase{"SkyNaN", {NAN}, {kRed, kGreen}, {}, {kGreen}, false, 0, 0},
                      RingCase{"SkyColoursEqualAngles", {0.5f}, {kRed}, {}, {kGreen}, false, 0, 0},
                      RingCase{"GroundColoursEqualAngles", {}, {kRed}, {1.0f}, {kGreen}, false, 0, 0},
                      RingCase{"GroundNotRising", {}, {kRed}, {1.0f, 0.9f}, {kGreen, kRed, kBlue}, false, 0, 0},
                      RingCase{"NoSkyColour", {}, {}, {}, {kGreen}, false, 0, 0}),
    [](const ::testing::TestParamInfo<RingCase> &info) { return std::string(info.param.name); });

// Reuses one node, so a block inherits any field it does not set. The sky of the second block, for
// instance, is still the plain blue of the first.
TEST(EnvRingColours, GroundAndSkyColoursFollowTheirAngles)
{
    MwBackground *b = new MwBackground;
    b->ref();
    const float R = b->radius;

    // One sky colour, no angles: every sky ring has it; the two ground rings
    // are the point straight down.
    setFloats(b->skyAngle, {});
    setColors(b->skyColor, {kBlue});
    setFloats(b->groundAngle, {});
    setColors(b->groundColor, {kGreen});
    ASSERT_TRUE(b->buildSkyAndGround());
    for (int r = 0; r < b->getSkyRingCount(); r++)
        EXPECT_EQ(ringOf(b->getSkyRings(), r, R).color, kBlue) << r;
    EXPECT_NEAR(ringOf(b->getSkyRings(), b->getSkyRingCount() - 1, R).theta, 0.0, 1e-3);
    EXPECT_NEAR(ringOf(b->getGroundRings(), 0, R).theta, 3.1415927, 1e-3);
    EXPECT_NEAR(ringOf(b->getGroundRings(), 1, R).theta, 3.1415927, 1e-3);

    // Ground up to 1.57: red at the edge, green straight down, blended between.
    setFloats(b->groundAngle, {1.57f});
    setColors(b->groundColor, {kGreen, kRed});
    ASSERT_TRUE(b->buildSkyAndGround());
    const int nG = b->getGroundRingCount();
    EXPECT_EQ(ringOf(b->getGroundRings(), 0, R).color, kGreen);
    EXPECT_EQ(ringOf(b->getGroundRings(), nG - 1, R).color, kRed);
    // Ground rings count upwards from straight down. Ring 4 is 4 * pi / 16 = 0.785 from there,
    // half of 1.57, so its red is about 0.5. Measured from the top, the same ring is at 12 * pi /
    // 16 = 2.356.
    const RingInfo mid = ringOf(b->getGroundRings(), 4, R);
    EXPECT_NEAR(mid.color[0], 4 * kStep / 1.57, 1e-5);
    EXPECT_NEAR(mid.theta, (16 - 4) * kStep, 1e-3);
    // The sky's bottom ring shares the ground's edge.
    EXPECT_NEAR(ringOf(b->getSkyRings(), 0, R).theta, 3.1415927 - 1.57, 1e-3);

    // Sky angles ending above the edge: the rings below take the last colour.
    setFloats(b->skyAngle, {0.5f});
    setColors(b->skyColor, {kWhite, kRed});
    setFloats(b->groundAngle, {});
    setColors(b->groundColor, {kGreen});
    ASSERT_TRUE(b->buildSkyAndGround());
    const int nS = b->getSkyRingCount();
    ASSERT_EQ(nS, 18);
    EXPECT_EQ(ringOf(b->getSkyRings(), nS - 1, R).color, kWhite);
    // Here k counts down from the overhead ring. Ring k = 2 is at 0.393 and still inside the 0.5
    // band; k = 3 is at 0.589 and past it, so from there to the bottom the colour is plain red.
    for (int k = 3; k <= nS - 1; k++)   // k(0.5) = 2
        EXPECT_EQ(ringOf(b->getSkyRings(), nS - 1 - k, R).color, kRed) << k;
    // White and red differ in green and blue, so the green channel shows the blend: 1 - 0.393 /
    // 0.5 is about 0.215.
    EXPECT_NEAR(ringOf(b->getSkyRings(), nS - 1 - 2, R).color[1], 1.0 - 2 * kStep / 0.5, 1e-5);

    // A last sky angle beyond the ground's edge: the bottom ring lies between
    // the ring above and the last colour, by its angle.
    setFloats(b->skyAngle, {2.0f});
    setColors(b->skyColor, {kWhite, kRed});
    setFloats(b->groundAngle, {1.5f});
    setColors(b->groundColor, {kGreen, kGreen});
    ASSERT_TRUE(b->buildSkyAndGround());
    {
        const int n = b->getSkyRingCount();
        // The ground's edge measured from the top: 3.1416 - 1.5 = 1.6416. That is 8.36 steps, so
        // there are 8 + 2 = 10 sky rings, and the lowest one sits on the edge instead of on a
        // whole step.
        const double thetaG = 3.1415927 - double(1.5f);
        ASSERT_EQ(n, int(thetaG * 16 / 3.1415927) + 2);
        const double m = (n - 2) * kStep;
        const SbColor above = ringOf(b->getSkyRings(), 1, R).color;
        // Share of the way from the ring above, at m = 8 steps = 1.571, to the last sky angle of
        // 2.0: 0.071 / 0.429, about 0.165. The green above is about 0.215, so the bottom ring gets
        // about 0.179. The 0 in the next line is the green of kRed.
        const double u = (thetaG - m) / (2.0 - m);
        EXPECT_NEAR(ringOf(b->getSkyRings(), 0, R).color[1], above[1] + u * (0 - above[1]), 1e-5);
        // Makes sure the numbers really describe a blend; at 0 or 1 the check above would pass
        // with a plain copy of one of the two colours.
        EXPECT_GT(u, 0.0);
        EXPECT_LT(u, 1.0);
    }

    // The ground reaching half a turn leaves the sky no width: its bottom
    // ring takes the colour above it, never NaN.
    setFloats(b->skyAngle, {});
    setColors(b->skyColor, {kBlue});
    setFloats(b->groundAngle, {3.1415927f});
    setColors(b->groundColor, {kGreen, kRed});
    ASSERT_TRUE(b->buildSkyAndGround());
    EXPECT_EQ(ringOf(b->getSkyRings(), 0, R).color, kBlue);
    b->unref();
}

// The radius grows to a larger far distance and does not shrink to a smaller one. The viewer's
// position is stored either way and does not by itself call for a rebuild.
TEST(EnvBackground, ViewerFarDistanceGrowsTheSpheresOnlyWhenBeyondThem)
{
    MwBackground *b = new MwBackground;
    b->ref();
    // A new node already asks for a rebuild, so the flag is cleared to show that setViewer() sets
    // it.
    b->needsRebuild = FALSE;
    b->setViewer(SbVec3f(1, 2, 3), 1001.0f);
    EXPECT_EQ(b->radius, 1001.0f);
    EXPECT_TRUE(b->needsRebuild);
    EXPECT_EQ(b->viewerPosition, SbVec3f(1, 2, 3));

    // The same far distance on the next frames rebuilds nothing.
    b->needsRebuild = FALSE;
    b->setViewer(SbVec3f(0, 0, 0), 1001.0f);
    EXPECT_FALSE(b->needsRebuild);

    b->radius = 5000.0f;
    b->setViewer(SbVec3f(0, 0, 0), 2000.0f);
    EXPECT_EQ(b->radius, 5000.0f);
    EXPECT_FALSE(b->needsRebuild);
    b->unref();
}

// --- binding ---------------------------------------------------------------

std::vector<SoNode *> g_bound;
// The separator that plays the viewer in fakeViews, or null when a test has none. It holds no
// reference, so it must be cleared before the separator goes away.
KvsBackGroundSep *g_viewerSep = nullptr;

// Stands in for the views: records the node and does what a viewer does
// with a Background.
void fakeViews(SoNode *node)
{
    g_bound.push_back(node);
    if (g_viewerSep && node->getTypeId() == MwBackground::getClassTypeId()) {
        MwBackground *b = static_cast<MwBackground *>(node);
        // The hook is called for binding and unbinding alike, so the direction is taken from
        // set_bind as it stands at the time of the call.
        g_viewerSep->setBackground(b->set_bind.getValue() ? b : nullptr);
    }
}

class EnvBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs sensors left over from earlier tests before the hook is set, so their nodes do not
        // turn up in g_bound.
        qbtest::drainSensors();
        g_bound.clear();
        mwEditorHooks().bindNodeInViews = &fakeViews;
    }
    void TearDown() override
    {
        // The hooks outlive the test, so a leftover pointer would keep recording nodes from later
        // tests.
        mwEditorHooks().bindNodeInViews = nullptr;
        g_viewerSep = nullptr;
        g_bound.clear();
    }
};

TEST_F(EnvBinding, BackgroundBindsInTheViewsAndMarksARebuild)
{
    KvsBackGroundSep *sep = new KvsBackGroundSep;
    sep->ref();
    g_viewerSep = sep;
    MwBackground *b = new MwBackground;
    b->ref();
    b->needsRebuild = FALSE;
    b->set_bind.setValue(TRUE);
    // The change to set_bind is reported through the sensor queue, so the queue has to run before
    // the calls are counted.
    qbtest::drainSensors();
    ASSERT_EQ(g_bound.size(), 1u);
    EXPECT_EQ(g_bound[0], b);
    EXPECT_TRUE(b->needsRebuild);
    EXPECT_EQ(sep->getBackground(), b);
    // Binding hands the node to the separator but does not switch drawing on.
    EXPECT_FALSE(b->drawEnabled);

    b->needsRebuild = FALSE;
    b->set_bind.setValue(FALSE);
    qbtest::drainSensors();
    EXPECT_EQ(g_bound.size(), 2u);
    EXPECT_TRUE(b->needsRebuild);
    EXPECT_EQ(sep->getBackground(), nullptr);

    // A separator that goes away unbinds what it holds.
    b->set_bind.setValue(TRUE);
    qbtest::drainSensors();
    ASSERT_EQ(sep->getBackground(), b);
    // Must come before the separator's last unref(): the unbinding it causes is reported in the
    // drainSensors() below, and fakeViews would then use a deleted separator.
    g_viewerSep = nullptr;
    g_bound.clear();
    sep->unref();
    // Checked before the queue runs, since the separator clears set_bind while it is being
    // destroyed. The test's own reference keeps the Background readable here.
    EXPECT_FALSE(b->set_bind.getValue());
    qbtest::drainSensors();
    EXPECT_EQ(g_bound.size(), 1u);
    b->unref();
}

TEST_F(EnvBinding, SeparatorKeepsItsBackgroundAlive)
{
    KvsBackGroundSep *sep = new KvsBackGroundSep;
    sep->ref();
    MwBackground *b = new MwBackground;
    b->ref();
    sep->setBackground(b);
    sep->setBackground(b);   // the same one again
    b->unref();              // the separator's reference remains
    // The count goes from 1 to 2 with the first setBackground(), stays at 2 when the same node is
    // set again, and falls to 1 with the unref(). A second reference for the repeated call would
    // leave 2 here.
    EXPECT_EQ(sep->getBackground()->getRefCount(), 1);
    // Releases the last reference, so b must not be used after this line.
    sep->setBackground(nullptr);
    EXPECT_EQ(sep->getBackground(), nullptr);
    sep->unref();
}

}  // namespace
