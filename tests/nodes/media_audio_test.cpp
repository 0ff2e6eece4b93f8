// AudioClip and Sound in test mode, on the real sound system: a loopback
// device that plays only as far as a test renders it, so the end of a sound
// comes exactly when the test says.
#include "core/MwRuntime.h"
#include "media/CMciPlayer.h"
#include "media/CSoundSystem.h"
#include "media/SoundDevice.h"
#include "media/SoundTrack.h"
#include "nodes/MwAudioClip.h"
#include "nodes/MwSound.h"
#include "tests/media/MediaTestUtil.h"
#include "tests/support/QbTest.h"
#include "tests/support/HangGuard.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

SoSFBool *testModeField() { return static_cast<SoSFBool *>(SoDB::getGlobalField(SbName("MwTestMode"))); }

// A WAV file of `samples` 8-bit mono samples at `rate`, none of them silent.
void writeWav(const std::string &path, int rate, int samples)
{
    std::vector<uint8_t> data(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        data[size_t(i)] = (i & 1) ? 0xC0 : 0x40;
    mediatest::writeFile(path, mediatest::wavImage(mediatest::pcmFormat(1, rate, 8), data));
}

class AudioClipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoDB::setRealTimeInterval(SbTime::zero());   // the tests drive the clock
        if (!MwAudioClip::soundAvailable) {
            ASSERT_TRUE(CSoundSystem::Global().InitLoopback());
            MwAudioClip::initSound();
        }
        ASSERT_TRUE(MwAudioClip::soundAvailable);
        dir = qbtest::makeTempFolder();
        writeWav(dir + "/beep.wav", 11025, 2205);   // 0.2 s
        root = new SoSeparator;
        root->ref();
        setNow(0.5);
    }
    void TearDown() override
    {
        testModeField()->setValue(FALSE);
        qbtest::drainSensors();
        root->unref();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Reads a world holding `body` from the temp folder, so urls are relative
    // to it; returns its first clip with this test's document word.
    MwAudioClip *clip(const std::string &body)
    {
        const std::string path = dir + "/world" + std::to_string(worlds++) + ".wrl";
        std::ofstream(path) << "#VRML V2.0 utf8\n" << body << "\n";
        SoNode *world = MwRuntime::readFile(path.c_str(), FALSE);
        EXPECT_NE(world, nullptr);
        if (!world)
            return nullptr;
        root->addChild(world);
        MwAudioClip *c = findClip(world);
        if (c)
            c->documentMode = &runMode;
        return c;
    }
    static MwAudioClip *findClip(SoNode *n)
    {
        if (n->isOfType(MwAudioClip::getClassTypeId()))
            return static_cast<MwAudioClip *>(n);
        if (n->isOfType(MwSound::getClassTypeId()))
            return findClip(static_cast<MwSound *>(n)->source.getValue());
        if (n->isOfType(SoGroup::getClassTypeId()))
            for (int i = 0; i < static_cast<SoGroup *>(n)->getNumChildren(); i++)
                if (MwAudioClip *c = findClip(static_cast<SoGroup *>(n)->getChild(i)))
                    return c;
        return nullptr;
    }
    void setNow(double t)
    {
        MwRuntime::realTimeField->setValue(SbTime(t));
        qbtest::drainSensors();
    }
    void testMode(bool on)
    {
        runMode = on ? 5 : 0;
        testModeField()->setValue(on ? TRUE : FALSE);
        qbtest::drainSensors();
    }
    // Plays the loopback device for `seconds` of its 11,025 Hz mix.
    static void play(double seconds) { mediatest::render(CSoundSystem::Global(), int(seconds * 11025)); }

    std::string dir;
    SoSeparator *root = nullptr;
    int runMode = 0;
    int worlds = 0;
};

}  // namespace

TEST_F(AudioClipTest, PlaysOnceFromItsStartTimeThenStaysSilentUntilANewStartTime)
{
    MwAudioClip *c = clip("AudioClip { url \"beep.wav\" startTime 1 stopTime 0 }");
    ASSERT_TRUE(c && c->track);   // url resolved against the world's folder
    EXPECT_EQ(c->playerFileName(), dir + "/beep.wav");

    setNow(2);
    EXPECT_FALSE(c->isActive.getValue()) << "nothing plays outside test mode";
    testMode(true);
    setNow(2.1);
    EXPECT_TRUE(c->isActive.getValue());
    EXPECT_TRUE(c->track->IsPlaying());

    play(0.3);   // past the end of the 0.2 s sound
    setNow(2.2);
    EXPECT_FALSE(c->isActive.getValue());
    EXPECT_EQ(c->pendingStart, -1.0);
    setNow(2.3);
    EXPECT_FALSE(c->isActive.getValue());
    EXPECT_FALSE(c->track->IsPlaying());

    c->startTime.setValue(SbTime(3.0));
    setNow(2.9);
    EXPECT_FALSE(c->isActive.getValue());
    setNow(3.1);
    EXPECT_TRUE(c->isActive.getValue());
    EXPECT_TRUE(c->track->IsPlaying());
}

