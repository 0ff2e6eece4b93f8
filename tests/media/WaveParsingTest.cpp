/*
 * Checks how SoundTrack reads WAV images, mostly by damaging one spot of a good image at a time.
 * The builders rely on the plain layout: "fmt " chunk at byte 12 with its length at 16, "data"
 * chunk at 36 with its length at 40, sound from 44. Each case goes through a file and the track's
 * constructor; the ones with overlong chunk lengths also go straight to ParseWave.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "MediaTestUtil.h"
#include "media/SoundTrack.h"

using namespace mediatest;

namespace {

// The bytes go in native order, which matches the file format on little-endian machines.
void put32(std::vector<uint8_t> &v, size_t at, uint32_t x) { std::memcpy(&v[at], &x, 4); }

struct WaveCase {
    const char *name;
    std::vector<uint8_t> (*make)();
    int error;
};

std::vector<uint8_t> good() { return wavImage(pcmFormat(1, 11025, 8), std::vector<uint8_t>(100, 0x80)); }

std::vector<uint8_t> thirtyOneBytes()
{
    // The full image would be 53 bytes; the cut at 31 falls inside the format chunk.
    auto v = wavImage(pcmFormat(1, 11025, 8), std::vector<uint8_t>(9, 0x80));
    v.resize(31);
    return v;
}

std::vector<uint8_t> noWave()
{
    auto v = good();
    std::memcpy(&v[8], "WAVF", 4);
    return v;
}

std::vector<uint8_t> fmt13()
{
    auto v = good();
    // One less than the 14 bytes that a test below shows to be accepted.
    put32(v, 16, 13);
    return v;
}

std::vector<uint8_t> data8() { return wavImage(pcmFormat(1, 11025, 8), std::vector<uint8_t>(8, 0x80)); }

std::vector<uint8_t> dataPastEnd()
{
    auto v = good();
    put32(v, 40, 101);
    return v;
}

std::vector<uint8_t> dataHuge()
{
    auto v = good();
    // Added to the data offset 44 in 32 bits, this length wraps round to 28, which would pass a
    // plain check against the end.
    put32(v, 40, 0xFFFFFFF0u);
    return v;
}

std::vector<uint8_t> fmtHuge()
{
    auto v = good();
    put32(v, 16, 0xFFFFFFF0u);
    return v;
}

// The good file with `chunk` put in at byte `at`.
std::vector<uint8_t> withChunk(size_t at, const std::vector<uint8_t> &chunk)
{
    auto v = good();
    v.insert(v.begin() + long(at), chunk.begin(), chunk.end());
    return v;
}

std::vector<uint8_t> skippedChunkHuge()
{
    // An unknown chunk before "fmt " whose length runs far past the end.
    auto v = withChunk(12, {'J', 'U', 'N', 'K', 0, 0, 0, 0});
    // The inserted chunk starts at 12, so its own length sits at 16 and the real format chunk
    // moves to 20.
    put32(v, 16, 0xFFFFFFF0u);
    return v;
}

std::vector<uint8_t> skippedDataChunkHuge()
{
    auto v = withChunk(36, {'L', 'I', 'S', 'T', 0, 0, 0, 0});
    put32(v, 40, 0xFFFFFFF0u);
    return v;
}

// A well-formed unknown chunk of 12 bytes must be stepped over, so that "data" is found at 48.
std::vector<uint8_t> skippedChunk() { return withChunk(36, {'L', 'I', 'S', 'T', 4, 0, 0, 0, 1, 2, 3, 4}); }

}  // namespace

class WaveParsing : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveParsing, ErrorCodeOfFileTrack)
{
    const WaveCase &c = GetParam();
    const std::string path = tempDir() + "/clip.wav";
    writeFile(path, c.make());
    CSoundSystem system;   // not started: parsing needs no device
    SoundTrack track(&system, path.c_str());
    EXPECT_EQ(track.GetError(), c.error);
    EXPECT_EQ(track.IsLoaded(), c.error == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WaveParsing,
    ::testing::Values(WaveCase{"Good", good, 0}, WaveCase{"ThirtyOneBytes", thirtyOneBytes, 1},
                      WaveCase{"NoWave", noWave, 1}, WaveCase{"Fmt13", fmt13, 1}, WaveCase{"Data8", data8, 1},
                      WaveCase{"DataPastEnd", dataPastEnd, 1}, WaveCase{"DataHuge", dataHuge, 1},
                      WaveCase{"FmtHuge", fmtHuge, 1}, WaveCase{"SkippedChunkHuge", skippedChunkHuge, 1},
                      WaveCase{"SkippedDataChunkHuge", skippedDataChunkHuge, 1},
                      WaveCase{"SkippedChunk", skippedChunk, 0}),
    [](const ::testing::TestParamInfo<WaveCase> &i) { return std::string(i.param.name); });

TEST(WaveParsingImage, ChunkLengthsNeverReadOutsideTheImage)
{
    // Exactly sized heap copies: a read past the end is caught by the sanitizer build.
    for (auto make : {dataPastEnd, dataHuge, fmtHuge, skippedChunkHuge, skippedDataChunkHuge}) {
        const auto v = make();
        std::unique_ptr<uint8_t[]> image(new uint8_t[v.size()]);
        std::memcpy(image.get(), v.data(), v.size());
        // With null outputs ParseWave gives its verdict alone.
        EXPECT_FALSE(SoundTrack::ParseWave(image.get(), v.size(), nullptr, nullptr, nullptr));
    }
}

TEST(WaveParsingImage, FourteenByteFormatChunkIsNotReadAsEighteen)
{
    // "fmt " of 14 bytes directly followed by "data": the four bytes after the
    // chunk must not turn up as bits per sample and extra size.
    auto v = good();
    put32(v, 16, 14);
    // Bytes 34 and 35 held the bits per sample. Without them the format ends at 34, where "data"
    // now begins, and both absent fields must come back as 0.
    v.erase(v.begin() + 34, v.begin() + 36);
    WaveFormat f;
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(SoundTrack::ParseWave(v.data(), v.size(), &f, &data, &length));
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.samplesPerSec, 11025u);
    EXPECT_EQ(f.bitsPerSample, 0);
    EXPECT_EQ(f.extraSize, 0);
    EXPECT_EQ(length, 100u);
    // The result points into the caller's image, so the image must outlive it.
    EXPECT_EQ(data, v.data() + v.size() - 100);
}

TEST(WaveParsingImage, StreamedOnlyAboveSixtyFourThousandBytes)
{
    CSoundSystem system;
    const std::string dir = tempDir();
    for (unsigned bytes : {64000u, 64001u}) {
        const std::string path = dir + "/s" + std::to_string(bytes) + ".wav";
        writeFile(path, wavImage(pcmFormat(1, 11025, 8), std::vector<uint8_t>(bytes, 0x80)));
        SoundTrack track(&system, path.c_str());
        ASSERT_EQ(track.GetError(), 0);
        EXPECT_EQ(track.IsStreamed(), bytes > 64000) << bytes;
        EXPECT_EQ(track.DataLength(), bytes);
    }
}

TEST(WaveParsingImage, MissingFileAndNoSystem)
{
    CSoundSystem system;
    SoundTrack missing(&system, "/nonexistent/dir/clip.wav");
    EXPECT_EQ(missing.GetError(), 1);
    // The file is missing here too, so the check for a null system wins over the load error.
    SoundTrack none(nullptr, "/nonexistent/dir/clip.wav");
    EXPECT_EQ(none.GetError(), -1);   // and its destruction reports nothing
}
