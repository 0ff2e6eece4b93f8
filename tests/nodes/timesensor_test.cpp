/*
 * Drives MwTimeSensor through a simulated clock and compares the exact order of the events it
 * sends. The fixture turns off the library's own clock updates, sets the time to 100 and gives the
 * timer a 4 second cycle. setNow and setTestMode then change a field and drain the sensors, so all
 * effects of a step are in the EventLog when take is called. Test mode is a global field, so
 * TearDown must switch it off again. The last test covers the animation group that each timer
 * creates, its name and its user count.
 */
#include "keyframe/AnimationGroup.h"
#include "nodes/MwTimeSensor.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records the timer's events as text ("active 1", "cycle 104", "fraction 0.25").
class EventLog {
public:
    // Attaches one sensor to each watched field. The log must be destroyed before the timer, since
    // the sensors hang on the timer's fields.
    explicit EventLog(MwTimeSensor *t)
    {
        watch(&t->isActive, "active");
        watch(&t->cycleTime, "cycle");
        watch(&t->fraction_changed, "fraction");
    }
    // Hands over the events since the last call and leaves the log empty, so each comparison
    // covers one step only.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

private:
    // What a sensor callback gets as its data. Each Watch is allocated on its own, so its address
    // stays valid when the vector grows.
    struct Watch {
        EventLog *log;
        const char *name;
        SoField *field;
        std::unique_ptr<SoFieldSensor> sensor;
    };
    void watch(SoField *f, const char *name)
    {
        watches.push_back(std::make_unique<Watch>());
        Watch *w = watches.back().get();
        w->log = this;
        w->name = name;
        w->field = f;
        w->sensor = std::make_unique<SoFieldSensor>(&EventLog::cb, w);
        // Priority 0 makes the sensor fire at once on each change. A queued sensor would merge
        // several changes into one call and lose their order.
        w->sensor->setPriority(0);
        w->sensor->attach(f);
    }
    static void cb(void *d, SoSensor *)
    {
        Watch *w = static_cast<Watch *>(d);
        SbString v;
        w->field->get(v);
        std::string text = v.getString();
        if (text == "TRUE")
            text = "1";
        if (text == "FALSE")
            text = "0";
        w->log->events.push_back(std::string(w->name) + " " + text);
    }
    std::vector<std::unique_ptr<Watch>> watches;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

class TimeSensorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests drive "realTime" themselves.
        SoDB::setRealTimeInterval(SbTime::zero());
        setNow(100.0);
        timer = new MwTimeSensor;
        timer->ref();
        timer->cycleInterval.setValue(SbTime(4.0));
        log = std::make_unique<EventLog>(timer);
    }
    void TearDown() override
    {
        setTestMode(FALSE);
        // The sensors go before the node whose fields they watch.
        log.reset();
        timer->unref();
    }
    static void setNow(double t)
    {
        MwRuntime::realTimeField->setValue(SbTime(t));
        qbtest::drainSensors();
    }
    static void setTestMode(SbBool on)
    {
        static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"))->setValue(on);
        qbtest::drainSensors();
    }
    // Loops the timer and starts test mode at 100: the timer goes active, a
    // quarter of its first cycle gone at 101.
    void startLooping()
    {
        timer->loop.setValue(TRUE);
        log->take();
        setTestMode(TRUE);
        // The run starts at the current time 100, and the cycle event carries the end of the
        // cycle, 100 + 4 = 104, not its start.
        EXPECT_EQ(log->take(), (Events{"active 0", "cycle 104", "active 1", "fraction 0"}));
        setNow(101.0);
        EXPECT_EQ(log->take(), (Events{"fraction 0.25"}));
    }
    MwTimeSensor *timer = nullptr;
    std::unique_ptr<EventLog> log;
};

TEST_F(TimeSensorTest, LoopingCycles)
{
    startLooping();
    // 104.5 lies 4.5 seconds into the run, so a new cycle has begun and 0.5 / 4 = 0.125 of it is
    // gone. The cycle event is this tick plus the interval, 104.5 + 4 = 108.5.
    setNow(104.5);
    EXPECT_EQ(log->take(), (Events{"cycle 108.5", "fraction 0.125"}));
    setNow(108.0);   // exactly on a cycle end: no fraction while looping
    EXPECT_EQ(log->take(), (Events{}));
}

