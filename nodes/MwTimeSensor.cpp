/*
 * Runs a timer off the clock in MwRuntime::realTimeField during test mode. While `time` is
 * connected to that clock, its changes trigger timeChangedCB, which starts a run, sends fractions
 * or ends it according to startClock and isActive. The other callbacks and play(), stop() and
 * setHeld() steer the timer by resetting those two values, and some also connect or disconnect
 * `time`. The timer also names its animation group, feeds it channels and deletes it.
 */
#include "nodes/MwTimeSensor.h"

#include "core/MwTestModeFollowers.h"

#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationGroup.h"
#include "nodes/MwInterpolator.h"

#include <Inventor/SoDB.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
double seconds(const SbTime &t) { return static_cast<double>(t.getValue()); }
double seconds(const SoSFTime &f) { return seconds(f.getValue()); }

}  // namespace

void MwTimeSensor::followTestMode(bool on)
{
    if (on)
        MwTestModeFollowers<MwTimeSensor>::of().join(this, testModeSlot, testMode);
    else
        MwTestModeFollowers<MwTimeSensor>::of().leave(testModeSlot);
}

void MwTimeSensor::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwTimeSensor, SoNode>::initClass(privateName, vrmlName);
}

MwTimeSensor::MwTimeSensor()
{
    // Priority 0 makes the sensors on enabled and startTime fire at once, inside the change. The
    // other constructor uses the default priority, so there they wait in the delay queue.
    construct(0);
    animationGroup = new AnimationGroup(this);
}

MwTimeSensor::MwTimeSensor(AnimationGroup *group)
{
    construct(SoDelayQueueSensor::getDefaultPriority());
    animationGroup = group;
}

