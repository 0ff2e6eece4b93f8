// MovieTexture in test mode with small generated movies: when the movie
// starts, runs, ends, loops and stops, and how its frames become the
// texture image. The decoder runs in real time, so ticks wait for it.
#include "core/MwRuntime.h"
#include "media/CMediaGraph.h"
#include "nodes/MwAppearance.h"
#include "nodes/MwAudioClip.h"
#include "nodes/MwMovieTexture.h"
#include "tests/media/MediaTestUtil.h"
#include "tests/support/QbTest.h"
#include "tests/support/HangGuard.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

class MovieTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoDB::setRealTimeInterval(SbTime::zero());
        dir = qbtest::makeTempFolder();
        mediatest::MovieSpec spec;
        spec.frames = 5;   // 0.2 s of red frames
        spec.colours = {0xFF0000};
        ASSERT_TRUE(mediatest::writeMovie(dir + "/red.nut", spec));
        setNow(10);
    }
    void TearDown() override
    {
        testModeField()->setValue(FALSE);
        qbtest::drainSensors();
        for (MwMovieTexture *t : textures)
            t->unref();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static SoSFBool *testModeField() { return static_cast<SoSFBool *>(SoDB::getGlobalField(SbName("MwTestMode"))); }

    MwMovieTexture *movie(const std::string &fields)
    {
        SoNode *n = qbtest::parseOne("MovieTexture { url \"" + dir + "/red.nut\" " + fields + " }");
        EXPECT_TRUE(n && n->isOfType(MwMovieTexture::getClassTypeId()));
        auto *t = static_cast<MwMovieTexture *>(n);
        textures.push_back(t);
        t->documentMode = &runMode;
        EXPECT_EQ(t->opened, 1);
        return t;
    }
    void setNow(double t)
    {
        now = t;
        MwRuntime::realTimeField->setValue(SbTime(t));
        qbtest::drainSensors();
    }
    void tick() { setNow(now + 0.01); }
    void testMode(bool on, int word = 5)
    {
        runMode = on ? word : 0;
        testModeField()->setValue(on ? TRUE : FALSE);
        qbtest::drainSensors();
    }
    // Ticks every 10 ms until `done` (or the hang guard runs out).
    bool tickUntil(const std::function<bool()> &done)
    {
        return qbtest::pollUntil(done, 10, [this] { tick(); });
    }
    static bool hasImage(MwMovieTexture *t)
    {
        SbVec2s size;
        int nc = 0;
        return t->image.getValue(size, nc) != nullptr && size[0] > 0;
    }

    std::string dir;
    std::vector<MwMovieTexture *> textures;
    int runMode = 0;
    double now = 0;
};

}  // namespace

TEST_F(MovieTextureTest, RunsFromStartTimeAndItsFramesBecomeTheImage)
{
    MwMovieTexture *t = movie("");
    EXPECT_TRUE(MwAppearance::isTexture(t));
    testMode(true);
    tick();
    tick();
    EXPECT_FALSE(t->isActive.getValue()) << "startTime 0 and stopTime 0 play nothing";
    EXPECT_EQ(t->mediaGraph->State(), CMediaGraph::StateStopped);

    t->startTime.setValue(SbTime(now));
    tick();
    EXPECT_TRUE(t->isActive.getValue());
    EXPECT_EQ(t->mediaGraph->State(), CMediaGraph::StateRunning);
    ASSERT_TRUE(tickUntil([&] { return hasImage(t); }));

    SbVec2s size;
    int nc = 0;
    const unsigned char *p = t->image.getValue(size, nc);
    EXPECT_EQ(size, SbVec2s(32, 32));   // 8 x 6 frames on a power-of-two texture
    EXPECT_EQ(nc, 3);
    EXPECT_NEAR(p[0], 255, 8);
    EXPECT_NEAR(p[1], 0, 8);
    EXPECT_NEAR(p[2], 0, 8);

    // A movie that is not looping ends and stays over.
    ASSERT_TRUE(tickUntil([&] { return !t->isActive.getValue(); }));
    EXPECT_EQ(t->playStart, -1.0);
    for (int i = 0; i < 5; i++)
        tick();
    EXPECT_FALSE(t->isActive.getValue());
    EXPECT_TRUE(hasImage(t)) << "the last frame stays";

    // A new startTime plays it again from the beginning.
    t->startTime.setValue(SbTime(now));
    tick();
    EXPECT_TRUE(t->isActive.getValue());

    // Leaving test mode rewinds it and keeps the last frame.
    testMode(false);
    EXPECT_FALSE(t->isActive.getValue());
    EXPECT_EQ(t->mediaGraph->State(), CMediaGraph::StateStopped);
    EXPECT_TRUE(hasImage(t));
}

