// The media tests' helpers (WAV images, tiny generated movies, loopback
// rendering) compiled once into this binary.
#include "tests/media/MediaTestUtil.cpp"

#include <cstdlib>

namespace {
// Sound output without sound hardware; read when the first device opens.
const int g_nullDriver = setenv("ALSOFT_DRIVERS", "null", 0);
}  // namespace
