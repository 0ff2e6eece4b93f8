// Helpers of the media tests: WAV images, generated movies and a sound system
// on a loopback device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/CSoundSystem.h"
#include "media/WaveFormat.h"

namespace mediatest {

WaveFormat pcmFormat(int channels, int rate, int bits);
// A RIFF WAVE image with the given format and data.
std::vector<uint8_t> wavImage(const WaveFormat &format, const std::vector<uint8_t> &data);
void writeFile(const std::string &path, const std::vector<uint8_t> &bytes);
// A fresh folder under the temp folder for this test.
std::string tempDir();
// Every folder tempDir made (removed when the tests end).
std::vector<std::string> &createdDirs();

// 16-bit stereo data whose every sample differs from silence.
std::vector<uint8_t> stereoPattern(int frames);

struct MovieSpec {
    int width = 8, height = 6, frames = 3, fps = 25;
    double audioSeconds = 0;          // 0: no audio stream
    double audioLead = 0.2;           // seconds of sound stored ahead of each frame
    std::vector<uint32_t> colours;    // 0xRRGGBB per frame (cycled); default grey
};
// Writes a small movie (raw BGR video, 16-bit PCM at 11,025 Hz stereo); no
// video stream when frames is 0.
bool writeMovie(const std::string &path, const MovieSpec &spec);

// Renders `frames` stereo frames of the loopback device in small steps,
// refilling `track` (if any) between steps as the timer would.
std::vector<float> render(CSoundSystem &system, int frames, class ::SoundTrack *track = nullptr);
int16_t toSample(float v);

// A sound system on a loopback device, published for the movie code.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    CSoundSystem system;
};

}  // namespace mediatest
