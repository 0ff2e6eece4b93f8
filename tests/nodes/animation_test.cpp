/*
 * Tests how time sensors, interpolators and ROUTEs are tied together into animation groups and
 * channels. A group belongs to a timer and holds channels; a channel pairs an interpolator with
 * the field it drives and the two ROUTEs that carry the fraction in and the value out. The first
 * tests let parsed ROUTEs build these links, the later ones mostly call AnimationGroup directly
 * and look at the nodes added to the scene. Time moves by hand: the fixture stops the real-time
 * clock, and the helpers set a field and then drain the sensors, so that delayed reactions have
 * run before a check.
 */
#include "core/MwProto.h"
#include "core/MwRoute.h"
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationGroup.h"
#include "nodes/MwColorInterpolator.h"
#include "nodes/MwCoordinateInterpolator.h"
#include "nodes/MwOrientationInterpolator.h"
#include "nodes/MwPositionInterpolator.h"
#include "nodes/MwScalarInterpolator.h"
#include "nodes/MwTimeSensor.h"
#include "nodes/MwTransform.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void setTestMode(SbBool on)
{
    static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"))->setValue(on);
    qbtest::drainSensors();
}

void setNow(double t)
{
    // Works as a clock only while automatic updates are off, as SetUp arranges; otherwise the
    // system time would overwrite the value.
    MwRuntime::realTimeField->setValue(SbTime(t));
    qbtest::drainSensors();
}

SoNode *named(SoSeparator *root, const char *name)
{
    for (int i = 0; i < root->getNumChildren(); i++)
        if (root->getChild(i)->getName() == SbName(name))
            return root->getChild(i);
    return nullptr;
}

class AnimationWorld : public ::testing::Test {
protected:
    // A zero interval stops the library from updating the real-time field by itself.
    void SetUp() override { SoDB::setRealTimeInterval(SbTime::zero()); }
    void TearDown() override
    {
        // Test mode ends while the world still exists, so that the values it changed can be put
        // back on live nodes.
        setTestMode(FALSE);
        if (world)
            world->unref();
    }
    void read(const std::string &routes)
    {
        // The parsed world already carries a reference, which TearDown gives back.
        world = qbtest::parse("#VRML V2.0 utf8\n"
                              "DEF Clock TimeSensor { loop TRUE cycleInterval 4 }\n"
                              "DEF Mover PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 10 0 0 ] }\n"
                              "DEF T Transform { }\n" +
                              routes);
        ASSERT_NE(world, nullptr);
        clock = static_cast<MwTimeSensor *>(named(world, "Clock"));
        mover = static_cast<MwPositionInterpolator *>(named(world, "Mover"));
        t = static_cast<MwTransform *>(named(world, "T"));
        ASSERT_TRUE(clock && mover && t);
    }
    SoSeparator *world = nullptr;
    MwTimeSensor *clock = nullptr;
    MwPositionInterpolator *mover = nullptr;
    MwTransform *t = nullptr;
};

TEST_F(AnimationWorld, MainRoad)
{
    read("ROUTE Clock.fraction_changed TO Mover.set_fraction\n"
         "ROUTE Mover.value_changed TO T.set_translation\n");
    setNow(1000.0);
    setTestMode(TRUE);   // the cycle starts at the first tick
    // One second into a 4-second cycle is fraction 0.25, so x is 0.25 * 10 = 2.5; at 1002 the
    // fraction is 0.5 and x is 5.
    setNow(1001.0);
    EXPECT_TRUE(t->translation.getValue().equals(SbVec3f(2.5f, 0, 0), 1e-5f));
    setNow(1002.0);
    EXPECT_TRUE(t->translation.getValue().equals(SbVec3f(5, 0, 0), 1e-5f));
    setTestMode(FALSE);
    // Leaving test mode puts back the translation from before the run.
    EXPECT_EQ(t->translation.getValue(), SbVec3f(0, 0, 0));

    ASSERT_NE(clock->animationGroup, nullptr);
    EXPECT_STREQ(clock->animationGroup->name, "Clock-Animation-Grp");
    ASSERT_EQ(clock->animationGroup->getNumChannels(), 1);
    // The channel is the interpolator's own; reading the ROUTEs filled in its timer, its target
    // and both routes.
    AnimationChannel *c = clock->animationGroup->getChannel(0);
    EXPECT_EQ(c, mover->channel);
    EXPECT_EQ(c->targetField, &t->translation);
    EXPECT_EQ(c->targetNode, t);
    EXPECT_NE(c->fractionRoute, nullptr);
    EXPECT_NE(c->valueRoute, nullptr);
    EXPECT_EQ(c->timer, clock);
}

