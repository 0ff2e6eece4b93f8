/*
 * Plays SoundTrack objects through a loopback sound system and compares what comes out with the
 * PCM that went in. File tests write a WAV image to a temporary folder, then go through Prepare,
 * Play and render, which gives interleaved stereo floats at the source rate, so output frame i can
 * be checked against input frame i. Live-stream tests build the track from a format and feed it
 * with AppendData instead. Three tests hold the process-wide refill flag, since a timer refill
 * between two reads would change the byte counts. The last test uses the default device in real
 * time.
 */
#include <cmath>
#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "MediaTestUtil.h"
#include "media/SoundTrack.h"
#include "tests/support/HangGuard.h"

using namespace mediatest;

namespace {

class SoundTrackTest : public LoopbackTest {
protected:
    // Creates the folder on the first call and numbers the files, so that several tracks in one
    // test do not share a file. The track gets a pointer to the fixture's system, which outlives
    // the locals of a test body.
    std::unique_ptr<SoundTrack> fileTrack(const WaveFormat &f, const std::vector<uint8_t> &data)
    {
        if (dir.empty())
            dir = tempDir();
        const std::string path = dir + "/t" + std::to_string(counter++) + ".wav";
        writeFile(path, wavImage(f, data));
        auto t = std::make_unique<SoundTrack>(&system, path.c_str());
        EXPECT_EQ(t->GetError(), 0);
        return t;
    }
    int counter = 0;
    std::string dir;
};

// Holds the process-wide refill flag, so the refill timers stay idle and only
// the test refills.
struct TimerRefillsOff {
    // Spins until BeginRefill grants the flag. Calling Refill directly still works while it is
    // held, which the tests below rely on.
    TimerRefillsOff()
    {
        while (!SoundTrack::BeginRefill()) {
        }
    }
    // Released by the destructor, so an ASSERT that leaves the test early still gives the flag
    // back.
    ~TimerRefillsOff() { SoundTrack::EndRefill(); }
};

}  // namespace

TEST_F(SoundTrackTest, VolumeReachesTheDeviceAsAttenuation)
{
    const auto data = stereoPattern(2000);
    for (int volume : {12000, 8000}) {
        auto t = fileTrack(pcmFormat(2, 11025, 16), data);
        ASSERT_TRUE(t->Prepare());
        ASSERT_TRUE(t->SetVolume(volume));
        EXPECT_EQ(t->GetVolume(), std::min(volume, 10000));
        ASSERT_TRUE(t->Play());
        const auto out = render(system, 1000);
        // Volume counts hundredths of a decibel below 10000: 8000 is 2000 steps or 20 dB down, and
        // 10^(-20/20) is 0.1. 12000 is clamped to full level.
        const double gain = volume >= 10000 ? 1.0 : 0.1;   // 8000: -20 dB
        for (int i = 0; i < 1000; ++i) {
            int16_t l;
            std::memcpy(&l, &data[size_t(i) * 4], 2);
            // Scaling by 32768 brings the float back to 16-bit units. Full level must match almost
            // exactly; an attenuated sample may be off by one unit.
            ASSERT_NEAR(out[size_t(i) * 2] * 32768.0, l * gain, volume >= 10000 ? 0.01 : 1.0)
                << "volume " << volume << " frame " << i;
        }
    }
}

