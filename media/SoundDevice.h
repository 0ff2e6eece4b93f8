// The sound output: one OpenAL device and context. It mixes in the format of
// the old primary buffer (2 channels, 11,025 Hz, 16 bit). A loopback device
// renders into memory on request instead of playing, so that cursor positions
// and samples are exact.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SoundBuffer;
struct WaveFormat;

class SoundDevice {
public:
    static constexpr int kMixRate = 11025;

    // The default output device; nullptr when none can be opened.
    static std::unique_ptr<SoundDevice> openDefault();
    // A device that plays nothing until render() is called.
    static std::unique_ptr<SoundDevice> openLoopback();

    ~SoundDevice();
    SoundDevice(const SoundDevice &) = delete;
    SoundDevice &operator=(const SoundDevice &) = delete;

    bool isLoopback() const { return m_loopback; }

    // Loopback only: mixes `frames` stereo frames (interleaved floats, -1..1).
    // Buffers are fed between small slices so the sources never starve.
    bool render(float *out, int frames);

    // A circular buffer with its own source; nullptr for an unsupported format.
    std::unique_ptr<SoundBuffer> createBuffer(const WaveFormat &format, unsigned bytes);

    // Moves pending bytes of every buffer into its source queue.
    void pump();

private:
    friend class SoundBuffer;
    SoundDevice() = default;
    void attach(SoundBuffer *buffer);
    void detach(SoundBuffer *buffer);
    void pumpLoop();

    void *m_device = nullptr;   // ALCdevice
    void *m_context = nullptr;  // ALCcontext
    bool m_loopback = false;
    std::mutex m_mutex;         // guards m_buffers
    std::vector<SoundBuffer *> m_buffers;
    std::thread m_pumpThread;
    std::mutex m_pumpMutex;
    std::condition_variable m_pumpWake;
    bool m_quit = false;
};
