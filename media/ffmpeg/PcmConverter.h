// Turns decoded audio frames of any layout into interleaved PCM that a sound
// track plays: 8-bit stays 8-bit, everything else becomes 16-bit; at most two
// channels; at most 44,100 Hz.
#pragma once

#include <cstdint>
#include <vector>

#include "media/WaveFormat.h"

struct AVCodecContext;
struct AVFrame;
struct SwrContext;

class PcmConverter {
public:
    PcmConverter() = default;
    ~PcmConverter();
    PcmConverter(const PcmConverter &) = delete;
    PcmConverter &operator=(const PcmConverter &) = delete;

    bool init(const AVCodecContext *codec);
    const WaveFormat &format() const { return m_format; }
    // Appends the frame's samples (or, with nullptr, what the resampler still holds).
    bool convert(const AVFrame *frame, std::vector<uint8_t> &out);

private:
    SwrContext *m_swr = nullptr;
    WaveFormat m_format;
    int m_inRate = 0;
};
