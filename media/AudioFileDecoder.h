// Decodes a whole sound file of any format the decoders know into a WAV image
// in memory (8- or 16-bit PCM, at most 2 channels and 44,100 Hz).
#pragma once

#include <cstdint>
#include <vector>

class AudioFileDecoder {
public:
    static bool DecodeToWav(const char *path, std::vector<uint8_t> *wavImage);
};
