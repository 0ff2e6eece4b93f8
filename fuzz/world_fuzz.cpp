// The world reader on text from memory, plain or gzip-compressed, as a world
// file's bytes reach it.
#include "fuzz/FuzzSupport.h"

#include <Inventor/nodes/SoNode.h>

#include <cstddef>
#include <cstdint>
#include <string>

FUZZ_STARTS_ENGINE()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text;
    if (!fuzz::worldText(data, size, text))
        return 0;
    if (SoNode *root = fuzz::readWorld(text))
        root->unref();
    fuzz::drainSensors();
    return 0;
}