TEST_F(AnimationWorld, RouteSideEffects)
{
    read("ROUTE Clock.fraction_changed TO Mover.set_fraction\n"
         "ROUTE Clock.fraction_changed TO Mover.set_fraction\n"
         "ROUTE Clock.fraction_changed TO Mover.no_such_field\n");
    // Adopted once; no target without a ROUTE out of the interpolator.
    ASSERT_EQ(clock->animationGroup->getNumChannels(), 1);
    AnimationChannel *c = clock->animationGroup->getChannel(0);
    EXPECT_EQ(c->targetField, nullptr);
    EXPECT_EQ(c->targetNode, nullptr);
    // The fraction route is recorded even for the route that did not connect.
    ASSERT_NE(c->fractionRoute, nullptr);
    // The last ROUTE, whose field does not exist, is the one on record, so there is a source but
    // no destination.
    EXPECT_EQ(c->fractionRoute->getToNode(), nullptr);
    EXPECT_EQ(c->fractionRoute->getFromNode(), clock);

    // Animating T's translation in the editor makes a channel of its own.
    clock->animationGroup->setRoot(world);
    // The mover's channel has no target field, so it does not count as the channel of T's
    // translation, and a second one is made with its own interpolator.
    AnimationChannel *made = clock->animationGroup->findOrCreateChannel(&t->translation);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, c);
    EXPECT_NE(made->interpolator, mover);
    EXPECT_EQ(clock->animationGroup->getNumChannels(), 2);
}

