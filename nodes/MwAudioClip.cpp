#include "nodes/MwAudioClip.h"

#include "core/MwMessageSink.h"

#include "core/MwPathResolver.h"
#include "media/CMciPlayer.h"
#include "media/CSoundSystem.h"
#include "media/SoundTrack.h"
#include "nodes/MwDocumentState.h"

#include <Inventor/SoDB.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <mutex>
#include <vector>

std::atomic<bool> MwAudioClip::soundAvailable{false};
std::atomic<CSoundSystem *> MwAudioClip::soundSystem{nullptr};
std::atomic<bool> MwAudioClip::soundRequested{false};

namespace {

double seconds(const SoSFTime &f) { return static_cast<double>(f.getValue().getValue()); }

// Every clip's track with the clip that holds it. Scenes of closed worlds may
// be released on another thread, so the list has a real lock.
struct TrackEntry {
    SoundTrack *track;
    MwAudioClip *clip;
};
std::mutex &trackLock()
{
    static auto *m = new std::mutex;
    return *m;
}
std::vector<TrackEntry> &trackList()
{
    static auto *list = new std::vector<TrackEntry>;
    return *list;
}

// The shared fallback player; recursive because stopping it calls back into
// the clip it played.
std::recursive_mutex &playerLock()
{
    static auto *m = new std::recursive_mutex;
    return *m;
}

std::mutex &soundLock()
{
    static auto *m = new std::mutex;
    return *m;
}

}  // namespace

void MwAudioClip::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwAudioClip, SoNode>::initClass(privateName, vrmlName);
}

