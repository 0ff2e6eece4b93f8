/*
 * Owns the OpenAL device and context and keeps the source queues of its buffers filled. A default
 * device does so from a thread that pumps about every 10 ms; a loopback device has no such thread
 * and pumps inside render() between slices. Buffers come from createBuffer, which lists them for
 * the pump, and they take themselves off the list in their destructors, so they must be destroyed
 * before the device. Locks are taken in one order, the device's list first and then a buffer's own
 * mutex.
 */
#include "media/SoundDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <unistd.h>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "media/SoundBuffer.h"
#include "media/WaveFormat.h"

namespace {

ALCdevice *dev(void *p) { return static_cast<ALCdevice *>(p); }
ALCcontext *ctx(void *p) { return static_cast<ALCcontext *>(p); }

// Returns 0 for anything but 8 or 16-bit PCM in one or two channels. blockAlign has to agree as
// well, because SoundBuffer cuts its circle by it.
int alFormatFor(const WaveFormat &f)
{
    if (f.formatTag != kWaveFormatPcm || f.samplesPerSec == 0)
        return 0;
    if (f.channels == 1 && f.bitsPerSample == 8 && f.blockAlign == 1) return AL_FORMAT_MONO8;
    if (f.channels == 1 && f.bitsPerSample == 16 && f.blockAlign == 2) return AL_FORMAT_MONO16;
    if (f.channels == 2 && f.bitsPerSample == 8 && f.blockAlign == 2) return AL_FORMAT_STEREO8;
    if (f.channels == 2 && f.bitsPerSample == 16 && f.blockAlign == 4) return AL_FORMAT_STEREO16;
    return 0;
}

// The sound library and the audio system under it print their complaints
// on the terminal while they look for a device. They are held back while
// the device opens: written out after all when it opens, dropped when none
// does (the editor tells the user so itself).
class TerminalHold {
public:
    TerminalHold()
    {
        // Earlier output is flushed first, so that it does not end up in the held file.
        std::fflush(stderr);
        m_file = std::tmpfile();
        if (!m_file)
            return;
        // The descriptor itself is redirected, which also catches output that bypasses the stderr
        // stream. If a step fails, m_saved stays -1 and release() does nothing.
        m_saved = ::dup(STDERR_FILENO);
        if (m_saved < 0 || ::dup2(::fileno(m_file), STDERR_FILENO) < 0) {
            if (m_saved >= 0)
                ::close(m_saved);
            m_saved = -1;
            std::fclose(m_file);
            m_file = nullptr;
        }
    }
    ~TerminalHold() { release(true); }
    void release(bool writeOut)
    {
        // A second call does nothing, so the destructor cannot write out what release(false) has
        // dropped.
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
        if (writeOut) {
            std::rewind(m_file);
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, m_file)) > 0)
                if (::write(STDERR_FILENO, buf, n) < 0)
                    break;
        }
        std::fclose(m_file);
        m_file = nullptr;
    }

private:
    std::FILE *m_file = nullptr;
    int m_saved = -1;
};

}  // namespace

std::unique_ptr<SoundDevice> SoundDevice::openDefault()
{
    TerminalHold hold;
    ALCdevice *d = alcOpenDevice(nullptr);
    if (!d) {
        hold.release(false);
        return nullptr;
    }
    const ALCint attrs[] = {ALC_FREQUENCY, kMixRate, 0};
    ALCcontext *c = alcCreateContext(d, attrs);
    if (!c || !alcMakeContextCurrent(c)) {
        if (c)
            alcDestroyContext(c);
        alcCloseDevice(d);
        hold.release(false);
        return nullptr;
    }
    hold.release(true);
    std::unique_ptr<SoundDevice> device(new SoundDevice);
    device->m_device = d;
    device->m_context = c;
    SoundDevice *self = device.get();
    // Started last, once device and context are set. The raw pointer stays valid when the
    // unique_ptr is moved, and the destructor joins the thread.
    device->m_pumpThread = std::thread([self] { self->pumpLoop(); });
    return device;
}

std::unique_ptr<SoundDevice> SoundDevice::openLoopback()
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return nullptr;
    ALCdevice *d = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!d)
        return nullptr;
    // HRTF and the limiter are off, as either would alter the rendered samples.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, kMixRate,
                            ALC_HRTF_SOFT, ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                            0};
    ALCcontext *c = alcCreateContext(d, attrs);
    if (!c || !alcMakeContextCurrent(c)) {
        if (c)
            alcDestroyContext(c);
        alcCloseDevice(d);
        return nullptr;
    }
    std::unique_ptr<SoundDevice> device(new SoundDevice);
    device->m_device = d;
    device->m_context = c;
    device->m_loopback = true;
    return device;
}

SoundDevice::~SoundDevice()
{
    if (m_pumpThread.joinable()) {
        {
            // Set under the mutex, so that the thread cannot miss it between testing m_quit and
            // going to sleep.
            std::lock_guard<std::mutex> lock(m_pumpMutex);
            m_quit = true;
        }
        m_pumpWake.notify_all();
        m_pumpThread.join();
    }
    if (alcGetCurrentContext() == ctx(m_context))
        alcMakeContextCurrent(nullptr);
    alcDestroyContext(ctx(m_context));
    alcCloseDevice(dev(m_device));
}

void SoundDevice::pumpLoop()
{
    std::unique_lock<std::mutex> lock(m_pumpMutex);
    while (!m_quit) {
        // The mutex is free during the pump, so the destructor can set m_quit meanwhile.
        lock.unlock();
        pump();
        lock.lock();
        m_pumpWake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_quit; });
    }
}

bool SoundDevice::render(float *out, int frames)
{
    if (!m_loopback || !out || frames < 0)
        return false;
    constexpr int kSlice = 64;
    while (frames > 0) {
        // 100 frames are rendered as 64 and 36, with a pump before each; a frame is two floats,
        // hence the step of 2 * n.
        const int n = std::min(frames, kSlice);
        pump();
        alcRenderSamplesSOFT(dev(m_device), out, n);
        out += 2 * n;
        frames -= n;
    }
    pump();
    return true;
}

std::unique_ptr<SoundBuffer> SoundDevice::createBuffer(const WaveFormat &format, unsigned bytes)
{
    const int alFormat = alFormatFor(format);
    if (!alFormat || bytes < format.blockAlign || bytes > (1u << 30))
        return nullptr;
    std::unique_ptr<SoundBuffer> buffer(new SoundBuffer(this, format, bytes, alFormat));
    if (!buffer->m_source)
        return nullptr;
    // Listed only when complete, so the pump never meets a buffer without a source.
    attach(buffer.get());
    return buffer;
}

void SoundDevice::attach(SoundBuffer *buffer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.push_back(buffer);
}

void SoundDevice::detach(SoundBuffer *buffer)
{
    // Waits for a pump in progress. A buffer that was never listed, because its source failed, is
    // simply not found.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

void SoundDevice::pump()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (SoundBuffer *b : m_buffers)
        b->pump();
}
