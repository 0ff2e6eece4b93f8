// Shared start-up of the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class SoNode;

namespace fuzz {

// Starts the scene library and the scene core (from LLVMFuzzerInitialize, so
// that what start-up keeps for good is not taken for a leak): messages
// are dropped, and "error.log" of the current folder (a fresh temporary
// folder) leads to /dev/null, so that long runs leave nothing behind.
void startEngine();

// The input as a world file's text: gzip-compressed input is expanded.
// FALSE where it does not expand.
bool worldText(const uint8_t *data, size_t size, std::string &text);

// The world read from `text`, referenced, or nullptr.
SoNode *readWorld(const std::string &text);

// Runs what the reading scheduled: the timer and the delay queue.
void drainSensors();

// Reads the last byte of a decoded image, so that an output shorter than
// width x height x components shows, and frees it (nullptr is fine).
void checkAndFreeImage(unsigned char *pixels, int width, int height, int components);

}  // namespace fuzz

// A target's LLVMFuzzerInitialize that starts the engine.
#define FUZZ_STARTS_ENGINE()                                                                                           \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                               \
    {                                                                                                                  \
        fuzz::startEngine();                                                                                           \
        return 0;                                                                                                      \
    }