TEST_F(SoundTrackTest, ControlsClampAndSurviveANewBuffer)
{
    auto t = fileTrack(pcmFormat(2, 11025, 16), stereoPattern(1000));
    EXPECT_FALSE(t->SetVolume(5000));   // not prepared: nothing changes
    // Each of these lies one below its valid range, so it cannot be mistaken for a real volume (0
    // to 10000) or pan (-10000 to 10000).
    EXPECT_EQ(t->GetVolume(), -1);
    EXPECT_EQ(t->GetPan(), -10001);
    ASSERT_TRUE(t->Prepare());
    EXPECT_EQ(t->GetVolume(), 10000);
    EXPECT_EQ(t->GetFrequency(), 11025);

    // Out-of-range values are accepted and clamped, not refused: the frequency ends up within 100
    // to 44100.
    ASSERT_TRUE(t->SetFrequency(50));
    EXPECT_EQ(t->GetFrequency(), 100);
    ASSERT_TRUE(t->SetFrequency(96000));
    EXPECT_EQ(t->GetFrequency(), 44100);
    ASSERT_TRUE(t->SetPan(-20000));
    EXPECT_EQ(t->GetPan(), -10000);
    ASSERT_TRUE(t->SetPan(20000));
    EXPECT_EQ(t->GetPan(), 10000);
    ASSERT_TRUE(t->SetVolume(-5));
    EXPECT_EQ(t->GetVolume(), 0);

    // Volume and frequency differ from what the first Prepare gave, so finding them after the
    // second one shows that the track keeps its settings and applies them to the new buffer.
    ASSERT_TRUE(t->SetVolume(7000));
    ASSERT_TRUE(t->SetPan(-300));
    ASSERT_TRUE(t->SetFrequency(8000));
    ASSERT_TRUE(t->ReleaseBuffer());
    ASSERT_TRUE(t->Prepare());
    EXPECT_EQ(t->GetVolume(), 7000);
    EXPECT_EQ(t->GetPan(), -300);
    EXPECT_EQ(t->GetFrequency(), 8000);
}

TEST_F(SoundTrackTest, FullPanSilencesTheOtherChannel)
{
    auto t = fileTrack(pcmFormat(2, 11025, 16), stereoPattern(2000));
    ASSERT_TRUE(t->Prepare());
    ASSERT_TRUE(t->SetPan(10000));
    ASSERT_TRUE(t->Play());
    const auto out = render(system, 500);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(toSample(out[size_t(i) * 2]), 0) << i;
        ASSERT_NE(toSample(out[size_t(i) * 2 + 1]), 0) << i;
    }
}

TEST_F(SoundTrackTest, ErrorCodesStickUntilReleased)
{
    auto t = fileTrack(pcmFormat(1, 11025, 8), std::vector<uint8_t>(500, 0x80));
    ASSERT_TRUE(t->Prepare());
    // The first error stays: Continue sets 14, WriteBuffer cannot overwrite it, and Play fails
    // while it stands. ReleaseBuffer clears it but gives up the buffer too, so Prepare has to run
    // again before Play.
    EXPECT_FALSE(t->Continue());   // not paused
    EXPECT_EQ(t->GetError(), 14);
    EXPECT_FALSE(t->WriteBuffer(nullptr, 0));
    EXPECT_EQ(t->GetError(), 14);   // not replaced by 10
    EXPECT_FALSE(t->Play());
    EXPECT_TRUE(t->ReleaseBuffer());
    EXPECT_EQ(t->GetError(), 0);
    ASSERT_TRUE(t->Prepare());
    ASSERT_TRUE(t->Play());
    EXPECT_TRUE(t->IsPlaying());
    ASSERT_TRUE(t->Pause());
    EXPECT_TRUE(t->IsPaused());
    EXPECT_FALSE(t->IsPlaying());
    EXPECT_TRUE(t->Continue());
    EXPECT_TRUE(t->IsPlaying());

    SoundTrack bad(&system, "/nonexistent.wav");
    EXPECT_TRUE(bad.ReleaseBuffer());
    EXPECT_EQ(bad.GetError(), 1);   // 1 survives a release
    EXPECT_FALSE(bad.Prepare());
}

