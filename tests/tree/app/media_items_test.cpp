// A world whose AudioClip and MovieTexture a TimeSensor starts, opened in the
// editor: their tree items link them to the document, and in test mode the
// sound track and the movie run (on the null sound driver).
#include <Inventor/SoDB.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbMainFrame.h"
#include "media/CMediaGraph.h"
#include "media/SoundTrack.h"
#include "nodes/MwAudioClip.h"
#include "nodes/MwMovieTexture.h"
#include "platform/Commands.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "res/CommandIds.h"
#include "tests/media/MediaTestUtil.h"
#include "tree/TreeView.h"
#include "tests/support/EventLoop.h"

namespace {

using qbtest::pumpUntil;

// Clock's cycleTime event sends the current time to both set_startTime inputs at the start of each
// one-second cycle, so neither medium needs a start time of its own. Both loop, which keeps them
// running past their short lengths while the test polls. The url names are relative and must match
// the files written into the temporary folder below.
const char kWorld[] = "#VRML V2.0 utf8\n"
                      "DEF Clock TimeSensor { cycleInterval 1 loop TRUE }\n"
                      "Sound { source DEF Clip AudioClip { url \"beep.wav\" loop TRUE } }\n"
                      "Shape { appearance Appearance { texture DEF Film MovieTexture { url \"red.nut\" loop TRUE } }"
                      " geometry Box {} }\n"
                      "ROUTE Clock.cycleTime TO Clip.set_startTime\n"
                      "ROUTE Clock.cycleTime TO Film.set_startTime\n";

// Gives null when no node has the name. The callers cast the result without a check, so they must
// test isOfType before relying on it.
SoNode *nodeNamed(const char *name) { return SoNode::getByName(SbName(name)); }

}  // namespace

// Writes the media and the world to disk, opens the world in a windowless app, then switches test
// mode on and off around the playback checks.
TEST(MediaItemsTest, ClipAndMovieStartedByATimeSensorPlayInTestMode)
{
    // Declared first so that it is destroyed last: the profile, the media and the world file all
    // live in this folder.
    QTemporaryDir dir;
    QbBuildView::createGLWindows = false;
    Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    Profile::app().writeString(QStringLiteral("Application"), QStringLiteral("Directory"), dir.path());
    auto ui = std::make_unique<RecordingUi>();
    CurrentFolder::set(dir.path());

    // Half a second of a tone, and a short red movie.
    std::vector<uint8_t> samples(5512);
    // Unsigned 8-bit samples rest at 0x80, so 0x40 and 0xC0 swing equally to both sides. At 11025
    // samples a second, 5512 of them last about 0.5 s.
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = (i & 1) ? 0xC0 : 0x40;
    mediatest::writeFile(dir.filePath(QStringLiteral("beep.wav")).toStdString(),
                         mediatest::wavImage(mediatest::pcmFormat(1, 11025, 8), samples));
    mediatest::MovieSpec spec;
    spec.frames = 10;
    spec.colours = {0xFF0000};
    ASSERT_TRUE(mediatest::writeMovie(dir.filePath(QStringLiteral("red.nut")).toStdString(), spec));
    QFile f(dir.filePath(QStringLiteral("world.wrl")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kWorld);
    f.close();

    QbMainFrame::initSound = [] { MwAudioClip::initSound(); };
    {
        auto app = std::make_unique<QbBuildApp>();
        StartOptions o;
        o.screenDepth = 24;
        o.showSplash = false;
        o.showWindow = false;
        ASSERT_TRUE(app->InitInstance(o));
        auto *doc = static_cast<QbBuildDoc *>(app->OpenDocumentFile(f.fileName()));
        ASSERT_TRUE(doc);
        // Nodes are looked up only once loading has ended and the tree has no items left to
        // attach.
        ASSERT_TRUE(pumpUntil([doc] { return !doc->loading && !doc->objectTree()->attachPending(); }));

        auto *clip = static_cast<MwAudioClip *>(nodeNamed("Clip"));
        auto *film = static_cast<MwMovieTexture *>(nodeNamed("Film"));
        ASSERT_TRUE(clip && clip->isOfType(MwAudioClip::getClassTypeId()));
        ASSERT_TRUE(film && film->isOfType(MwMovieTexture::getClassTypeId()));
        EXPECT_EQ(clip->documentMode, doc->testStateWord());
        EXPECT_EQ(film->documentMode, doc->testStateWord());
        ASSERT_TRUE(MwAudioClip::soundAvailable) << "the null driver gives a sound system";

        CommandRouter::instance().execute(CmdTestMode);
        EXPECT_EQ(doc->testState(), 5);
        EXPECT_TRUE(pumpUntil([clip] { return clip->track && clip->track->IsPlaying(); }))
            << "the clip's track plays";
        // The graph pointer is tested on each poll, since it may still be null when polling
        // starts.
        EXPECT_TRUE(pumpUntil([film] {
            return film->mediaGraph && film->mediaGraph->State() == CMediaGraph::StateRunning;
        })) << "the movie runs";
        // The same command toggles: the first run gave state 5, this one returns it to 0.
        CommandRouter::instance().execute(CmdTestMode);
        EXPECT_EQ(doc->testState(), 0);
        app.reset();
    }
    // Runs after the app is gone, so doc, clip and film must not be used from here on.
    SoMfcDoc::FinishReleases();
    QbMainFrame::initSound = [] {};
    QbBuildView::createGLWindows = true;
}