TEST_F(MovieTextureTest, StopTimeStopsWhenReached)
{
    MwMovieTexture *t = movie("loop TRUE");
    testMode(true);
    t->startTime.setValue(SbTime(now));
    t->stopTime.setValue(SbTime(now + 0.5));
    tick();
    EXPECT_TRUE(t->isActive.getValue()) << "a later stopTime does not stop it at once";
    tick();
    EXPECT_TRUE(t->isActive.getValue());
    setNow(now + 0.5);
    EXPECT_FALSE(t->isActive.getValue());
    EXPECT_EQ(t->playStart, -1.0);
    EXPECT_EQ(t->mediaGraph->State(), CMediaGraph::StateStopped);
}

TEST_F(MovieTextureTest, LoopingMovieRestartsAfterOneInactiveTick)
{
    MwMovieTexture *t = movie("loop TRUE startTime 1");
    testMode(true);
    tick();
    ASSERT_TRUE(t->isActive.getValue());
    ASSERT_TRUE(tickUntil([&] { return !t->isActive.getValue(); }));
    tick();
    EXPECT_TRUE(t->isActive.getValue());
    EXPECT_EQ(t->mediaGraph->State(), CMediaGraph::StateRunning);
}

TEST_F(MovieTextureTest, RunsOnlyWhileItsDocumentIsInTestMode)
{
    MwMovieTexture *keyFrame = movie("startTime 1");
    MwMovieTexture *orphan = movie("startTime 1");
    orphan->documentMode = nullptr;
    testMode(true, 0);   // key-frame mode: "MwTestMode" without the document word
    tick();
    tick();
    EXPECT_FALSE(keyFrame->isActive.getValue());
    EXPECT_FALSE(orphan->isActive.getValue());

    testMode(true);
    tick();
    EXPECT_TRUE(keyFrame->isActive.getValue());
    EXPECT_FALSE(orphan->isActive.getValue());
    runMode = 0;   // the document leaves while another keeps test mode
    tick();
    EXPECT_EQ(keyFrame->mediaGraph->State(), CMediaGraph::StatePaused);
    runMode = 5;
    tick();
    EXPECT_EQ(keyFrame->mediaGraph->State(), CMediaGraph::StateRunning);
}

TEST_F(MovieTextureTest, PlayersClosedAtExitAreGoneForLaterDestruction)
{
    MwMovieTexture *t = movie("startTime 1");
    testMode(true);
    tick();
    ASSERT_TRUE(t->isActive.getValue());
    MwMovieTexture::releaseMoviePlayers(nullptr);
    EXPECT_FALSE(t->mediaGraph->HasGraph());
    tick();   // a tick finds no player and does nothing
    testMode(false);
    textures.clear();
    t->unref();   // its player is no longer listed: not closed twice
    MwMovieTexture::releaseMoviePlayers(nullptr);
}

// A closed world's scene may be released on another thread while the main
// thread closes every player and stops sound.
TEST_F(MovieTextureTest, ScenesReleasedOnAnotherThread)
{
    if (!MwAudioClip::soundAvailable) {
        ASSERT_TRUE(CSoundSystem::Global().InitLoopback());
        MwAudioClip::initSound();
    }
    std::vector<uint8_t> data(2000, 0x80);
    mediatest::writeFile(dir + "/a.wav", mediatest::wavImage(mediatest::pcmFormat(1, 11025, 8), data));
    for (int round = 0; round < 5; round++) {
        SoSeparator *scene = new SoSeparator;
        scene->ref();
        for (int i = 0; i < 4; i++) {
            SoNode *clip = qbtest::parseOne("AudioClip { url \"" + dir + "/a.wav\" }");
            scene->addChild(clip);
            clip->unref();
            scene->addChild(movie(""));
        }
        for (MwMovieTexture *t : textures)
            t->unref();   // the scene holds them now
        textures.clear();
        std::thread release([scene] { scene->unref(); });
        MwMovieTexture::releaseMoviePlayers(nullptr);
        MwAudioClip::releaseTrack(nullptr);
        release.join();
    }
}
