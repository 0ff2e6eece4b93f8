// Movie and sound files named by a world are read only when they are
// regular local files: a FIFO is refused without waiting for a writer, a
// network url makes no connection, and so does a file a container names.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MediaTestUtil.h"
#include "media/AudioFileDecoder.h"
#include "media/CMediaGraph.h"
#include "media/SoundTrack.h"
#include "tests/support/HangWatch.h"
#include "tests/support/LocalListener.h"

using namespace mediatest;

namespace {

class LocalFilesTest : public LoopbackTest {};

std::string text(const std::string &path, const std::string &body)
{
    writeFile(path, std::vector<uint8_t>(body.begin(), body.end()));
    return path;
}

}  // namespace

TEST_F(LocalFilesTest, OnlyRegularLocalFilesAreOpened)
{
    const std::string dir = tempDir();
    for (const char *name : {"pipe.nut", "pipe.mp3", "pipe.wav"})
        ASSERT_EQ(::mkfifo((dir + "/" + name).c_str(), 0600), 0) << name;
    qbtest::LocalListener listener;
    ASSERT_NE(listener.port(), 0);
    const std::string http = "http://" + listener.address() + "/clip.mp3";
    const std::vector<std::string> paths = {
        dir + "/pipe.nut",
        dir + "/pipe.mp3",
        dir + "/pipe.wav",
        dir,
        http,
        "tcp://" + listener.address(),
        // Containers that name other files: a FIFO beside them, a server.
        text(dir + "/list.ffconcat", "ffconcat version 1.0\nfile pipe.nut\n"),
        text(dir + "/list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + http + "\n#EXT-X-ENDLIST\n"),
    };
    qbtest::HangWatch watch("opening media that is no regular local file");
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        CMediaGraph graph;
        EXPECT_FALSE(graph.Open(path.c_str()));
        std::vector<uint8_t> image;
        EXPECT_FALSE(AudioFileDecoder::DecodeToWav(path.c_str(), &image));
        SoundTrack track(&system, path.c_str());
        EXPECT_NE(track.GetError(), 0);
    }
    EXPECT_FALSE(listener.called());

    // A regular movie still opens.
    MovieSpec spec;
    spec.frames = 2;
    ASSERT_TRUE(writeMovie(dir + "/movie.nut", spec));
    CMediaGraph graph;
    EXPECT_TRUE(graph.Open((dir + "/movie.nut").c_str()));
}
