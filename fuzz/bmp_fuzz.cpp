// The BMP reader.
#include "fuzz/FuzzSupport.h"
#include "nodes/MwBmpReader.h"

#include <cstddef>
#include <cstdint>

// When readBmpImage returns nullptr, the check returns at once, so a failed decode needs no branch
// here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int width = 0, height = 0, components = 0;
    unsigned char *pixels = readBmpImage(data, size, &width, &height, &components);
    fuzz::checkAndFreeImage(pixels, width, height, components);
    return 0;
}