TEST_F(AudioClipTest, LoopRepeatsUntilStopTimeIsReached)
{
    MwAudioClip *c = clip("AudioClip { url \"beep.wav\" startTime 1 loop TRUE }");
    ASSERT_TRUE(c && c->track);
    testMode(true);
    setNow(1.5);
    ASSERT_TRUE(c->isActive.getValue());
    play(0.5);   // two and a half times the sound
    setNow(1.6);
    EXPECT_TRUE(c->isActive.getValue());
    EXPECT_TRUE(c->track->IsPlaying());

    c->stopTime.setValue(SbTime(1.6));   // the current time
    setNow(1.7);
    EXPECT_FALSE(c->isActive.getValue());
    EXPECT_FALSE(c->track->IsPlaying());
}

TEST_F(AudioClipTest, StartAndStopTimes)
{
    struct Case {
        double start, stop;
        double event;    // a startTime event before the ticks (< 0: none)
        const char *expected;   // isActive at the ticks 1.5, 4, 6, 11
    };
    const Case cases[] = {
        {0, 0, -1, "0000"},    // silent without a startTime event
        {0, 0, 3, "0111"},     // ... and starts after one
        {1, 10, -1, "1110"},   // plays from the start until stopTime is reached
        {1, 0.5, -1, "1111"},  // a stopTime before the start is ignored
        {5, 3, -1, "0011"},
        {12, 11, -1, "0000"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.start) + " " + std::to_string(k.stop) + " " + std::to_string(k.event));
        testMode(false);
        setNow(0.5);
        MwAudioClip *c = clip("AudioClip { url \"beep.wav\" startTime " + std::to_string(k.start) + " stopTime " +
                              std::to_string(k.stop) + " }");
        ASSERT_TRUE(c && c->track);
        testMode(true);
        if (k.event >= 0)
            c->startTime.setValue(SbTime(k.event));
        std::string seen;
        for (double t : {1.5, 4.0, 6.0, 11.0}) {
            setNow(t);   // the loopback device plays nothing meanwhile: no sound ends
            seen += c->isActive.getValue() ? '1' : '0';
        }
        EXPECT_EQ(seen, k.expected);
        root->removeAllChildren();
    }
}

TEST_F(AudioClipTest, PitchScalesTheBaseFrequency)
{
    const std::pair<float, int> cases[] = {{1, 11025}, {2, 22050}, {10, 44100}, {0.001f, 100}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.first);
        testMode(false);
        MwAudioClip *c = clip("AudioClip { url \"beep.wav\" startTime 0.1 pitch " + std::to_string(k.first) + " }");
        ASSERT_TRUE(c && c->track);
        testMode(true);
        setNow(0.6);
        ASSERT_TRUE(c->isActive.getValue());
        setNow(0.7);
        EXPECT_EQ(c->baseFrequency, 11025);
        EXPECT_EQ(c->track->GetFrequency(), k.second);
        root->removeAllChildren();
    }
}

TEST_F(AudioClipTest, TestModeAndTheDocumentWord)
{
    MwAudioClip *c = clip("AudioClip { url \"beep.wav\" startTime 0.1 loop TRUE }");
    MwAudioClip *orphan = clip("AudioClip { url \"beep.wav\" startTime 0.1 }");
    ASSERT_TRUE(c && c->track && orphan);
    orphan->documentMode = nullptr;   // no tree item: never plays
    testMode(true);
    setNow(1);
    ASSERT_TRUE(c->isActive.getValue());
    EXPECT_FALSE(orphan->isActive.getValue());

    // The clip's document leaves test mode while another document keeps it.
    runMode = 0;
    setNow(1.1);
    EXPECT_TRUE(c->track->IsPaused());
    EXPECT_FALSE(c->track->IsPlaying());
    runMode = 5;
    setNow(1.2);
    EXPECT_FALSE(c->track->IsPaused());
    EXPECT_TRUE(c->track->IsPlaying());
    EXPECT_TRUE(c->isActive.getValue());

    testMode(false);
    EXPECT_FALSE(c->isActive.getValue());
    EXPECT_FALSE(c->track->IsPlaying());
    EXPECT_FALSE(orphan->isActive.getValue());
    setNow(2);
    EXPECT_FALSE(c->isActive.getValue());
    // Back in test mode the clip starts again from its startTime.
    testMode(true);
    setNow(2.1);
    EXPECT_TRUE(c->isActive.getValue());
}