MwAudioClip::MwAudioClip()
{
    MW_ADD_FIELD(description, (""), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(loop, (FALSE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(pitch, (1.0f), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(startTime, (SbTime(0.0)), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(stopTime, (SbTime(0.0)), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(url, (""), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(duration_changed, (SbTime(0.0)), MW_EVENT_OUT);
    MW_ADD_FIELD(isActive, (FALSE), MW_EVENT_OUT);
    MW_ADD_FIELD(time, (SbTime(0.0)), MW_INTERNAL);
    finishConstruction();

    testMode = static_cast<SoSFBool *>(SoDB::getGlobalField(SbName("MwTestMode")));
    if (MwRuntime::realTimeField)
        time.connectFrom(MwRuntime::realTimeField);

    timeSensor = new SoFieldSensor(&MwAudioClip::timeChangedCB, this);
    urlSensor = new SoFieldSensor(&MwAudioClip::urlChangedCB, this);
    startTimeSensor = new SoFieldSensor(&MwAudioClip::startTimeChangedCB, this);
    testModeSensor = new SoFieldSensor(&MwAudioClip::testModeChangedCB, this);
    startTimeSensor->attach(&startTime);
    attachSensors(TRUE);
}

MwAudioClip::~MwAudioClip()
{
    delete timeSensor;
    delete urlSensor;
    delete startTimeSensor;
    delete testModeSensor;
    {
        // Found by clip under the lock: shutdownSound may be dropping every
        // track on the main thread while a scene is released elsewhere.
        std::lock_guard<std::mutex> lock(trackLock());
        std::vector<TrackEntry> &list = trackList();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->clip == this) {
                SoundTrack *t = it->track;
                list.erase(it);
                t->Stop();
                delete t;
                break;
            }
        }
        track = nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(playerLock());
    CMciPlayer &player = CMciPlayer::Global();
    if (player.Clip() == this) {
        forgetByPlayer = true;   // no isActive event from a clip being destroyed
        player.Stop();
    }
}

// ---------------------------------------------------------------- shared sound

void MwAudioClip::initSound()
{
    std::lock_guard<std::mutex> lock(soundLock());
    CSoundSystem &system = CSoundSystem::Global();
    if (!soundAvailable)
        soundAvailable = system.Init();
    if (soundAvailable) {
        soundSystem = &system;
        CSoundSystem::Publish(&system);
    }
}

void MwAudioClip::requestSound() { soundRequested = true; }

bool MwAudioClip::ensureSound()
{
    if (soundAvailable)
        return true;
    if (!soundRequested.exchange(false))
        return false;
    initSound();
    if (!soundAvailable)
        MwMessageSink::postMessage("No sound output device could be opened: "
                                   "sounds and movie soundtracks stay silent.");
    return soundAvailable;
}

void MwAudioClip::shutdownSound()
{
    soundRequested = false;
    std::lock_guard<std::mutex> lock(soundLock());
    if (!soundAvailable)
        return;
    releaseTrack(nullptr);
    CSoundSystem *system = soundSystem;
    system->DetachTracks();
    system->Shutdown();
    soundAvailable = false;
}

void MwAudioClip::releaseTrack(SoundTrack *t)
{
    std::lock_guard<std::mutex> lock(trackLock());
    std::vector<TrackEntry> &list = trackList();
    auto drop = [](const TrackEntry &e) {
        // The clip forgets the track with it, so no clip keeps a freed track.
        if (e.clip && e.clip->track == e.track)
            e.clip->track = nullptr;
        e.track->Stop();
        delete e.track;
    };
    if (t) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->track == t) {
                const TrackEntry e = *it;
                list.erase(it);
                drop(e);
                return;
            }
        }
        return;
    }
    while (!list.empty()) {
        const TrackEntry e = list.front();
        list.erase(list.begin());
        drop(e);
    }
}

// ---------------------------------------------------------------- clip

void MwAudioClip::loadSound()
{
    baseFrequency = -1;
    resolvedPath = url.getNum() > 0 ? MwPathResolver::resolve(url[0].getString(), this) : std::string();
    createTrack();
}

// A track for the resolved file (the url is resolved where the world was
// read; the sound device may open later).
void MwAudioClip::createTrack()
{
    if (!soundAvailable)
        return;
    if (SoundTrack *old = track) {
        track = nullptr;
        releaseTrack(old);
    }
    SoundTrack *t = new SoundTrack(soundSystem.load(), resolvedPath.c_str());
    if (t->GetError() != 0) {
        delete t;   // the clip plays through the fallback player
        return;
    }
    t->Prepare();
    std::lock_guard<std::mutex> lock(trackLock());
    trackList().push_back({t, this});
    track = t;
}

void MwAudioClip::attachSensors(SbBool on)
{
    if (on) {
        timeSensor->attach(&time);
        urlSensor->attach(&url);
        if (testMode)
            testModeSensor->attach(testMode);
    } else {
        timeSensor->detach();
        urlSensor->detach();
        testModeSensor->detach();
    }
}

void MwAudioClip::setVolumeAndPan(float gain, float pan)
{
    if (!track)
        return;
    track->SetVolume(static_cast<int>(10000.0f - (1.0f - gain) * 0.1f * 10000.0f));
    track->SetPan(static_cast<int>((pan - 0.5f) * 20000.0f));
}

SbBool MwAudioClip::readInstance(SoInput *in, unsigned short flags)
{
    attachSensors(FALSE);
    const SbBool ok = MwNode<MwAudioClip, SoNode>::readInstance(in, flags);
    MwRuntime::enableNotify(this, FALSE);
    loadSound();
    pendingStart = seconds(startTime);
    MwRuntime::enableNotify(this, TRUE);
    attachSensors(TRUE);
    return ok;
}

void MwAudioClip::playerStopped()
{
    if (forgetByPlayer)
        return;
    // Stopped by another clip's play or by its end: silent until a new startTime.
    pendingStart = -1.0;
    isActive.setValue(FALSE);
}

bool MwAudioClip::testModeOn() const { return testMode && testMode->getValue(); }

void MwAudioClip::stopSound()
{
    if (track)
        track->Stop();
    std::lock_guard<std::recursive_mutex> lock(playerLock());
    CMciPlayer &player = CMciPlayer::Global();
    if (player.Clip() == this)
        player.Stop();
}

// Pauses the clip's play (hold) or lets a paused one go on, on its track or
// on the fallback player when that plays this clip.
void MwAudioClip::holdSound(bool hold)
{
    if (track && hold && track->IsPlaying())
        track->Pause();
    else if (track && !hold && track->IsPaused())
        track->Continue();
    std::lock_guard<std::recursive_mutex> lock(playerLock());
    CMciPlayer &player = CMciPlayer::Global();
    if (player.Clip() == this) {
        if (hold)
            player.Pause();
        else
            player.Continue();
    }
}

// ---------------------------------------------------------------- sensors

void MwAudioClip::urlChangedCB(void *data, SoSensor *)
{
    MwAudioClip *self = static_cast<MwAudioClip *>(data);
    self->attachSensors(FALSE);
    if (self->url.getNum() > 0)
        self->loadSound();
    self->attachSensors(TRUE);
}

void MwAudioClip::startTimeChangedCB(void *data, SoSensor *)
{
    MwAudioClip *self = static_cast<MwAudioClip *>(data);
    if (!self->isActive.getValue())
        self->pendingStart = seconds(self->startTime);
}

void MwAudioClip::testModeChangedCB(void *data, SoSensor *)
{
    MwAudioClip *self = static_cast<MwAudioClip *>(data);
    if (!self->documentMode)
        return;
    if (self->testModeOn()) {
        self->stopSound();
        if (MwDocumentState::inTestMode(self->documentMode)) {
            if (!self->track && ensureSound())
                self->createTrack();
            self->pendingStart = seconds(self->startTime);
            self->isActive.setValue(FALSE);
            if (MwRuntime::realTimeField)
                self->time.connectFrom(MwRuntime::realTimeField);
        }
    } else {
        self->time.disconnect();
        self->stopSound();
        self->isActive.setValue(FALSE);
        self->pendingStart = seconds(self->startTime);
    }
}

void MwAudioClip::timeChangedCB(void *data, SoSensor *) { static_cast<MwAudioClip *>(data)->tick(); }

void MwAudioClip::tick()
{
    if (!testModeOn())
        return;
    // Only while the clip's own document runs its test; another document's
    // test, or a clip whose item was removed (kept for Undo), leaves the
    // clip paused where it was.
    if (!MwDocumentState::inTestMode(documentMode)) {
        holdSound(true);
        return;
    }
    holdSound(false);

    const double ps = pendingStart;
    const double now = seconds(time);
    const double stop = seconds(stopTime);
    bool looping = loop.getValue() != FALSE;
    const bool active = isActive.getValue() != FALSE;
    if (ps < 0.0 || (ps == 0.0 && stop == 0.0 && !active))
        return;

    // A stopTime after the start ends the play once it is reached; one at or
    // before the start is ignored.
    bool stopIt = ps == 0.0 && stop == 0.0;
    if (!stopIt && stop > ps && now >= stop) {
        stopIt = true;
        looping = false;
    }

    if (active && track && track->IsPlaying()) {
        if (baseFrequency == -1)
            baseFrequency = track->GetFrequency();
        if (baseFrequency > 0)
            track->SetFrequency(static_cast<int>(baseFrequency * pitch.getValue()));
    }
    if (!active && track && track->IsPlaying())
        stopSound();
    if (track)
        track->SetLoop(looping);

    if (stopIt && !looping) {
        stopSound();
        isActive.setValue(FALSE);
        pendingStart = -1.0;
        return;
    }

    if (active) {
        if (track) {
            if (!track->IsPlaying()) {
                stopSound();
                isActive.setValue(FALSE);
                if (!looping)
                    pendingStart = -1.0;
            }
        } else {
            // The fallback player reports the end of its play; a looping clip
            // starts again at the next tick.
            std::lock_guard<std::recursive_mutex> lock(playerLock());
            CMciPlayer &player = CMciPlayer::Global();
            if (player.Clip() == this && player.CheckEnded() && looping)
                pendingStart = ps;
        }
        return;
    }

    if (stopIt || now <= ps)
        return;
    bool started = false;
    if (track) {
        track->SetLoop(looping);
        started = track->Play();
        if (started) {
            if (baseFrequency == -1)
                baseFrequency = track->GetFrequency();
            if (baseFrequency > 0)
                track->SetFrequency(static_cast<int>(baseFrequency * pitch.getValue()));
        }
    } else {
        std::lock_guard<std::recursive_mutex> lock(playerLock());
        started = CMciPlayer::Global().Play(this);
    }
    if (started)
        isActive.setValue(TRUE);
    else
        pendingStart = -1.0;   // a sound that cannot be played is not retried every tick
}
