/*
 * Checks how CAudioCalls turns delivered PCM bytes into a playing SoundTrack. The fixture agrees a
 * format with CheckFormat and then makes the track with CreateTrack, in that order, on a loopback
 * device. Tests push bytes through DeliverData and read back the delivered count, the clock and
 * the state of the track. Sound starts once more than 64,000 bytes have come in. TimerRefillsOff
 * holds off refills where a test needs an exact or a full ring.
 */
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "MediaTestUtil.h"
#include "media/CAudioCalls.h"
#include "media/SoundTrack.h"
#include "tests/support/HangGuard.h"

using namespace mediatest;

namespace {

class AudioCallsTest : public LoopbackTest {
protected:
    void SetUp() override
    {
        // The base must publish the sound system first: CreateTrack gives 0 even without one, as
        // the last test shows, and the track would then be null.
        LoopbackTest::SetUp();
        format = pcmFormat(2, 11025, 16);
        ASSERT_EQ(calls.CheckFormat(&format), 0);
        ASSERT_EQ(calls.CreateTrack(), 0);
        ASSERT_NE(calls.Track(), nullptr);
    }
    void deliver(unsigned bytes)
    {
        std::vector<uint8_t> data(bytes, 1);
        calls.DeliverData(data.data(), bytes, 0);
    }
    WaveFormat format;
    CAudioCalls calls;
};

struct TimerRefillsOff {
    // Spins until BeginRefill grants the claim, so a finished object always holds it; the
    // destructor gives it back with one EndRefill.
    TimerRefillsOff()
    {
        while (!SoundTrack::BeginRefill()) {
        }
    }
    ~TimerRefillsOff() { SoundTrack::EndRefill(); }
};

}  // namespace

TEST_F(AudioCallsTest, PlaybackStartsAfterSixtyFourThousandBytes)
{
    for (int i = 0; i < 4; ++i)
        deliver(16000);
    EXPECT_EQ(calls.Delivered(), 64000u);
    EXPECT_FALSE(calls.Track()->IsPlaying());
    EXPECT_FALSE(calls.Started());
    // The threshold must be passed, not just reached: 4 x 16,000 is exactly 64,000 and stays
    // silent, and one more stereo frame of 4 bytes starts the track.
    deliver(4);
    EXPECT_TRUE(calls.Track()->IsPlaying());
    EXPECT_TRUE(calls.Started());
    EXPECT_TRUE(calls.Playing());
}

TEST_F(AudioCallsTest, ClockNeverReadsZeroNorRunsBack)
{
    EXPECT_EQ(calls.UpdateClock(), 1);
    deliver(64004);
    SoundTrack *track = calls.Track();
    ASSERT_TRUE(track->IsPlaying());
    render(system, 5512, track);   // half a second
    const int clock = calls.UpdateClock();
    // 5,512 frames at 11,025 Hz are 500 ms, added to the 1 the clock starts from.
    EXPECT_NEAR(clock, 501, 30);

    calls.BeginPlay();               // a restart: the ring is emptied
    EXPECT_FALSE(track->IsPlaying());
    EXPECT_EQ(calls.UpdateClock(), clock);
    deliver(64000);
    EXPECT_EQ(calls.UpdateClock(), clock);
    EXPECT_FALSE(track->IsPlaying());
    deliver(4);
    EXPECT_TRUE(track->IsPlaying());
    EXPECT_GE(calls.UpdateClock(), clock);
    render(system, 1102, track);
    EXPECT_GT(calls.UpdateClock(), clock);
}

TEST_F(AudioCallsTest, RefusedFormatKeepsTheTrack)
{
    SoundTrack *track = calls.Track();
    WaveFormat adpcm = format;
    adpcm.formatTag = 2;
    EXPECT_EQ(calls.CheckFormat(&adpcm), 1);
    EXPECT_EQ(calls.Track(), track);
    // A null format is no error and leaves the track alone, unlike an accepted PCM format, which
    // drops it.
    EXPECT_EQ(calls.CheckFormat(nullptr), 0);
    EXPECT_EQ(calls.Track(), track);
    EXPECT_EQ(calls.CheckFormat(&format), 0);   // a new PCM format starts again
    EXPECT_EQ(calls.Track(), nullptr);
    EXPECT_EQ(calls.FormatState(), 1);
}

TEST_F(AudioCallsTest, EndPlayPadsShortStreamsOnlyAboveTwoThousandBytes)
{
    struct Case {
        unsigned bytes;
        bool plays;
    };
    // Both sizes get 62,000 bytes of padding: 2,000 ends at exactly 64,000 and stays silent, 2,001
    // ends at 64,001 and starts.
    for (const Case c : {Case{2000, false}, Case{2001, true}}) {
        CAudioCalls fresh;
        ASSERT_EQ(fresh.CheckFormat(&format), 0);
        ASSERT_EQ(fresh.CreateTrack(), 0);
        std::vector<uint8_t> data(c.bytes, 1);
        fresh.DeliverData(data.data(), c.bytes, 0);
        fresh.EndPlay();
        EXPECT_EQ(fresh.Delivered(), c.bytes + 62000) << c.bytes;
        EXPECT_EQ(fresh.Track()->IsPlaying(), c.plays) << c.bytes;
    }
}