// Sounds that are not WAV files play through the shared fallback player.
class FallbackPlayerTest : public AudioClipTest {
protected:
    void SetUp() override
    {
        AudioClipTest::SetUp();
        mediatest::MovieSpec spec;
        spec.frames = 0;   // sound only
        spec.audioSeconds = 0.3;
        ASSERT_TRUE(mediatest::writeMovie(dir + "/tune.nut", spec));
        ASSERT_TRUE(mediatest::writeMovie(dir + "/song.nut", spec));
    }
};

TEST_F(FallbackPlayerTest, PlaysToTheReportedEnd)
{
    MwAudioClip *c = clip("AudioClip { url \"tune.nut\" startTime 0.1 }");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->track, nullptr);
    testMode(true);
    setNow(1);
    EXPECT_TRUE(c->isActive.getValue());
    EXPECT_EQ(CMciPlayer::Global().Clip(), c);
    setNow(1.1);
    EXPECT_TRUE(c->isActive.getValue());
    play(0.5);
    setNow(1.2);
    EXPECT_FALSE(c->isActive.getValue());
    EXPECT_FALSE(CMciPlayer::Global().IsOpen());
    setNow(1.3);
    EXPECT_FALSE(c->isActive.getValue()) << "an ended play is not started again";
}

TEST_F(FallbackPlayerTest, SecondClipStopsTheFirstAndAMissingFileNeverPlays)
{
    MwAudioClip *first = clip("AudioClip { url \"tune.nut\" startTime 1.2 }");
    MwAudioClip *second = clip("AudioClip { url \"song.nut\" startTime 1.8 }");
    MwAudioClip *missing = clip("AudioClip { url \"nothing.mid\" startTime 0.1 }");
    ASSERT_TRUE(first && second && missing);
    testMode(true);
    setNow(1);
    EXPECT_FALSE(missing->isActive.getValue());
    EXPECT_EQ(missing->pendingStart, -1.0) << "not tried again at every tick";
    setNow(1.5);
    EXPECT_TRUE(first->isActive.getValue());
    setNow(2);
    EXPECT_TRUE(second->isActive.getValue());
    EXPECT_FALSE(first->isActive.getValue());
    setNow(2.1);
    setNow(2.2);
    EXPECT_FALSE(first->isActive.getValue()) << "the first clip does not take the player back";
    EXPECT_TRUE(second->isActive.getValue());
    EXPECT_EQ(CMciPlayer::Global().Clip(), second);

    // A clip destroyed while it plays leaves the player without it.
    root->removeAllChildren();
    EXPECT_FALSE(CMciPlayer::Global().IsOpen());
    EXPECT_EQ(CMciPlayer::Global().Clip(), nullptr);
}

TEST_F(AudioClipTest, SoundSetsGainAndPanOfItsClip)
{
    SoNode *world = nullptr;
    MwAudioClip *c = clip("Sound { source AudioClip { url \"beep.wav\" } }");
    ASSERT_TRUE(c && c->track);
    world = root->getChild(0);
    MwSound *s = static_cast<MwSound *>(static_cast<SoGroup *>(world)->getChild(0));
    ASSERT_TRUE(s->isOfType(MwSound::getClassTypeId()));

    s->listenFrom(SbVec3f(0, 0, 5));   // straight ahead, between the ellipses
    EXPECT_NEAR(s->gain, 1.0f - 4.0f / 9.0f, 1e-5);
    EXPECT_EQ(c->track->GetVolume(), 9555);
    EXPECT_EQ(c->track->GetPan(), 0);

    struct Case {
        SbVec3f eye;
        int volume, pan;
    };
    const Case cases[] = {
        {SbVec3f(0, 0, 0.5f), 10000, 0},   // inside the inner ellipse
        {SbVec3f(0, 0, 20), 9000, 0},      // beyond the outer one
        {SbVec3f(5, 0, 0), 9555, 10000},   // to the right: side = up x direction
        {SbVec3f(-5, 0, 0), 9555, -10000},
    };
    for (const Case &k : cases) {
        s->listenFrom(k.eye);
        EXPECT_EQ(c->track->GetVolume(), k.volume) << k.eye[0] << " " << k.eye[2];
        EXPECT_EQ(c->track->GetPan(), k.pan) << k.eye[0] << " " << k.eye[2];
    }

    // A listener at the location leaves the clip as it was.
    s->listenFrom(SbVec3f(0, 0, 5));
    s->listenFrom(SbVec3f(0, 0, 0));
    EXPECT_EQ(s->gain, 1.0f);
    EXPECT_EQ(s->pan, 0.5f);
    EXPECT_EQ(c->track->GetVolume(), 9555);

    // An up direction has no side: the sound stays centred.
    s->direction.setValue(0, 1, 0);
    s->listenFrom(SbVec3f(3, 4, 0));
    EXPECT_EQ(c->track->GetPan(), 0);
}

