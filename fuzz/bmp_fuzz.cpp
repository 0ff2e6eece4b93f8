// The BMP reader.
#include "nodes/MwBmpReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int width = 0, height = 0, components = 0;
    unsigned char *pixels = readBmpImage(data, size, &width, &height, &components);
    if (pixels) {
        // Touch the last pixel so that a short output shows.
        const size_t bytes = size_t(width) * size_t(height) * size_t(components);
        if (bytes > 0 && pixels[bytes - 1] == 0x5A)
            pixels[0] = 0;
        std::free(pixels);
    }
    return 0;
}