TEST(AnimationGroupTest, NamesRoutesAndRoot)
{
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\nGroup { children [ Transform { } ] }");
    ASSERT_NE(root, nullptr);
    SoNode *group = root->getChild(0);
    MwTransform *t = static_cast<MwTransform *>(static_cast<SoGroup *>(group)->getChild(0));
    ASSERT_EQ(t->getTypeId(), MwTransform::getClassTypeId());
    SoMFNode &children = *static_cast<SoMFNode *>(group->getField("children"));

    // The counters are static and shared between tests. Setting them fixes the generated names:
    // the next group is 4 and the next channel 12.
    AnimationGroup::groupCount = 3;
    AnimationChannel::channelCount = 11;
    // Given a node that is not a timer, the group makes a timer and adds it to that node's
    // children. The timer then owns the group, so the test does not delete it.
    AnimationGroup *g = new AnimationGroup(group);
    EXPECT_STREQ(g->name, "AniGroup-4");
    ASSERT_NE(g->timer, nullptr);
    EXPECT_STREQ(g->timer->getName().getString(), "AniGroup-4-TIMER");
    EXPECT_DOUBLE_EQ(g->getDuration(), 5.0);
    EXPECT_EQ(g->timer->animationGroup, g);
    EXPECT_EQ(children.getNum(), 2);   // the Transform and the timer

    AnimationChannel *c = g->findOrCreateChannel(&t->translation);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name, "AniGroup-4-Intrp12");
    EXPECT_EQ(c->kind, ANIM_POSITION);
    ASSERT_NE(c->interpolator, nullptr);
    EXPECT_STREQ(c->interpolator->getName().getString(), "AniGroup-4-Intrp12-translation");
    // The unnamed Transform is given a name as well, because a ROUTE refers to its nodes by name.
    EXPECT_STREQ(t->getName().getString(), "AniGroup-4-Intrp12-transform");
    EXPECT_EQ(c->interpolator->channel, c);
    // Two children before, plus the interpolator and two ROUTE nodes.
    EXPECT_EQ(children.getNum(), 5);
    ASSERT_TRUE(c->valueRoute && c->fractionRoute);
    EXPECT_STREQ(c->valueRoute->getText().getString(),
                 "ROUTE AniGroup-4-Intrp12-translation.value_changed TO AniGroup-4-Intrp12-transform.set_translation");
    EXPECT_STREQ(c->fractionRoute->getText().getString(),
                 "ROUTE AniGroup-4-TIMER.fraction_changed TO AniGroup-4-Intrp12-translation.set_fraction");
    EXPECT_EQ(c->valueRoute->getToField(), &t->translation);
    EXPECT_EQ(c->fractionRoute->getFromNode(), g->timer);

    // The same field again: the same channel, nothing added.
    EXPECT_EQ(g->findOrCreateChannel(&t->translation), c);
    EXPECT_EQ(children.getNum(), 5);
    EXPECT_EQ(g->getNumChannels(), 1);

    // setFraction drives the target through both routes in test mode.
    SbVec3f ten(10, 0, 0);
    // Key 0 still holds the translation the field had, (0, 0, 0), so halfway to 10 is 5.
    c->setKeyValue(1, &ten);
    setTestMode(TRUE);
    g->setFraction(0.5f);
    qbtest::drainSensors();
    EXPECT_TRUE(t->translation.getValue().equals(SbVec3f(5, 0, 0), 1e-5f));
    setTestMode(FALSE);

    // Keys: insert, go to, remove.
    g->insertKey(1, 0.5f);
    EXPECT_EQ(g->keys.getNum(), 3);
    EXPECT_EQ(c->interpolator->key.getNum(), 3);
    EXPECT_EQ(g->removeKeys(1, 1), 2);
    EXPECT_EQ(c->interpolator->key.getNum(), 2);

    const std::string out = qbtest::write(root);
    EXPECT_NE(out.find("ROUTE AniGroup-4-TIMER.fraction_changed TO AniGroup-4-Intrp12-translation.set_fraction"),
              std::string::npos)
        << out;
    root->unref();
}

TEST(AnimationGroupTest, LongTimerNameIsCut)
{
    auto *t = new MwTimeSensor;
    t->ref();
    const std::string longName(300, 'x');
    t->setName(SbName(longName.c_str()));
    AnimationGroup g(t);
    // The group name is cut at 127 characters. The channel name below is four characters longer,
    // so it needs more room than the group's.
    EXPECT_EQ(std::string(g.name), std::string(127, 'x'));
    AnimationChannel c(static_cast<SoField *>(nullptr), t);
    EXPECT_EQ(std::strlen(c.name), 131u);
    t->unref();
}

TEST(AnimationGroupTest, TransformRootUsesItsOwnAdd)
{
    SoNode *t = qbtest::parseOne("#VRML V2.0 utf8\nTransform { }");
    ASSERT_NE(t, nullptr);
    AnimationGroup *g = new AnimationGroup(t);
    MwTransform *tr = static_cast<MwTransform *>(t);
    ASSERT_EQ(tr->children.getNum(), 1);
    EXPECT_EQ(tr->children[0], g->timer);
    t->unref();
}

TEST(AnimationGroupTest, ProtoRootTakesBodyNodes)
{
    auto *proto = new MwProto;
    proto->ref();
    proto->showBody();
    SoNode *t = qbtest::parseOne("#VRML V2.0 utf8\nTransform { }");
    ASSERT_NE(t, nullptr);
    proto->addBodyNode(t);
    // The body keeps its own reference, so t stays usable below.
    t->unref();
    AnimationGroup *g = new AnimationGroup(proto);
    ASSERT_EQ(proto->body.getLength(), 2);
    EXPECT_EQ(proto->body[1], g->timer);
    EXPECT_EQ(proto->getNumChildren(), 2);   // shown once
    AnimationChannel *c = g->findOrCreateChannel(&static_cast<MwTransform *>(t)->translation);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(proto->body.getLength(), 5);   // interpolator and two ROUTEs
    // The interpolator comes directly after the timer, ahead of the ROUTEs that refer to it.
    EXPECT_EQ(proto->body[2], c->interpolator);
    proto->unref();
}

