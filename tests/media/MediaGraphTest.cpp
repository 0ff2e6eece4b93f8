/*
 * Drives CMediaGraph through opening, running, copying frames and closing, with movies made by
 * writeMovie. A texture graph is set up in a fixed order: Open, ReplaceVideoRenderer,
 * SetPowerOfTwo, SetupVideo, CreateFrameBitmap. Decoder and graph hand frames over through one
 * buffer whose first word is an atomic state; CopyFrame takes a ready frame and sets the word back
 * to free. Several tests leave the graph stopped and write that buffer themselves, so they know
 * each pixel. The MovieTest cases run with a sound system published.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "MediaTestUtil.h"
#include "media/CMediaGraph.h"
#include "media/SoundTrack.h"
#include "tests/support/HangGuard.h"

using namespace mediatest;

namespace {

std::string movie(const MovieSpec &spec, const std::string &name = "movie.nut")
{
    // tempDir empties the test's folder, so a second movie in one test replaces the first,
    // whatever its name.
    const std::string path = tempDir() + "/" + name;
    EXPECT_TRUE(writeMovie(path, spec));
    return path;
}

// Opens a movie the way a movie texture does (without sound).
void openForTexture(CMediaGraph &graph, const std::string &path, bool powerOfTwo)
{
    ASSERT_TRUE(graph.Open(path.c_str()));
    ASSERT_TRUE(graph.ReplaceVideoRenderer());
    // Set before the bitmap is made, since it decides the texture size the bitmap gets.
    graph.SetPowerOfTwo(powerOfTwo);
    ASSERT_TRUE(graph.SetupVideo());
    ASSERT_TRUE(graph.CreateFrameBitmap());
}

void put32(uint8_t *p, int32_t v) { std::memcpy(p, &v, 4); }
void put16(uint8_t *p, uint16_t v) { std::memcpy(p, &v, 2); }
// The first four bytes of the frame buffer are the hand-over word shared with the decoder, hence
// the atomic view.
std::atomic<uint32_t> &stateWord(CMediaGraph &g) { return *reinterpret_cast<std::atomic<uint32_t> *>(g.FrameBuffer()); }

// Writes a 24-bit frame into the shared buffer as the decoder would: pixels
// given top row first as 0xRRGGBB, stored top-down (negative height) or bottom-up.
void putFrame(CMediaGraph &g, int w, int h, const std::vector<uint32_t> &rgb, bool topDown, int offset = 64)
{
    // The buffer holds the state word at 0, the pixel offset at 4 and a 40-byte bitmap header from
    // 8 to 47; pixels start at 64 unless the caller says otherwise.
    uint8_t *b = g.FrameBuffer();
    // Rows are padded to 4 bytes: a width of 2 has 6 bytes of pixels, and (6 + 3) / 4 * 4 gives 8.
    const int stride = (w * 3 + 3) / 4 * 4;
    put32(b + 4, offset);
    put32(b + 8, 40);
    put32(b + 12, w);
    put32(b + 16, topDown ? -h : h);
    put16(b + 20, 1);
    put16(b + 22, 24);
    put32(b + 24, 0);
    for (int y = 0; y < h; ++y) {
        const int row = topDown ? y : h - 1 - y;
        for (int x = 0; x < w; ++x) {
            uint8_t *p = b + offset + row * stride + 3 * x;
            const uint32_t c = rgb[size_t(y * w + x)];
            p[0] = uint8_t(c);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c >> 16);
        }
    }
    // Stored last, so that whoever sees FrameReady also sees the finished header and pixels.
    stateWord(g).store(CMediaGraph::FrameReady);
}

// The bitmap pixel at (x, y), y counted from the top, as 0xRRGGBB read in R, G, B byte order.
uint32_t pixel(const CMediaGraph &g, int x, int y)
{
    // Bitmap rows lie bottom first: with a height of 32, y = 0 is row 31 in memory.
    const uint8_t *p = g.BitmapBits() + size_t(g.TextureHeight() - 1 - y) * g.BitmapStride() + 3 * x;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// A movie of one frame of `width` by `height` pixels.
MovieSpec oneFrame(int width, int height)
{
    MovieSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = 1;
    return spec;
}

}  // namespace

TEST(MediaGraph, TextureSizes)
{
    struct Case {
        int w, h;
        bool pot;
        int tw, th;
    };
    // Power-of-two textures are square here and may grow or shrink: 200x198 becomes 256, 160x120
    // becomes 128. For 40x300 the result is 32, so the longer side does not set the size.
    const Case cases[] = {{160, 120, true, 128, 128}, {320, 240, true, 256, 256}, {40, 300, true, 32, 32},
                          {64, 80, true, 64, 64},     {200, 198, true, 256, 256}, {40, 300, false, 40, 300},
                          {160, 120, false, 160, 120}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.pot ? " pot" : ""));
        const MovieSpec spec = oneFrame(c.w, c.h);
        CMediaGraph graph;
        openForTexture(graph, movie(spec), c.pot);
        EXPECT_EQ(graph.TextureWidth(), c.tw);
        EXPECT_EQ(graph.TextureHeight(), c.th);
        // Sized from the movie and not from the texture: 160x120 needs 76,800 + 1,024 = 77,824
        // bytes in both modes.
        EXPECT_EQ(graph.FrameBufferSize(), c.w * c.h * 4 + 1024);
        EXPECT_EQ(stateWord(graph).load(), uint32_t(CMediaGraph::FrameFree));
    }
}

TEST(MediaGraph, StateRulesAndFrameWord)
{
    MovieSpec spec;
    spec.frames = 50;   // two seconds: still running while checked
    CMediaGraph graph;
    EXPECT_FALSE(graph.Run());
    EXPECT_FALSE(graph.Update());
    openForTexture(graph, movie(spec), false);
    EXPECT_EQ(graph.State(), CMediaGraph::StateStopped);
    EXPECT_GT(graph.GetDuration(), 1.5);
    // A refused change must leave the state as it was. Pause and Stop are refused while stopped,
    // Run while running.
    EXPECT_FALSE(graph.Pause());
    EXPECT_EQ(graph.State(), CMediaGraph::StateStopped);
    EXPECT_FALSE(graph.Stop());
    EXPECT_FALSE(graph.SetupVideo());   // the frame buffer exists already

    // Update needs a ready frame: a free word and a copying one both give false, and CopyFrame
    // refuses the copying one too.
    stateWord(graph).store(CMediaGraph::FrameFree);
    EXPECT_FALSE(graph.Update());
    stateWord(graph).store(CMediaGraph::FrameCopying);
    EXPECT_FALSE(graph.Update());
    EXPECT_FALSE(graph.CopyFrame(1));
    stateWord(graph).store(CMediaGraph::FrameFree);

    ASSERT_TRUE(graph.Run());
    EXPECT_FALSE(graph.Run());
    EXPECT_EQ(graph.State(), CMediaGraph::StateRunning);
    ASSERT_TRUE(graph.Pause());
    EXPECT_EQ(graph.State(), CMediaGraph::StatePaused);
    ASSERT_TRUE(graph.Run());
    ASSERT_TRUE(graph.Stop());
    EXPECT_EQ(graph.State(), CMediaGraph::StateStopped);
    graph.Close();
    EXPECT_FALSE(graph.HasGraph());
    EXPECT_EQ(graph.State(), CMediaGraph::StateNone);
}

TEST(MediaGraph, CopyFrameGivesRgbRowsBottomUpPadded)
{
    const MovieSpec spec = oneFrame(2, 2);
    const std::vector<uint32_t> frame{0x102030, 0x405060, 0x708090, 0xA0B0C0};
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "top-down frame" : "bottom-up frame");
        CMediaGraph graph;
        openForTexture(graph, movie(spec), false);
        ASSERT_EQ(graph.BitmapStride(), 8);   // 6 bytes of pixels padded to 8
        putFrame(graph, 2, 2, frame, topDown);
        ASSERT_TRUE(graph.Update());
        ASSERT_TRUE(graph.CopyFrame(1));
        EXPECT_EQ(stateWord(graph).load(), uint32_t(CMediaGraph::FrameFree));
        const uint8_t *bits = graph.BitmapBits();
        // The bottom row comes first in memory.
        const uint8_t expected[16] = {0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0, 0,
                                      0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0};
        EXPECT_EQ(std::memcmp(bits, expected, 16), 0);

        // The last copy freed the word, so each further copy needs its frame put again.
        putFrame(graph, 2, 2, frame, topDown);
        ASSERT_TRUE(graph.CopyFrame(1 | 2));   // upside down
        EXPECT_EQ(pixel(graph, 0, 0), 0x708090u);
        EXPECT_EQ(pixel(graph, 1, 1), 0x405060u);

        putFrame(graph, 2, 2, frame, topDown);
        ASSERT_TRUE(graph.CopyFrame(0));       // blue, green, red byte order
        EXPECT_EQ(pixel(graph, 0, 0), 0x302010u);
    }
}

TEST(MediaGraph, CopyFrameStretchesByNearestNeighbour)
{
    const MovieSpec spec = oneFrame(2, 2);
    CMediaGraph graph;
    openForTexture(graph, movie(spec), true);
    ASSERT_EQ(graph.TextureWidth(), 32);
    putFrame(graph, 2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, true);
    ASSERT_TRUE(graph.CopyFrame(1));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Each source pixel covers 16 x 16 texels: x = 15 gives 15 * 2 / 32 = 0, and x = 16
            // gives 1.
            const uint32_t want = y < 16 ? (x < 16 ? 0xFF0000u : 0x00FF00u) : (x < 16 ? 0x0000FFu : 0xFFFFFFu);
            ASSERT_EQ(pixel(graph, x, y), want) << x << "," << y;
        }
}

TEST(MediaGraph, FrameOutsideTheBufferIsNotCopied)
{
    const MovieSpec spec = oneFrame(4, 4);
    CMediaGraph graph;
    openForTexture(graph, movie(spec), false);
    const std::vector<uint32_t> white(16, 0xFFFFFF);
    const int size = graph.FrameBufferSize();
    struct Bad {
        const char *name;
        int offset, width, height;
    };
    // The buffer has 4 * 4 * 4 + 1,024 = 1,088 bytes. Rows from 1,068 on need 48 and would end at
    // 1,116. An offset of -16 reads as 4,294,967,280 when unsigned, and the huge height times 12
    // bytes a row is 3 * 2^32, which is 0 in 32 bits, so a check with 32-bit sums would let it
    // through.
    for (const Bad b : {Bad{"offset past the end", size, 4, 4}, Bad{"offset near 4 GB", -16, 4, 4},
                        Bad{"offset inside the header", 8, 4, 4}, Bad{"rows past the end", size - 20, 4, 4},
                        Bad{"huge height", 64, 4, 0x40000000}}) {
        SCOPED_TRACE(b.name);
        putFrame(graph, 4, 4, white, true);
        // Spoils the fields of a good frame already marked ready; the graph is not running, so no
        // decoder touches the buffer meanwhile.
        put32(graph.FrameBuffer() + 4, b.offset);
        put32(graph.FrameBuffer() + 12, b.width);
        put32(graph.FrameBuffer() + 16, -b.height);
        EXPECT_FALSE(graph.CopyFrame(1));
        // A refused frame is freed all the same, so the word can take the next one.
        EXPECT_EQ(stateWord(graph).load(), uint32_t(CMediaGraph::FrameFree));
        EXPECT_EQ(graph.BitmapBits()[0], 0);
    }
}

class MovieTest : public LoopbackTest {};

TEST_F(MovieTest, PlaysToTheEndAndRewinds)
{
    MovieSpec spec;
    spec.width = 16;
    spec.height = 8;
    spec.frames = 4;
    // One colour for all frames, so the pixel checks below hold whichever frame was copied last.
    spec.colours = {0x204060};
    spec.audioSeconds = 0.16;
    CMediaGraph graph;
    ASSERT_TRUE(graph.Open(movie(spec).c_str()));
    ASSERT_TRUE(graph.ReplaceVideoRenderer());
    ASSERT_TRUE(graph.ReplaceAudioRenderer());
    EXPECT_EQ(graph.AudioCalls().FormatState(), 1);
    graph.SetPowerOfTwo(true);
    ASSERT_TRUE(graph.SetupVideo());
    ASSERT_TRUE(graph.CreateFrameBitmap());
    EXPECT_NE(graph.AudioCalls().Track(), nullptr);   // made when video was set up
    ASSERT_TRUE(graph.Run());
    int copied = 0;
    qbtest::pollUntil([&] { return graph.State() != CMediaGraph::StateRunning; }, 5, [&] {
        graph.PollEvents();
        if (graph.CopyFrame(1))
            ++copied;
    });
    EXPECT_EQ(graph.State(), CMediaGraph::StateStopped);
    EXPECT_TRUE(graph.EndOfStream());
    ASSERT_GE(copied, 1);
    EXPECT_EQ(pixel(graph, 0, 0), 0x204060u);
    EXPECT_EQ(pixel(graph, 31, 31), 0x204060u);
    // The short sound was padded past the start threshold by the end of play.
    EXPECT_GT(graph.AudioCalls().Delivered(), 64000u);
    // And it plays again from the start.
    ASSERT_TRUE(graph.Run());
    EXPECT_FALSE(graph.EndOfStream());
}

TEST_F(MovieTest, ClosingAPlayingMovieReturnsPromptly)
{
    MovieSpec spec;
    spec.frames = 100;         // four seconds
    spec.audioSeconds = 4;
    spec.audioLead = 4;        // all of the sound comes first
    CMediaGraph graph;
    ASSERT_TRUE(graph.Open(movie(spec).c_str()));
    ASSERT_TRUE(graph.ReplaceVideoRenderer());
    ASSERT_TRUE(graph.ReplaceAudioRenderer());
    ASSERT_TRUE(graph.SetupVideo());
    ASSERT_TRUE(graph.CreateFrameBitmap());
    ASSERT_TRUE(graph.Run());
    // Nothing renders the loopback device: the ring fills and the decoder waits.
    qbtest::pollUntil([&] { return graph.AudioCalls().Delivered() >= 150000; }, 5);
    // 150,000 bytes is more than the ring's 128,000 and the 16,000 of the first refill together,
    // so by now a delivery is waiting.
    ASSERT_TRUE(graph.AudioCalls().Started()) << graph.AudioCalls().Delivered();
    ASSERT_TRUE(graph.AudioCalls().Track()->IsPlaying());
    const auto start = std::chrono::steady_clock::now();
    graph.Close();
    // Closing does not wait for the stalled decoder (which would never end).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(qbtest::kHangGuardMs));
    EXPECT_FALSE(graph.HasGraph());
    EXPECT_EQ(graph.AudioCalls().Track(), nullptr);
}

TEST_F(MovieTest, ReopeningForgetsTheOldAudioRenderer)
{
    MovieSpec spec;
    spec.audioSeconds = 0.2;
    const std::string path = movie(spec);
    CMediaGraph graph;
    ASSERT_TRUE(graph.Open(path.c_str()));
    ASSERT_TRUE(graph.ReplaceAudioRenderer());
    ASSERT_TRUE(graph.Open(path.c_str()));   // the first decoder is gone
    // The renderer belonged to the first decoder; a pointer kept here would dangle when Close
    // comes to detach it.
    EXPECT_EQ(graph.AudioCalls().Renderer(), nullptr);
    graph.Close();                           // detaches nothing that is gone
    EXPECT_FALSE(graph.HasGraph());
}

TEST(MediaGraph, OpenFailures)
{
    CMediaGraph graph;
    EXPECT_FALSE(graph.Open("/nonexistent/movie.avi"));
    EXPECT_EQ(graph.State(), CMediaGraph::StateNone);
    // A failed Open leaves no graph behind, and -1 stands for the duration it does not have.
    EXPECT_EQ(graph.GetDuration(), -1);
    MovieSpec spec;
    spec.frames = 0;
    spec.audioSeconds = 0.5;   // sound only: no video renderer to replace
    const std::string path = movie(spec);
    ASSERT_TRUE(graph.Open(path.c_str()));
    EXPECT_FALSE(graph.ReplaceVideoRenderer());
}