// Every timer follows the test mode through one shared sensor: timers made
// and let go before and after this one leave it following.
TEST_F(TimeSensorTest, FollowsTestModeWhileOthersComeAndGo)
{
    std::vector<MwTimeSensor *> others;
    for (int i = 0; i < 3; i++) {
        others.push_back(new MwTimeSensor);
        others.back()->ref();
    }
    others[0]->unref();
    others[2]->unref();
    // One of the other timers is still alive here and goes only after test mode is off, so timers
    // are released both before and between the two starts.
    startLooping();
    setTestMode(FALSE);
    others[1]->unref();
    log->take();
    setTestMode(TRUE);
    // Test mode came back at time 101, so this run is counted from there: its cycle ends at 105,
    // and (102 - 101) / 4 = 0.25.
    setNow(102.0);
    EXPECT_EQ(log->take(), (Events{"active 0", "cycle 105", "active 1", "fraction 0", "fraction 0.25"}));
}

TEST_F(TimeSensorTest, WaitsOrNeverStarts)
{
    setTestMode(TRUE);   // loop FALSE, startTime 0, stopTime 0
    EXPECT_EQ(log->take(), (Events{"active 0"}));
    setNow(101.0);
    setNow(102.0);
    EXPECT_EQ(log->take(), (Events{}));
    setTestMode(FALSE);

    timer->loop.setValue(TRUE);
    // stopTime 1 is later than startTime 0 and long past at time 101, so even a looping timer must
    // not run. It repeats its inactive state but sends no cycle or fraction.
    timer->stopTime.setValue(SbTime(1.0));
    log->take();
    setTestMode(TRUE);
    setNow(103.0);
    setNow(104.0);
    EXPECT_EQ(log->take(), (Events{"active 0", "active 0", "active 0", "active 0"}));
}

TEST_F(TimeSensorTest, StartTimeEvents)
{
    setTestMode(TRUE);
    log->take();
    timer->startTime.setValue(SbTime(100.0));
    EXPECT_EQ(log->take(), (Events{"cycle 0"}));
    // The run starts with the first tick after the startTime event and is counted from that tick,
    // not from startTime: the cycle ends at 101 + 4 = 105, and time 102 gives 0.25.
    setNow(101.0);
    EXPECT_EQ(log->take(), (Events{"cycle 105", "active 1", "fraction 0"}));
    setNow(102.0);
    EXPECT_EQ(log->take(), (Events{"fraction 0.25"}));
    // A startTime event while active re-bases the phase and sends nothing.
    timer->startTime.setValue(SbTime(101.0));
    EXPECT_EQ(log->take(), (Events{}));
    setNow(103.0);
    EXPECT_EQ(log->take(), (Events{"fraction 0.5"}));
    setNow(105.5);   // past start + interval: the run ends without a final fraction
    EXPECT_EQ(log->take(), (Events{"active 0"}));
    setNow(106.0);
    EXPECT_EQ(log->take(), (Events{}));
}

TEST_F(TimeSensorTest, StopTimeWhileActive)
{
    setTestMode(TRUE);
    timer->startTime.setValue(SbTime(100.0));
    setNow(101.0);
    setNow(101.25);
    log->take();
    timer->stopTime.setValue(SbTime(101.25));
    EXPECT_EQ(log->take(), (Events{}));
    // Setting stopTime sends nothing by itself; the run ends with the next tick, when the clock
    // has passed 101.25.
    setNow(101.5);
    EXPECT_EQ(log->take(), (Events{"active 0"}));
    EXPECT_LT(timer->startClock, -10.0);
}

TEST_F(TimeSensorTest, TestModeOffStopsTime)
{
    timer->loop.setValue(TRUE);
    setTestMode(TRUE);
    setNow(101.0);
    setTestMode(FALSE);
    log->take();
    setNow(102.0);
    EXPECT_EQ(log->take(), (Events{}));
    // Without test mode the timer is frozen, not stopped: its time stays at the last tick it
    // followed, 101, and it still counts as active.
    EXPECT_DOUBLE_EQ(timer->time.getValue().getValue(), 101.0);
    EXPECT_TRUE(timer->isActive.getValue());
}