TEST_F(SoundTrackTest, ShortClipPlaysOnceAndStops)
{
    const auto data = stereoPattern(3000);
    auto t = fileTrack(pcmFormat(2, 11025, 16), data);
    ASSERT_TRUE(t->Prepare());
    t->SetLoop(false);
    ASSERT_TRUE(t->Play());
    const auto out = render(system, 3500);
    for (int i = 0; i < 3500; ++i) {
        int16_t l = 0;
        if (i < 3000)
            std::memcpy(&l, &data[size_t(i) * 4], 2);
        ASSERT_EQ(toSample(out[size_t(i) * 2]), l) << i;
    }
    EXPECT_FALSE(t->IsPlaying());
}

TEST_F(SoundTrackTest, LoopingStreamWrapsWithoutSilence)
{
    const int frames = 17500;   // 70,000 bytes: streamed
    const auto data = stereoPattern(frames);
    auto t = fileTrack(pcmFormat(2, 11025, 16), data);
    ASSERT_TRUE(t->IsStreamed());
    ASSERT_TRUE(t->Prepare());
    t->SetLoop(true);
    ASSERT_TRUE(t->Play());
    // Two full passes and the start of a third, 38,000 frames. The modulo below maps frame 17,500
    // back to source frame 0, so a silent or dropped frame at a seam shifts the comparison and
    // fails.
    const int total = 2 * frames + 3000;
    const auto out = render(system, total, t.get());
    for (int i = 0; i < total; ++i) {
        int16_t l, r;
        std::memcpy(&l, &data[size_t(i % frames) * 4], 2);
        std::memcpy(&r, &data[size_t(i % frames) * 4 + 2], 2);
        ASSERT_EQ(toSample(out[size_t(i) * 2]), l) << "frame " << i;
        ASSERT_EQ(toSample(out[size_t(i) * 2 + 1]), r) << "frame " << i;
    }
    EXPECT_TRUE(t->IsPlaying());
}

TEST_F(SoundTrackTest, StreamEndsWithThreeSilentChunks)
{
    struct Case {
        int channels, bits;
    };
    for (const Case c : {Case{2, 16}, Case{1, 8}}) {
        SCOPED_TRACE(c.bits);
        const int bytes = 70000;
        std::vector<uint8_t> data = c.bits == 16 ? stereoPattern(bytes / 4) : std::vector<uint8_t>(bytes);
        // 8-bit PCM is unsigned with 0x80 as silence, so a vector left at zero would not be
        // silent. The values 0x90 to 0x9F are easy to tell from the silence that follows.
        if (c.bits == 8)
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = uint8_t(0x90 + i % 16);   // never the silence level
        auto t = fileTrack(pcmFormat(c.channels, 11025, c.bits), data);
        ASSERT_TRUE(t->Prepare());
        t->SetLoop(false);
        ASSERT_TRUE(t->Play());
        const int frames = bytes / (c.channels * c.bits / 8);
        std::vector<float> out;
        int maxWritten = 0;
        bool stopped = false;
        for (int step = 0; step < 2000 && !stopped; ++step) {
            const auto part = render(system, 256);
            out.insert(out.end(), part.begin(), part.end());
            t->Refill();
            if (!t->IsPlaying())
                stopped = true;
            else
                maxWritten = std::max(maxWritten, t->Written());
        }
        ASSERT_TRUE(stopped);
        // Three chunks of 16,000 silent bytes follow the sound: 70,000 + 48,000 = 118,000.
        EXPECT_EQ(maxWritten, bytes + 3 * 16000);
        const int played = int(out.size() / 2);
        // More than one silent chunk must have been played before the stop, which shows that the
        // end of the sound was not cut off. For 16-bit stereo that is 17,500 + 4,000 frames.
        ASSERT_GT(played, frames + 16000 / (c.channels * c.bits / 8));
        for (int i = 0; i < frames; ++i)
            ASSERT_NE(toSample(out[size_t(i) * 2]), 0) << i;
        for (int i = frames; i < played; ++i)
            ASSERT_EQ(toSample(out[size_t(i) * 2]), 0) << i;
    }
}