TEST_F(AudioClipTest, FieldsAreReadAndWritten)
{
    SoNode *n = qbtest::parseOne(
        "Sound { intensity 0.5 priority 0.25 spatialize FALSE source AudioClip { description \"bell\" pitch 2 } }");
    ASSERT_TRUE(n && n->isOfType(MwSound::getClassTypeId()));
    const std::string text = qbtest::write(n);
    for (const char *want : {"intensity 0.5", "priority 0.25", "spatialize FALSE", "AudioClip", "description \"bell\"",
                             "pitch 2"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    for (const char *never : {"time ", "isActive", "duration_changed"})
        EXPECT_EQ(text.find(never), std::string::npos) << never << "\n" << text;
    n->unref();
}

TEST_F(AudioClipTest, SoundSystemStartsAndStopsOnceAndTracksGoWithIt)
{
    MwAudioClip *c = clip("AudioClip { url \"beep.wav\" startTime 0.1 }");
    ASSERT_TRUE(c && c->track);
    MwAudioClip::initSound();   // again: nothing changes
    EXPECT_TRUE(MwAudioClip::soundAvailable);
    EXPECT_EQ(MwAudioClip::soundSystem.load(), &CSoundSystem::Global());

    MwAudioClip::shutdownSound();
    EXPECT_FALSE(MwAudioClip::soundAvailable);
    EXPECT_EQ(c->track, nullptr) << "the clip forgets the deleted track";
    MwAudioClip::shutdownSound();
    EXPECT_FALSE(CSoundSystem::Global().IsReady());

    // Without sound the clip ticks safely (the fallback player cannot play it).
    testMode(true);
    setNow(1);
    EXPECT_FALSE(c->isActive.getValue());
    testMode(false);
}

// End to end on the default device (OpenAL's null output here): the clip
// plays in real time until its sound ends.
TEST_F(AudioClipTest, PlaysOnTheDefaultDeviceToItsEnd)
{
    MwAudioClip::shutdownSound();
    MwAudioClip::initSound();
    ASSERT_TRUE(MwAudioClip::soundAvailable);
    ASSERT_FALSE(CSoundSystem::Global().Device()->isLoopback());
    MwAudioClip *c = clip("AudioClip { url \"beep.wav\" startTime 0.1 }");
    ASSERT_TRUE(c && c->track);
    testMode(true);
    setNow(1);
    ASSERT_TRUE(c->isActive.getValue());
    double t = 1;
    qbtest::pollUntil([&] { return !c->isActive.getValue(); }, 20, [&] { setNow(t += 0.02); });
    EXPECT_FALSE(c->isActive.getValue());
    testMode(false);
    root->removeAllChildren();
    MwAudioClip::shutdownSound();   // the next test starts the loopback device again
}

// The editor only asks for sound at start-up: the device opens when a world
// first plays sound, and a read world opens nothing.
TEST_F(AudioClipTest, RequestedSoundOpensWhenTestModeFirstPlaysAClip)
{
    MwAudioClip::shutdownSound();
    MwAudioClip::requestSound();
    MwAudioClip *c = clip("AudioClip { url \"beep.wav\" startTime 0.1 }");
    ASSERT_TRUE(c);
    EXPECT_FALSE(CSoundSystem::Global().IsReady());
    EXPECT_EQ(c->track, nullptr);
    testMode(true);
    EXPECT_TRUE(MwAudioClip::soundAvailable);
    EXPECT_NE(c->track, nullptr);
    setNow(1);
    EXPECT_TRUE(c->isActive.getValue());
    testMode(false);
    root->removeAllChildren();
    MwAudioClip::shutdownSound();
    EXPECT_FALSE(MwAudioClip::ensureSound()) << "no request: nothing opens";
}
