/*
 * Plays short generated sound files through CMciPlayer on a loopback device and watches how the
 * player treats its MciClip. Play opens the clip's file and remembers the clip, CheckEnded or Stop
 * tells it through playerStopped, and the tests see that in Clip::active. The sound advances as
 * render pulls frames, 11,025 to the second.
 */
#include <gtest/gtest.h>

#include "MediaTestUtil.h"
#include "media/CMciPlayer.h"
#include "media/MciClip.h"
#include "media/SoundTrack.h"

using namespace mediatest;

namespace {

struct Clip final : MciClip {
    explicit Clip(std::string f) : file(std::move(f)) {}
    std::string playerFileName() const override { return file; }
    // Nothing sets active again, so false means the clip has been told at least once.
    void playerStopped() override { active = false; }
    std::string file;
    bool active = true;
};

class MciPlayerTest : public LoopbackTest {
protected:
    std::string soundFile(double seconds)
    {
        MovieSpec spec;
        spec.frames = 0;   // sound only
        spec.audioSeconds = seconds;
        // Made once per test, because a second tempDir call would empty the same folder and delete
        // the sounds written before.
        if (dir.empty())
            dir = tempDir();
        const std::string path = dir + "/sound" + std::to_string(n++) + ".nut";
        EXPECT_TRUE(writeMovie(path, spec));
        return path;
    }
    int n = 0;
    std::string dir;
};

}  // namespace

TEST_F(MciPlayerTest, PlaysAFileThatIsNotWaveToItsEnd)
{
    const std::string path = soundFile(0.5);
    SoundTrack asWave(&system, path.c_str());
    ASSERT_EQ(asWave.GetError(), 1);   // the clip would fall back to the player

    CMciPlayer player;
    Clip clip(path);
    ASSERT_TRUE(player.Play(&clip));
    EXPECT_TRUE(player.IsOpen());
    EXPECT_EQ(player.Clip(), &clip);
    EXPECT_FALSE(player.CheckEnded());
    const auto out = render(system, 3000);
    int nonSilent = 0;
    // Samples are interleaved, so a step of 2 counts the left channel; the generated wave never
    // touches zero.
    for (size_t i = 0; i < out.size(); i += 2)
        nonSilent += toSample(out[i]) != 0;
    EXPECT_GT(nonSilent, 2000);
    render(system, 4000);   // past the end of the half second
    EXPECT_TRUE(player.CheckEnded());
    EXPECT_FALSE(clip.active);
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(player.Clip(), nullptr);
}

TEST_F(MciPlayerTest, SecondClipStopsTheFirst)
{
    CMciPlayer player;
    Clip first(soundFile(2)), second(soundFile(2));
    ASSERT_TRUE(player.Play(&first));
    ASSERT_TRUE(player.Play(&second));
    EXPECT_FALSE(first.active);
    EXPECT_TRUE(second.active);
    player.Stop();
    EXPECT_FALSE(second.active);
    EXPECT_FALSE(player.IsOpen());
}

TEST_F(MciPlayerTest, FileThatCannotBeOpened)
{
    CMciPlayer player;
    Clip missing("/nonexistent/sound.mp3");
    EXPECT_FALSE(player.Play(&missing));
    EXPECT_FALSE(player.IsOpen());
    EXPECT_TRUE(missing.active);
    player.Stop();   // the remembered clip is still told
    EXPECT_FALSE(missing.active);
}

// Destroying the player, unlike Stop, does not call playerStopped, so the clip stays active even
// though Play had remembered it.
TEST(MciPlayer, DestructorForgetsTheClip)
{
    Clip clip("/nonexistent/sound.mp3");
    {
        CMciPlayer player;
        player.Play(&clip);
    }
    EXPECT_TRUE(clip.active);
}

TEST_F(MciPlayerTest, PausedPlayIsSilentAndGoesOnWhereItWas)
{
    CMciPlayer player;
    Clip clip(soundFile(0.5));
    ASSERT_TRUE(player.Play(&clip));
    auto sounding = [](const std::vector<float> &out) {
        int n = 0;
        for (size_t i = 0; i < out.size(); i += 2)
            n += toSample(out[i]) != 0;
        return n;
    };
    EXPECT_GT(sounding(render(system, 2000)), 1500);
    player.Pause();
    EXPECT_TRUE(player.IsPaused());
    EXPECT_EQ(sounding(render(system, 8000)), 0);   // longer than the rest of the sound
    EXPECT_FALSE(player.CheckEnded());
    EXPECT_TRUE(clip.active);
    player.Continue();
    EXPECT_FALSE(player.IsPaused());
    // The sound has about 5,512 frames and 2,000 were played before the pause. Had it run on
    // through the 8,000 paused ones, nothing would be left to hear here.
    EXPECT_GT(sounding(render(system, 2000)), 1500);
    render(system, 3000);   // past the end of the half second
    EXPECT_TRUE(player.CheckEnded());
    EXPECT_FALSE(clip.active);
}
