// WAV images as sound tracks read them: parsed, then prepared, played,
// refilled and stopped with volume, pan and frequency set, on a loopback
// sound device (no sound card needed).
#include "media/CSoundSystem.h"
#include "media/SoundTrack.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CSoundSystem *system = [] {
        auto *s = new CSoundSystem;
        s->InitLoopback();
        return s;
    }();
    WaveFormat format;
    const uint8_t *samples = nullptr;
    uint32_t length = 0;
    if (SoundTrack::ParseWave(data, size, &format, &samples, &length)) {
        // The data must lie inside the image.
        volatile uint8_t edge = samples[length - 1];
        (void)edge;
    }
    SoundTrack track(system, std::vector<uint8_t>(data, data + size));
    if (!track.IsOk())
        return 0;
    if (track.Prepare()) {
        track.SetVolume(5000);
        track.SetPan(-3000);
        track.SetFrequency(22050);
        track.Play();
        track.Refill();
        track.Pause();
        track.Continue();
        track.Refill();
        track.PlayedMs();
        track.QueuedBytes();
        track.Stop();
        track.ReleaseBuffer();
    }
    return 0;
}
