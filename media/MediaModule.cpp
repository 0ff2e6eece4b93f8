// The decoding of movies and of sounds that are not WAV lives in a module of
// its own (media/ffmpeg/), loaded on first use: its libraries are large, and
// a program that only reads and edits worlds never needs them.
#include "core/MwModule.h"
#include "media/AudioFileDecoder.h"
#include "media/MovieDecoder.h"

#include <dlfcn.h>

namespace {

void *symbol(const char *name)
{
    static void *const module = MwModule::open("libqbffmpeg.so");
    return module ? ::dlsym(module, name) : nullptr;
}

}  // namespace

MovieDecoder *MovieDecoder::Create()
{
    using Fn = MovieDecoder *(*)();
    static const Fn create = reinterpret_cast<Fn>(symbol("qbMediaCreateMovieDecoder"));
    return create ? create() : nullptr;
}

bool AudioFileDecoder::DecodeToWav(const char *path, std::vector<uint8_t> *wavImage)
{
    using Fn = bool (*)(const char *, std::vector<uint8_t> *);
    static const Fn decode = reinterpret_cast<Fn>(symbol("qbMediaDecodeToWav"));
    return decode && decode(path, wavImage);
}
