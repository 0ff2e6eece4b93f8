// Reader of GIF images (GIF87a and GIF89a) from a buffer in memory.
//
// Only the first image of a stream is decoded; animation, the logical screen
// and the image position are ignored. All state lives in the call, so any
// number of reads may run at once on different threads.
#pragma once

#include <Inventor/SbBasic.h>

// Output flags of readGifImage.
enum : unsigned {
    kGifBgrOrder = 1,   // write blue, green, red instead of red, green, blue
    kGifBottomUp = 2,   // the first output row is the image's last row
};

// Decodes the first image of the GIF stream in data[0 .. size - 1].
//
// Returns width × height pixels, rows without padding, allocated with malloc
// (release them with free). Each pixel is red, green, blue, or with four
// components red, green, blue, alpha, where alpha is 255 for the transparent
// colour index and 0 for all other pixels. components is 4 when wantAlpha is
// TRUE and a graphic control extension declared a transparent colour before
// the image, else 3. A stream that ends before its first image gives a valid
// 0 × 0 result.
//
// Returns NULL on any error; width, height and components are then left as
// they were, and *error (when error is not NULL) names the failure, for
// example "File is not a valid GIF file". On success *error is set to NULL.
// Damaged or truncated image data do not fail the read: decoding stops where
// the data end, and pixels that the data leave undecoded have all their bytes 0, and so do pixels whose index lies
// beyond the colour table (or that have no colour table at all) apart from
// their alpha byte.
unsigned char *readGifImage(const unsigned char *data, int size, int *width, int *height,
                            unsigned flags, SbBool wantAlpha, int *components,
                            const char **error = nullptr);