TEST_F(SoundTrackTest, RefillsOnlyBelowHalfABufferQueued)
{
    TimerRefillsOff off;
    auto t = fileTrack(pcmFormat(2, 11025, 16), stereoPattern(30000));
    ASSERT_TRUE(t->Prepare());
    ASSERT_TRUE(t->Play());
    EXPECT_EQ(t->QueuedBytes(), 64000);
    int written = t->Written();
    // A pass plays 64 frames or 256 bytes, so sinking from 64,000 to below 32,000 takes about 126
    // passes, within the limit of 200. Until then Refill must write nothing.
    for (int guard = 0; guard < 200 && t->QueuedBytes() >= 32000; ++guard) {
        t->Refill();
        ASSERT_EQ(t->Written(), written);
        render(system, 64);
    }
    ASSERT_LT(t->QueuedBytes(), 32000);
    t->Refill();
    EXPECT_EQ(t->Written(), written + 16000);
    EXPECT_GE(t->QueuedBytes(), 32000);
    t->Refill();
    EXPECT_EQ(t->Written(), written + 16000);
}

TEST_F(SoundTrackTest, LiveStreamRing)
{
    TimerRefillsOff off;
    const WaveFormat f = pcmFormat(2, 11025, 16);
    SoundTrack t(&system, &f, 1000);   // the ring is never below 128,000 bytes
    ASSERT_EQ(t.GetError(), 0);
    EXPECT_EQ(t.FreeSpace(), 128000u);
    std::vector<uint8_t> bytes(130000, 7);

    EXPECT_FALSE(t.Prepare());          // nothing delivered yet
    EXPECT_TRUE(t.AppendData(bytes.data(), 63999));
    EXPECT_FALSE(t.IsLoaded());
    EXPECT_TRUE(t.AppendData(bytes.data(), 1));
    EXPECT_TRUE(t.IsLoaded());
    EXPECT_TRUE(t.AppendData(bytes.data(), 56000));
    EXPECT_FALSE(t.AppendData(bytes.data(), 8001));   // larger than the free space
    EXPECT_EQ(t.FreeSpace(), 8000u);                  // nothing of it stored
    EXPECT_FALSE(t.AppendData(bytes.data(), 0));

    // Stopped: refills hold until half a buffer has arrived again.
    ASSERT_TRUE(t.Prepare());
    EXPECT_EQ(t.Written(), 16000);
    ASSERT_TRUE(t.Play());
    // Stop discards both the ring's content and the queued sound, so playing on needs fresh data.
    ASSERT_TRUE(t.Stop());
    EXPECT_TRUE(t.IsHeld());
    EXPECT_EQ(t.FreeSpace(), 128000u);
    EXPECT_EQ(t.QueuedBytes(), 0);
    // The hold ends at 32,000 bytes, half of the 64,000-byte buffer. AppendData itself lifts it,
    // and the next Refill writes the first chunk.
    EXPECT_TRUE(t.AppendData(bytes.data(), 31999));
    t.Refill();
    EXPECT_EQ(t.Written(), 0);
    EXPECT_TRUE(t.AppendData(bytes.data(), 1));
    EXPECT_FALSE(t.IsHeld());
    t.Refill();
    EXPECT_EQ(t.Written(), 16000);
}

