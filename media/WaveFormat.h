// PCM format description as it is laid out in a WAV file's "fmt " chunk
// (18 bytes, little-endian, no padding).
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct WaveFormat {
    uint16_t formatTag = 0;       // 1: PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};
#pragma pack(pop)

static_assert(sizeof(WaveFormat) == 18, "WaveFormat must be 18 bytes");

constexpr uint16_t kWaveFormatPcm = 1;
