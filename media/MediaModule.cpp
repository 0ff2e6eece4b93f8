// The decoding of movies and of sounds that are not WAV lives in a module of
// its own (media/ffmpeg/), loaded on first use: its libraries are large, and
// a program that only reads and edits worlds never needs them.
#include "media/AudioFileDecoder.h"
#include "media/MovieDecoder.h"

#include <dlfcn.h>
#include <limits.h>
#include <string>
#include <unistd.h>

namespace {

void *openModule()
{
    // Built beside the program; QB_MEDIA_MODULE names where the build put it.
    std::string beside;
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        beside.assign(exe, static_cast<size_t>(n));
        beside = beside.substr(0, beside.rfind('/') + 1) + "libqbffmpeg.so";
    }
    for (const std::string &path : {std::string(QB_MEDIA_MODULE), beside})
        if (!path.empty())
            if (void *h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
                return h;
    return nullptr;
}

void *symbol(const char *name)
{
    static void *const module = openModule();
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
