// The media tests' helpers (tiny generated movies) compiled once into this binary.
#include "tests/media/MediaTestUtil.cpp"
