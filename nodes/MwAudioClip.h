// The VRML AudioClip: the sound file named by url[0], played in test mode
// between its start and stop times. A WAV file plays as a sound track on the
// shared sound system; any other file (or every file when there is no sound
// system) plays through the shared fallback player, one clip at a time.
#pragma once

#include "core/MwNodeClass.h"
#include "media/MciClip.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/fields/SoSFTime.h>

#include <atomic>
#include <string>

class CSoundSystem;
class SoFieldSensor;
class SoSensor;
class SoundTrack;

// description  ""
// loop         FALSE
// pitch        1
// startTime    0
// stopTime     0
// url          ""
class MwAudioClip : public MwNode<MwAudioClip, SoNode>, public MciClip {
public:
    MwAudioClip();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFString description;
    SoSFBool loop;
    SoSFFloat pitch;
    SoSFTime startTime;
    SoSFTime stopTime;
    MwMFString url;
    SoSFTime duration_changed;
    SoSFBool isActive;
    SoSFTime time;   // follows "realTime" while the clip's document is in test mode

    // The start time still to be honoured (seconds); -1 once a play without
    // loop has ended, which keeps the clip silent until the next startTime.
    double pendingStart = 0.0;
    // The run-mode word of the clip's document (5: test mode); set by the
    // clip's tree item. A clip without it never plays.
    int *documentMode = nullptr;
    SoundTrack *track = nullptr;   // owned through the shared track list
    int baseFrequency = -1;        // the track's rate before pitch, -1 unknown

    // The shared sound system (the main frame starts and stops it).
    static std::atomic<bool> soundAvailable;
    static std::atomic<CSoundSystem *> soundSystem;
    static void initSound();
    static void shutdownSound();
    // The editor asks for sound at start-up but the device is opened only
    // when a world first plays sound (test mode on with a clip in it); a
    // missing device is then reported once.
    static void requestSound();
    static bool ensureSound();
    static std::atomic<bool> soundRequested;
    // Stops and deletes a listed track (NULL: every track of every clip).
    static void releaseTrack(SoundTrack *track);

    void loadSound();
    void createTrack();
    void attachSensors(SbBool on);
    // Called by the Sound node: gain 0..1 and pan 0 (left) .. 1 (right).
    void setVolumeAndPan(float gain, float pan);

    SbBool readInstance(SoInput *in, unsigned short flags) override;

    // What the fallback player asks of the clip.
    std::string playerFileName() const override { return resolvedPath; }
    void playerStopped() override;

    static void timeChangedCB(void *data, SoSensor *sensor);
    static void urlChangedCB(void *data, SoSensor *sensor);
    static void startTimeChangedCB(void *data, SoSensor *sensor);
    static void testModeChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwAudioClip() override;

private:
    bool testModeOn() const;
    void tick();
    void stopSound();
    void holdSound(bool hold);

    std::string resolvedPath;      // url[0] as the path resolver found it
    bool forgetByPlayer = false;   // set while dying: the player must not call back
    SoSFBool *testMode = nullptr;
    SoFieldSensor *timeSensor = nullptr;
    SoFieldSensor *urlSensor = nullptr;
    SoFieldSensor *startTimeSensor = nullptr;
    SoFieldSensor *testModeSensor = nullptr;
};
