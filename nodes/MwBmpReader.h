// Reader of Windows bitmap files (BMP) from a buffer in memory.
#pragma once

#include <cstddef>

// Decodes an uncompressed bitmap (1, 4, 8, 16, 24 or 32 bits per pixel,
// plain or with bit-field masks). Returns width × height pixels allocated
// with malloc (release them with free), rows without padding, the first row
// the image's bottom row; each pixel red, green, blue, plus alpha when the
// file declares an alpha mask (components 4). NULL when the data are not a
// bitmap this reader understands, or are damaged.
unsigned char *readBmpImage(const unsigned char *data, size_t size, int *width, int *height,
                            int *components);
