// The VRML TimeSensor: the clock of test mode. While "MwTestMode" is TRUE its
// time follows the library's "realTime" and it sends cycleTime, isActive and
// fraction_changed. Every time sensor owns the animation group it drives.
#pragma once

#include "core/MwNodeClass.h"
#include "core/MwTestModeFollowers.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFTime.h>

class AnimationGroup;
class SoFieldSensor;
class SoSensor;

// cycleInterval  1
// enabled        TRUE
// loop           FALSE
// startTime      0
// stopTime       0
class MwTimeSensor : public MwNode<MwTimeSensor, SoNode> {
public:
    MwTimeSensor();
    // The timer of a group made for a new animation (the group owns nothing;
    // this timer owns the group).
    explicit MwTimeSensor(AnimationGroup *group);
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFTime cycleInterval;
    SoSFBool enabled;
    SoSFBool loop;
    SoSFTime startTime;
    SoSFTime stopTime;
    SoSFTime cycleTime;
    SoSFFloat fraction_changed;
    SoSFBool isActive;
    SoSFTime time;

    // Start of the running cycle in seconds; -1 after stop(), -11 when a
    // non-looping run has finished (below -10: not evaluated).
    double startClock = 0.0;
    AnimationGroup *animationGroup = nullptr;   // owned

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    // A time sensor the reader makes takes the name its group gives it
    // ("AniGroup-n-TIMER") only when its body is read without a DEF name:
    // a name made for every timer of every read would stay in the library's
    // name table for the rest of the run.
    void deferGroupName() { groupNamePending = true; }

    void addRouteTo(const char *fromFieldName, SoField *toField);
    // Runs the timer from now, looping or not (and lets go of a hold).
    void play(SbBool loop);
    void stop();
    // While the key framer shows the timer's animation, the timer runs only
    // when played: held, it neither follows the clock nor starts by itself
    // (a looping timer would otherwise run at once). Letting go gives it
    // back its ordinary behaviour.
    void setHeld(bool on);
    bool isHeld() const { return held; }
    void setCycleInterval(float seconds);

    static void timeChangedCB(void *data, SoSensor *sensor);
    static void enabledChangedCB(void *data, SoSensor *sensor);
    static void startTimeChangedCB(void *data, SoSensor *sensor);
    static void testModeChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwTimeSensor() override;

private:
    void construct(uint32_t priority);
    bool testModeOn() const;
    void connectTime();
    void makeSensors();

    SoSFBool *testMode = nullptr;
    MwTestModeSlot testModeSlot;
    bool held = false;
    bool groupNamePending = false;
    SoFieldSensor *timeSensor = nullptr;
    SoFieldSensor *enabledSensor = nullptr;
    SoFieldSensor *startTimeSensor = nullptr;
    uint32_t sensorPriority = 0;
    // Starts or stops following the global field "MwTestMode".
    void followTestMode(bool on);
};