TEST(AnimationGroupTest, ClassTable)
{
    SoSeparator *root = new SoSeparator;
    root->ref();
    auto *xf = new SoTransform;
    auto *mat = new SoMaterial;
    auto *cone = new SoCone;
    auto *light = new SoDirectionalLight;
    auto *coords = new SoCoordinate3;
    auto *scalar = new MwScalarInterpolator;
    for (SoNode *n : {(SoNode *)xf, (SoNode *)mat, (SoNode *)cone, (SoNode *)light, (SoNode *)coords, (SoNode *)scalar})
        root->addChild(n);
    // The values are set before any channel exists, because a new channel takes its key values
    // from what the field holds at that moment.
    xf->translation.setValue(1, 2, 3);
    xf->rotation.setValue(SbVec3f(0, 1, 0), 1.0f);
    cone->height.setValue(7.0f);
    mat->transparency.setValue(0.25f);
    light->color.setValue(0.1f, 0.2f, 0.3f);
    mat->diffuseColor.setValue(0.4f, 0.5f, 0.6f);
    mat->emissiveColor.setNum(0);
    coords->point.setValues(0, 2, std::vector<SbVec3f>{SbVec3f(4, 4, 4), SbVec3f(5, 5, 5)}.data());

    AnimationGroup *g = new AnimationGroup(root);   // owned by its new timer under root

    struct Case {
        SoField *field;
        SoType type;
        int kind;
    } cases[] = {
        {&xf->translation, MwPositionInterpolator::getClassTypeId(), ANIM_POSITION},
        {&cone->height, MwScalarInterpolator::getClassTypeId(), ANIM_SCALAR},
        {&mat->transparency, MwScalarInterpolator::getClassTypeId(), ANIM_SCALAR},
        {&xf->rotation, MwOrientationInterpolator::getClassTypeId(), ANIM_ORIENTATION},
        {&light->color, MwColorInterpolator::getClassTypeId(), ANIM_COLOR},
        {&mat->diffuseColor, MwColorInterpolator::getClassTypeId(), ANIM_COLOR},
        {&mat->emissiveColor, MwColorInterpolator::getClassTypeId(), ANIM_COLOR},
        {&coords->point, MwCoordinateInterpolator::getClassTypeId(), ANIM_COORDINATE},
    };
    // Channels are added in the order of the table, so value(i) below belongs to cases[i].
    for (const Case &c : cases) {
        AnimationChannel *ch = g->findOrCreateChannel(c.field);
        ASSERT_NE(ch, nullptr);
        ASSERT_NE(ch->interpolator, nullptr);
        EXPECT_EQ(ch->interpolator->getTypeId(), c.type);
        EXPECT_EQ(ch->kind, c.kind);
        EXPECT_EQ(ch->interpolator->key.getNum(), 2);
    }
    auto value = [&](int i) { return g->getChannel(i)->interpolator; };
    EXPECT_EQ(static_cast<MwPositionInterpolator *>(value(0))->keyValue[1], SbVec3f(1, 2, 3));
    EXPECT_FLOAT_EQ(static_cast<MwScalarInterpolator *>(value(1))->keyValue[0], 7.0f);
    EXPECT_FLOAT_EQ(static_cast<MwScalarInterpolator *>(value(2))->keyValue[1], 0.25f);
    EXPECT_EQ(static_cast<MwColorInterpolator *>(value(4))->keyValue[0], SbColor(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(static_cast<MwColorInterpolator *>(value(5))->keyValue[1], SbColor(0.4f, 0.5f, 0.6f));
    // An empty colour field has no current value to copy, so the key falls back to black.
    EXPECT_EQ(static_cast<MwColorInterpolator *>(value(6))->keyValue[1], SbColor(0, 0, 0));
    // Two keys give two values here, not two full sets of points: index 1 holds the first point
    // again, not the second one, (5, 5, 5).
    EXPECT_EQ(static_cast<MwCoordinateInterpolator *>(value(7))->keyValue.getNum(), 2);
    EXPECT_EQ(static_cast<MwCoordinateInterpolator *>(value(7))->keyValue[1], SbVec3f(4, 4, 4));

    // Subclasses of the library fields (VRML syntax lists) and other classes: nothing.
    const int childrenBefore = root->getNumChildren();
    EXPECT_EQ(g->findOrCreateChannel(&scalar->keyValue), nullptr);
    // The center is a plain vector field, so it does get a channel; it alone accounts for the
    // three children counted below.
    EXPECT_EQ(g->findOrCreateChannel(&xf->center) != nullptr, true);
    EXPECT_EQ(g->findOrCreateChannel(&light->on), nullptr);
    EXPECT_EQ(root->getNumChildren(), childrenBefore + 3);   // interpolator and two ROUTEs
    root->unref();
}

TEST(AnimationGroupTest, MergeKeys)
{
    auto *timer = new MwTimeSensor;
    timer->ref();
    AnimationGroup &g = *timer->animationGroup;
    SoMFFloat in;
    g.keys.setValues(0, 2, std::vector<float>{0, 1}.data());
    in.setValues(0, 3, std::vector<float>{0, 0.5f, 1}.data());
    // Merging gives the sorted union, with shared keys kept once. In the second round 0.5 goes
    // between 0.3 and 0.6, while 0 and 1 are already there.
    g.mergeKeys(&in);
    EXPECT_EQ(std::vector<float>(g.keys.getValues(0), g.keys.getValues(0) + g.keys.getNum()),
              (std::vector<float>{0, 0.5f, 1}));
    g.keys.setValues(0, 4, std::vector<float>{0, 0.3f, 0.6f, 1}.data());
    g.mergeKeys(&in);
    EXPECT_EQ(std::vector<float>(g.keys.getValues(0), g.keys.getValues(0) + g.keys.getNum()),
              (std::vector<float>{0, 0.3f, 0.5f, 0.6f, 1}));
    timer->unref();
}

TEST(AnimationGroupTest, Lifetimes)
{
    auto *timer = new MwTimeSensor;
    timer->ref();
    auto *a = new MwScalarInterpolator;
    auto *b = new MwScalarInterpolator;
    a->ref();
    b->ref();
    AnimationGroup *g = timer->animationGroup;
    g->addChannel(a->channel);
    g->addChannel(b->channel);
    // Adding the same channel again changes nothing.
    g->addChannel(b->channel);
    EXPECT_EQ(g->getNumChannels(), 2);
    EXPECT_EQ(a->channel->timer, timer);

    // This was the last reference, so the interpolator is deleted and its channel with it; the
    // group must not keep a pointer to either.
    a->unref();   // its channel leaves the group
    ASSERT_EQ(g->getNumChannels(), 1);
    EXPECT_EQ(g->getChannel(0), b->channel);

    AnimationGroup::addUser(timer);
    // Users are counted per timer. Releasing the last one deletes the group although the timer
    // lives on, so g must not be used from here.
    AnimationGroup::releaseUser(timer);   // the last tree item: the group goes
    EXPECT_EQ(timer->animationGroup, nullptr);
    EXPECT_EQ(b->channel->groups.getLength(), 0);

    auto *other = new MwTimeSensor;
    other->ref();
    other->animationGroup->addChannel(b->channel);
    // The timer's group goes with it, and the channel, which lives on with its interpolator, must
    // be left without pointers to either.
    other->unref();   // deleting the timer detaches its channels
    EXPECT_EQ(b->channel->groups.getLength(), 0);
    EXPECT_EQ(b->channel->timer, nullptr);
    EXPECT_EQ(b->channel->timerFraction, nullptr);
    b->unref();
    timer->unref();
}

}  // namespace