TEST_F(AudioCallsTest, EndPlayWithANearlyFullRingDeliversNothing)
{
    TimerRefillsOff off;
    deliver(64001);                 // starts: the first refill takes 16,000 bytes
    ASSERT_TRUE(calls.Track()->IsPlaying());
    deliver(78000);
    // 64,001 less 16,000 leaves 48,001 in the ring, and 78,000 more makes 126,001 of 128,000. A
    // timer refill in between would spoil this sum.
    ASSERT_EQ(calls.Track()->FreeSpace(), 1999u);
    const unsigned before = calls.Delivered();
    calls.EndPlay();
    EXPECT_EQ(calls.Delivered(), before);
}

TEST_F(AudioCallsTest, DeliveriesThatCannotFitDoNotBlockForEver)
{
    using namespace std::chrono;
    // A delivery that blocked would never return: the bound is the hang
    // guard, not a speed (a busy machine may hold a thread for seconds).
    const milliseconds kNotForEver(qbtest::kHangGuardMs);
    // Larger than the ring, to a track that has not started yet.
    auto start = steady_clock::now();
    deliver(300000);
    EXPECT_LT(steady_clock::now() - start, kNotForEver);
    EXPECT_EQ(calls.Delivered(), 300000u);

    // A stopped track with a full ring.
    ASSERT_TRUE(calls.Track()->IsPlaying());
    ASSERT_TRUE(calls.Track()->Stop());
    std::vector<uint8_t> fill(128000, 1);
    ASSERT_TRUE(calls.Track()->AppendData(fill.data(), 128000));
    start = steady_clock::now();
    deliver(1000);
    EXPECT_LT(steady_clock::now() - start, kNotForEver);

    // A playing track that is never refilled gives up after a while.
    ASSERT_TRUE(calls.Track()->Play());
    TimerRefillsOff off;
    start = steady_clock::now();
    deliver(1000);
    EXPECT_LT(steady_clock::now() - start, kNotForEver);

    // A waiting delivery is released when the renderer stops.
    // A delivery is counted as it comes in, before it waits for space.
    const unsigned counted = calls.Delivered() + 1000;
    // The target count is taken before this thread starts, since a later read might already
    // include its 1,000 bytes. The future is destroyed before the refill guard, and its destructor
    // waits for the thread.
    auto pending = std::async(std::launch::async, [this] { deliver(1000); });
    const auto deadline = steady_clock::now() + kNotForEver;
    while (calls.Delivered() != counted && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(1));
    ASSERT_EQ(calls.Delivered(), counted);
    // A zero wait only asks whether the delivery has ended. Counted but not ended means it is held
    // up by the full ring.
    EXPECT_EQ(pending.wait_for(milliseconds(0)), std::future_status::timeout) << "the delivery did not wait";
    calls.Interrupt(true);
    EXPECT_EQ(pending.wait_for(kNotForEver), std::future_status::ready);
    calls.Interrupt(false);
}

TEST_F(AudioCallsTest, PauseAndContinueFollowTheTrack)
{
    deliver(64004);
    SoundTrack *track = calls.Track();
    calls.Pause();
    EXPECT_TRUE(track->IsPaused());
    calls.Pause();                  // already paused: counted once
    calls.Continue();
    EXPECT_TRUE(track->IsPlaying());
    calls.Pause();
    EXPECT_EQ(calls.StopPlaySound(), 1);   // resumes, then stops
    EXPECT_FALSE(track->IsPlaying());
    EXPECT_FALSE(track->IsPaused());
    EXPECT_FALSE(calls.Playing());
    // Stopping keeps the track, so IsAlive still gives 1; DropTrack then removes it and clears
    // Started.
    EXPECT_EQ(calls.IsAlive(), 1);
    EXPECT_EQ(calls.DropTrack(), 1);
    EXPECT_EQ(calls.Track(), nullptr);
    EXPECT_FALSE(calls.Started());
}

TEST(AudioCallsWithoutSound, DeliveriesAreCountedAndDiscarded)
{
    CAudioCalls calls;
    const WaveFormat f = pcmFormat(1, 8000, 8);
    ASSERT_EQ(calls.CheckFormat(&f), 0);
    EXPECT_EQ(calls.CreateTrack(), 0);   // nothing published: no track
    EXPECT_EQ(calls.Track(), nullptr);
    std::vector<uint8_t> data(70000, 0x80);
    EXPECT_EQ(calls.DeliverData(data.data(), 70000, 0), 0);
    EXPECT_EQ(calls.Delivered(), 70000u);
    EXPECT_EQ(calls.UpdateClock(), 1);
    calls.EndPlay();
    // With no track to start, EndPlay adds no padding to the count.
    EXPECT_EQ(calls.Delivered(), 70000u);
}