TEST_F(TimeSensorTest, PlayAndStop)
{
    setTestMode(TRUE);
    timer->enabled.setValue(FALSE);
    qbtest::drainSensors();
    log->take();
    timer->play(TRUE);
    EXPECT_TRUE(timer->enabled.getValue());
    // play enables the timer, and the first tick starts the run at 100.5. At 101.5 a quarter is
    // gone; at 105 it is 4.5 seconds in, so a second cycle is running at 0.5 / 4 = 0.125.
    setNow(100.5);
    setNow(101.5);
    setNow(105.0);
    EXPECT_EQ(log->take(), (Events{"active 0", "cycle 104.5", "active 1", "fraction 0", "fraction 0.25",
                                   "cycle 109", "fraction 0.125"}));
    timer->stop();
    setNow(106.0);
    EXPECT_EQ(log->take(), (Events{"active 0", "active 0"}));
}

TEST_F(TimeSensorTest, NonPositiveIntervalSendsNoNaN)
{
    timer->loop.setValue(TRUE);
    // An interval of 0 would make the fraction a division by zero, and 0 / 0 is NaN, which would
    // spread to whatever the fraction is routed to.
    for (double ci : {0.0, -2.0}) {
        timer->cycleInterval.setValue(SbTime(ci));
        setTestMode(TRUE);
        for (double t : {101.0, 102.0, 103.5})
            setNow(t);
        EXPECT_FALSE(std::isnan(timer->fraction_changed.getValue()));
        setTestMode(FALSE);
    }
}

TEST(TimeSensorGroup, NamesAndUse)
{
    // The counter is global and grows with timers made by other tests, so the expected names are
    // built from its value now and not from fixed numbers.
    const int before = AnimationGroup::groupCount;
    auto *t = new MwTimeSensor;
    t->ref();
    const std::string n = std::to_string(before + 1);
    ASSERT_NE(t->animationGroup, nullptr);
    EXPECT_EQ(std::string(t->animationGroup->name), "AniGroup-" + n);
    EXPECT_EQ(std::string(t->getName().getString()), "AniGroup-" + n + "-TIMER");
    EXPECT_EQ(t->animationGroup->timer, t);

    // Users are counted: after two adds the first release keeps the group, and the second removes
    // it and clears the timer's pointer to it.
    AnimationGroup::addUser(t);
    AnimationGroup::addUser(t);
    AnimationGroup::releaseUser(t);
    EXPECT_NE(t->animationGroup, nullptr);
    AnimationGroup::releaseUser(t);
    EXPECT_EQ(t->animationGroup, nullptr);
    t->unref();

    // Read without a DEF name, a timer keeps the name its group gave it.
    const std::string m = std::to_string(AnimationGroup::groupCount + 1);
    SoNode *unnamed = qbtest::parseOne("#VRML V2.0 utf8\nTimeSensor { }");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(std::string(unnamed->getName().getString()), "AniGroup-" + m + "-TIMER");
    // After reading, the group is renamed from the node's name plus a suffix. The unnamed timer
    // already has a name from its group, so that name appears inside the new one; a DEF name takes
    // its place in the case below.
    EXPECT_EQ(std::string(static_cast<MwTimeSensor *>(unnamed)->animationGroup->name),
              "AniGroup-" + m + "-TIMER-Animation-Grp");
    unnamed->unref();

    SoNode *read = qbtest::parseOne("#VRML V2.0 utf8\nDEF Clock TimeSensor { loop TRUE }");
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(static_cast<MwTimeSensor *>(read)->animationGroup->name, "Clock-Animation-Grp");
    const std::string out = qbtest::write(read);
    EXPECT_NE(out.find("DEF Clock TimeSensor"), std::string::npos) << out;
    EXPECT_NE(out.find("loop TRUE"), std::string::npos) << out;
    read->unref();
}

}  // namespace