void MwTimeSensor::construct(uint32_t priority)
{
    MW_ADD_FIELD(cycleInterval, (SbTime(1.0)), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(enabled, (TRUE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(loop, (FALSE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(startTime, (SbTime(0.0)), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(stopTime, (SbTime(0.0)), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(cycleTime, (SbTime(0.0)), MW_EVENT_OUT);
    MW_ADD_FIELD(fraction_changed, (0.0f), MW_EVENT_OUT);
    MW_ADD_FIELD(isActive, (FALSE), MW_EVENT_OUT);
    MW_ADD_FIELD(time, (SbTime(0.0)), MW_EVENT_OUT);
    time.setIgnored(TRUE);
    finishConstruction();

    static const SbName testModeName("MwTestMode");
    testMode = static_cast<SoSFBool *>(SoDB::getGlobalField(testModeName));
    sensorPriority = priority;
    // A timer made while test mode is already on needs its sensors right away.
    if (testModeOn())
        makeSensors();
    followTestMode(true);
}

// Outside test mode the timer does nothing with a change of enabled,
// startTime or time (the clock is not connected then), so its three field
// sensors come with the first start of test mode: a world of many timers
// does not pay for them while it is edited.
void MwTimeSensor::makeSensors()
{
    // The three sensors are made together, so this one pointer stands for them all and repeated
    // calls do nothing.
    if (timeSensor)
        return;
    timeSensor = new SoFieldSensor(&MwTimeSensor::timeChangedCB, this);
    timeSensor->attach(&time);
    enabledSensor = new SoFieldSensor(&MwTimeSensor::enabledChangedCB, this);
    enabledSensor->setPriority(sensorPriority);
    enabledSensor->attach(&enabled);
    startTimeSensor = new SoFieldSensor(&MwTimeSensor::startTimeChangedCB, this);
    startTimeSensor->setPriority(sensorPriority);
    startTimeSensor->attach(&startTime);
}

MwTimeSensor::~MwTimeSensor()
{
    delete timeSensor;
    delete enabledSensor;
    delete startTimeSensor;
    followTestMode(false);
    AnimationGroup *g = animationGroup;
    // The member is cleared first, so anything that looks at it while the group is being deleted
    // finds null.
    animationGroup = nullptr;
    delete g;
}

SbBool MwTimeSensor::readInstance(SoInput *in, unsigned short flags)
{
    // The flag is spent on the first read, and a name that is already set wins over the group's.
    if (groupNamePending) {
        groupNamePending = false;
        if (getName().getLength() == 0 && animationGroup)
            setName(SbName((std::string(animationGroup->name) + "-TIMER").c_str()));
    }
    SbBool ok = MwNode<MwTimeSensor, SoNode>::readInstance(in, flags);
    if (animationGroup) {
        // The group is named after the timer: "Walk" gives "Walk-Animation-Grp".
        std::string name = getName().getString();
        name += "-Animation-Grp";
        animationGroup->setName(name.c_str());
    }
    return ok;
}

bool MwTimeSensor::testModeOn() const { return testMode && testMode->getValue(); }

void MwTimeSensor::connectTime()
{
    makeSensors();
    if (MwRuntime::realTimeField)
        time.connectFrom(MwRuntime::realTimeField);
}

void MwTimeSensor::addRouteTo(const char *fromFieldName, SoField *toField)
{
    if (!fromFieldName || !getField(SbName(fromFieldName)) || !toField || !animationGroup)
        return;
    // Only a field inside an interpolator gives the group a channel; the type check also makes the
    // cast below valid.
    SoFieldContainer *c = toField->getContainer();
    if (!c || !c->isOfType(MwInterpolator::getClassTypeId()))
        return;
    animationGroup->addChannel(static_cast<MwInterpolator *>(c)->channel);
}

void MwTimeSensor::play(SbBool loopOn)
{
    held = false;
    loop.setValue(loopOn ? TRUE : FALSE);
    isActive.setValue(FALSE);
    // Notification is off during the change so that enabledChangedCB does not run and put
    // startClock back to startTime.
    enabled.enableNotify(FALSE);
    enabled.setValue(TRUE);
    enabled.enableNotify(TRUE);
    startClock = MwRuntime::realTimeField ? seconds(*MwRuntime::realTimeField) : 0.0;
    connectTime();
}

void MwTimeSensor::stop()
{
    // With a stopTime of 0 or later, -1 lies before it, so the next evaluated tick takes the
    // stopping branch. A looping timer stays at -1 and is stopped again on each tick instead of
    // restarting.
    startClock = -1.0;
    isActive.setValue(FALSE);
}

void MwTimeSensor::setHeld(bool on)
{
    if (held == on)
        return;
    held = on;
    if (on) {
        startClock = -1.0;
        if (isActive.getValue())
            isActive.setValue(FALSE);
        // No clock ticks reach a held timer: nothing to evaluate.
        time.disconnect();
        return;
    }
    if (!testModeOn())
        return;
    // Letting go during test mode begins afresh from startTime, as a start of test mode does.
    startClock = seconds(startTime);
    isActive.setValue(FALSE);
    if (enabled.getValue())
        connectTime();
}

void MwTimeSensor::setCycleInterval(float secs) { cycleInterval.setValue(SbTime(static_cast<double>(secs))); }

void MwTimeSensor::timeChangedCB(void *data, SoSensor *)
{
    MwTimeSensor *t = static_cast<MwTimeSensor *>(data);
    const bool looping = t->loop.getValue() != FALSE;
    const double stopAt = seconds(t->stopTime);
    double &clock = t->startClock;
    // The last condition keeps a timer with default times idle: startTime 0, stopTime 0 and no
    // loop mean that nothing has asked it to run.
    if (t->held || !t->testModeOn() || !t->enabled.getValue() || clock < -10.0 || (stopAt == 0.0 && clock == 0.0 && !looping))
        return;
    const double now = seconds(t->time);
    const double ci = seconds(t->cycleInterval);
    const double ct = seconds(t->cycleTime);
    const bool active = t->isActive.getValue() != FALSE;

    // A running timer ends once its single cycle is over or stopTime is reached. A stopTime at or
    // before the start is ignored: with clock 100, a stopTime of 90 does not end the run.
    const bool stopping = active ? ((clock + ci < now && !looping) || (now >= stopAt && stopAt > clock))
                                 : (stopAt > clock);
    if (stopping) {
        if (!looping)
            clock = -11.0;
        t->isActive.setValue(FALSE);
        return;
    }
    if (!active) {
        // A start still in the future waits here, tick by tick, until the clock has passed it.
        if (now <= clock)
            return;
        // cycleTime receives the time when the cycle is due to end, which the looping test below
        // compares with `now`. A start at 100 with interval 5 sends 105, and the first later tick
        // past 105 sends the next value.
        t->cycleTime.setValue(SbTime(now + ci));
        clock = now;
        t->isActive.setValue(TRUE);
        t->fraction_changed.setValue(0.0f);
        return;
    }
    if (now > ct && looping)
        t->cycleTime.setValue(SbTime(now + ci));
    // Without a positive interval there is no fraction to send.
    if (!(ci > 0.0))
        return;
    // While looping, `clock` stays at the start of the run, so the remainder is the position in
    // the current cycle. Clock 100, interval 4 and now 109 leave 1, a fraction of 0.25.
    const double e = std::fmod(now - clock, ci);
    // A zero remainder is a tick exactly on a cycle's end. A looping timer skips it; otherwise the
    // run finishes with fraction 1, where the division would give 0.
    if (e == 0.0 && now > clock) {
        if (looping)
            return;
        clock = -11.0;
        t->isActive.setValue(FALSE);
        t->fraction_changed.setValue(1.0f);
        return;
    }
    t->fraction_changed.setValue(static_cast<float>(e / ci));
}

void MwTimeSensor::startTimeChangedCB(void *data, SoSensor *)
{
    MwTimeSensor *t = static_cast<MwTimeSensor *>(data);
    if (t->held || !t->testModeOn())
        return;
    const double start = seconds(t->startTime);
    t->startClock = start;
    if (!t->enabled.getValue() || t->isActive.getValue())
        return;
    t->cycleTime.setValue(SbTime(0.0));
    t->startClock = start;
    const double stopAt = seconds(t->stopTime);
    const bool looping = t->loop.getValue() != FALSE;
    if (stopAt == 0.0 && start == 0.0 && !looping)
        return;
    if (stopAt > start) {
        t->isActive.setValue(FALSE);
        if (!looping)
            t->startClock = -11.0;
        return;
    }
    const double now = seconds(t->time);
    // A start in the future is left to timeChangedCB, which begins the run when the clock gets
    // there.
    if (now <= start)
        return;
    // The run starts here without moving startClock to `now`, unlike in timeChangedCB. A startTime
    // 2 seconds ago with interval 8 therefore puts the next fraction near 0.25.
    t->cycleTime.setValue(SbTime(now + seconds(t->cycleInterval)));
    t->isActive.setValue(TRUE);
    t->fraction_changed.setValue(0.0f);
}

void MwTimeSensor::enabledChangedCB(void *data, SoSensor *)
{
    MwTimeSensor *t = static_cast<MwTimeSensor *>(data);
    if (!t->testModeOn())
        return;
    // Either change of enabled drops the current run, so enabling again counts from startTime and
    // does not resume.
    t->startClock = seconds(t->startTime);
    t->isActive.setValue(FALSE);
    if (t->enabled.getValue() && !t->held)
        t->connectTime();
    else
        t->time.disconnect();
}

void MwTimeSensor::testModeChangedCB(void *data, SoSensor *)
{
    MwTimeSensor *t = static_cast<MwTimeSensor *>(data);
    // Done for a held timer too: it does not reach connectTime() below, yet needs its sensors on
    // enabled and startTime.
    if (t->testModeOn())
        t->makeSensors();
    if (t->held) {
        t->time.disconnect();
    } else if (t->testModeOn()) {
        t->startClock = seconds(t->startTime);
        t->isActive.setValue(FALSE);
        // The clock is connected even when enabled is FALSE; timeChangedCB then returns without
        // sending anything.
        t->connectTime();
    } else {
        t->time.disconnect();
    }
}