TEST_F(SoundTrackTest, LiveStreamUnderrunWritesHalfABufferOfSilence)
{
    TimerRefillsOff off;
    const WaveFormat f = pcmFormat(2, 11025, 16);
    SoundTrack t(&system, &f, 128000);
    std::vector<uint8_t> bytes = stereoPattern(16000);
    ASSERT_TRUE(t.AppendData(bytes.data(), 64000));
    ASSERT_TRUE(t.Prepare());
    ASSERT_TRUE(t.Play());
    for (int guard = 0; guard < 2000 && t.FreeSpace() < 128000 - 99; ++guard)
        render(system, 128, &t);
    ASSERT_GE(t.FreeSpace(), 128000u - 99);
    // The track is no longer passed to render, so the queue sinks below half, the point at which
    // Refill acts.
    for (int guard = 0; guard < 2000 && t.QueuedBytes() >= 32000; ++guard)
        render(system, 64);
    const int written = t.Written();
    // With the ring drained, one Refill writes 32,000 bytes, twice a normal chunk. Unlike a file
    // track at its end, a live stream must go on playing, since more data may still arrive.
    t.Refill();
    EXPECT_EQ(t.Written(), written + 32000);
    // The silence is heard after the last delivered bytes, and the stream keeps playing.
    render(system, 2000);
    EXPECT_TRUE(t.IsPlaying());
}

TEST_F(SoundTrackTest, RestartOfTheSoundSystemRestoresTracks)
{
    auto playing = fileTrack(pcmFormat(2, 11025, 16), stereoPattern(10000));
    auto paused = fileTrack(pcmFormat(2, 11025, 16), stereoPattern(10000));
    auto idle = fileTrack(pcmFormat(2, 11025, 16), stereoPattern(10000));
    for (auto *t : {playing.get(), paused.get(), idle.get()})
        ASSERT_TRUE(t->Prepare());
    playing->SetLoop(true);
    ASSERT_TRUE(playing->Play());
    ASSERT_TRUE(paused->Play());
    render(system, 1000);
    ASSERT_TRUE(paused->Pause());

    ASSERT_TRUE(system.Shutdown());
    ASSERT_TRUE(system.Shutdown());   // a second one keeps what the first saved
    EXPECT_FALSE(playing->IsReady());
    // The failed Prepare must not disturb the saved state, from which InitLoopback restores the
    // tracks without any call on the tracks themselves.
    EXPECT_FALSE(playing->Prepare());   // no device
    ASSERT_TRUE(system.InitLoopback());

    EXPECT_TRUE(playing->IsPlaying());
    EXPECT_TRUE(paused->IsPaused());
    EXPECT_FALSE(paused->IsPlaying());
    EXPECT_TRUE(idle->IsReady());
    EXPECT_FALSE(idle->IsPlaying());
    // The playing one carries on from where it stood.
    render(system, 500);
    EXPECT_GT(playing->PlayedBytes(), 0);
}

TEST_F(SoundTrackTest, DetachedTracksLeaveTheList)
{
    auto t = fileTrack(pcmFormat(1, 11025, 8), std::vector<uint8_t>(500, 0x80));
    ASSERT_TRUE(t->Prepare());
    // Detaching drops the track from the system's list, so RemoveTrack finds no entry and the
    // destructor has to cope with the same.
    ASSERT_TRUE(system.DetachTracks());
    EXPECT_FALSE(t->IsReady());
    EXPECT_FALSE(system.RemoveTrack(t.get()));
    t.reset();   // no complaint about a missing list entry
    ASSERT_TRUE(system.Shutdown());
}

TEST(SoundSystemDefaultDevice, PlaysInRealTimeWithTheNullDriver)
{
    // Opens the real default output, so there is no render call: the device pulls the sound by
    // itself.
    CSoundSystem system;
    if (!system.Init())
        GTEST_SKIP() << "no output device";
    EXPECT_TRUE(system.Init());   // already ready
    const std::string dir = tempDir();
    writeFile(dir + "/short.wav", wavImage(pcmFormat(1, 11025, 8), std::vector<uint8_t>(1100, 0x90)));
    SoundTrack t(&system, (dir + "/short.wav").c_str());
    ASSERT_TRUE(t.Prepare());
    ASSERT_TRUE(t.Play());
    EXPECT_TRUE(t.IsPlaying());
    // A tenth of a second of sound ends by itself.
    qbtest::pollUntil([&] { return !t.IsPlaying(); }, 10);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(system.Shutdown());
    EXPECT_FALSE(system.IsReady());
}
