// The GIF reader. The output flags and the alpha wish follow from the
// input's length, so that every combination is tried.
#include "fuzz/FuzzSupport.h"
#include "nodes/MwGifReader.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    const unsigned flags = size & 3;
    const SbBool wantAlpha = (size & 4) ? TRUE : FALSE;
    int width = 0, height = 0, components = 0;
    unsigned char *pixels = readGifImage(data, int(size), &width, &height, flags, wantAlpha, &components);
    fuzz::checkAndFreeImage(pixels, width, height, components);
    return 0;
}
