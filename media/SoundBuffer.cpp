/*
 * Plays a circle of PCM bytes through an OpenAL source by cutting it into small pieces, copying
 * each into an AL buffer and queueing it shortly before it is due. Pumping drives this: it takes
 * finished pieces off the queue, moves the play position on, tops the queue up to a window and
 * restarts a source that ran dry. The play position is thus the start of the oldest queued piece
 * plus the source's offset, while the write cursor is the next byte to queue. One mutex guards
 * this state, and a caller that locks a region holds that mutex until it unlocks.
 */
#include "media/SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <AL/al.h>
#include <AL/alext.h>

#include "media/SoundDevice.h"

SoundBuffer::SoundBuffer(SoundDevice *device, const WaveFormat &format, unsigned bytes, int alFormat)
    : m_device(device), m_format(format), m_alFormat(alFormat), m_size(bytes), m_data(bytes, 0),
      m_frequency(format.samplesPerSec)
{
    const unsigned align = format.blockAlign;
    const unsigned whole = bytes - bytes % align;
    // A piece is a quarter of the circle in whole frames, at least one frame and at most 256: with
    // 4-byte frames, 100000 bytes give 1024 and 100 bytes give 24.
    m_segment = std::max(align, std::min(256u * align, whole / 4 / align * align));
    const uint8_t zero = format.bitsPerSample == 8 ? 0x80 : 0;
    std::fill(m_data.begin(), m_data.end(), zero);

    // Clears any earlier error, so that the check below sees only alGenSources. When that fails,
    // m_source stays 0 and createBuffer gives up the object.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return;
    m_source = source;
    // The source stays one unit in front of the listener without distance loss, so only gain and
    // pan shape the sound.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, -1.0f);
    if (format.channels == 2 && alIsExtensionPresent("AL_SOFT_direct_channels"))
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
}

SoundBuffer::~SoundBuffer()
{
    // Must come first: it waits for a running pump of the device, and after it no pump can reach
    // this object.
    m_device->detach(this);
    if (m_source) {
        ALuint source = m_source;
        // The source has to let go of its queue before the buffers can be deleted below.
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
    }
    if (!m_allBuffers.empty()) {
        std::vector<ALuint> names(m_allBuffers.begin(), m_allBuffers.end());
        alDeleteBuffers(ALsizei(names.size()), names.data());
    }
}

unsigned SoundBuffer::windowBytesLocked() const
{
    // At 11025 Hz with 4-byte frames and 1024-byte pieces, 80 ms are 3528 bytes, so the four
    // pieces (4096) win; a 16000-byte circle lowers that to 4000.
    const unsigned align = m_format.blockAlign;
    // About 80 ms of what the source consumes, at least four pieces.
    unsigned window = std::max(4 * m_segment, unsigned(double(m_frequency) * 0.08) * align);
    // A large circle is rewritten while it plays (streaming): never take more
    // than a quarter of it ahead, so refills always land in bytes not yet queued.
    if (m_size >= 16000)
        window = std::min(window, std::max(m_segment, m_size / 4 / align * align));
    return window;
}

void SoundBuffer::fillSegment(unsigned from, unsigned bytes, std::vector<uint8_t> &out) const
{
    out.assign(m_data.begin() + from, m_data.begin() + from + bytes);
    if (m_format.channels != 2 || m_pan == 0)
        return;
    // Stereo data are panned by scaling one channel while they are queued.
    const double left = m_pan > 0 ? std::pow(10.0, -double(m_pan) / 2000.0) : 1.0;
    // A pan of 2000 scales the left channel by 0.1, one of -2000 the right. The circle keeps its
    // own samples, so a new pan is heard only in pieces queued after it.
    const double right = m_pan < 0 ? std::pow(10.0, double(m_pan) / 2000.0) : 1.0;
    if (m_format.bitsPerSample == 16) {
        for (unsigned i = 0; i + 4 <= bytes; i += 4) {
            int16_t s[2];
            std::memcpy(s, &out[i], 4);
            s[0] = int16_t(std::lround(s[0] * left));
            s[1] = int16_t(std::lround(s[1] * right));
            std::memcpy(&out[i], s, 4);
        }
    } else {
        // 8-bit samples are unsigned around 128, so the distance from 128 is scaled: 228 at 0.1
        // becomes 138.
        for (unsigned i = 0; i + 2 <= bytes; i += 2) {
            out[i] = uint8_t(std::lround((int(out[i]) - 128) * left) + 128);
            out[i + 1] = uint8_t(std::lround((int(out[i + 1]) - 128) * right) + 128);
        }
    }
}

void SoundBuffer::pump()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    pumpLocked();
}

void SoundBuffer::pumpLocked()
{
    if (!m_source || !m_playing)
        return;
    const ALuint source = m_source;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // Pieces come off oldest first, in step with m_queue, whose byte counts move m_head on.
    while (processed-- > 0 && !m_queue.empty()) {
        ALuint name = 0;
        alSourceUnqueueBuffers(source, 1, &name);
        const auto front = m_queue.front();
        m_queue.erase(m_queue.begin());
        m_head = (m_head + front.second) % m_size;
        m_queued -= front.second;
        m_freeBuffers.push_back(name);
    }

    const unsigned align = m_format.blockAlign;
    const unsigned target = windowBytesLocked();
    while (m_queued < target) {
        // Without looping, m_read stays at the end, so nothing more is queued and the rest of the
        // queue plays out.
        if (m_read >= m_size) {
            if (!m_looping)
                break;
            m_read = 0;
        }
        unsigned n = std::min(m_segment, m_size - m_read);
        n -= n % align;
        if (n == 0) {   // a partial frame at the end of the circle
            m_read = m_size;
            continue;
        }
        fillSegment(m_read, n, m_scratch);
        ALuint name;
        if (!m_freeBuffers.empty()) {
            name = m_freeBuffers.back();
            m_freeBuffers.pop_back();
        } else {
            alGenBuffers(1, &name);
            m_allBuffers.push_back(name);
        }
        alBufferData(name, m_alFormat, m_scratch.data(), ALsizei(n), ALsizei(m_format.samplesPerSec));
        alSourceQueueBuffers(source, 1, &name);
        m_queue.emplace_back(name, n);
        m_read += n;
        m_queued += n;
    }
    if (m_read >= m_size && m_looping)
        m_read = 0;

    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // A source stops by itself when its queue runs dry, so it is started again once bytes are
    // queued.
    if (state != AL_PLAYING) {
        if (m_queued > 0)
            alSourcePlay(source);
        else
            m_playing = false;   // a buffer that does not loop has played to its end
    }
}

unsigned SoundBuffer::cursorLocked()
{
    if (!m_playing || !m_source)
        return m_head % m_size;
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // A stopped source reports offset 0 although it has played its whole queue, so the cursor is
    // put behind the queue.
    if (state == AL_STOPPED)
        return (m_head + m_queued) % m_size;
    ALint offset = 0;
    alGetSourcei(m_source, AL_BYTE_OFFSET, &offset);
    return unsigned((m_head + unsigned(std::max(offset, 0))) % m_size);
}

void SoundBuffer::resetQueueLocked(unsigned position)
{
    // The source must be stopped before AL_BUFFER 0 can empty its queue; only then are the names
    // free for reuse.
    if (m_source) {
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
    }
    for (const auto &q : m_queue)
        m_freeBuffers.push_back(q.first);
    m_queue.clear();
    m_queued = 0;
    m_head = m_read = position;
}

bool SoundBuffer::lock(unsigned offset, unsigned bytes, bool fromWriteCursor, void **part1,
                       unsigned *bytes1, void **part2, unsigned *bytes2)
{
    // On success the mutex is still held on return, which keeps the pump off the region until
    // unlock().
    m_mutex.lock();
    if (fromWriteCursor)
        offset = m_read % m_size;
    if (bytes == 0 || bytes > m_size || offset >= m_size || !part1 || !bytes1) {
        m_mutex.unlock();
        return false;
    }
    // A region running past the end goes on at the start: 4000 bytes at 15000 in a 16000-byte
    // circle are split into 1000 and 3000.
    const unsigned first = std::min(bytes, m_size - offset);
    *part1 = m_data.data() + offset;
    *bytes1 = first;
    if (part2)
        *part2 = first < bytes ? m_data.data() : nullptr;
    if (bytes2)
        *bytes2 = bytes - first;
    return true;
}

bool SoundBuffer::unlock()
{
    m_mutex.unlock();
    return true;
}

bool SoundBuffer::play(bool looping)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_source)
        return false;
    m_looping = looping;
    if (!m_playing) {
        m_playing = true;
        pumpLocked();
    }
    return true;
}

bool SoundBuffer::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_playing && m_source) {
        // Pausing freezes the offset that cursorLocked reads. The reset then drops queued bytes
        // not yet heard, and the next play() queues them again from the circle.
        alSourcePause(m_source);
        const unsigned position = cursorLocked();
        resetQueueLocked(position);
    }
    m_playing = false;
    return true;
}

bool SoundBuffer::setCurrentPosition(unsigned position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (position >= m_size)
        return false;
    position -= position % m_format.blockAlign;
    resetQueueLocked(position);
    if (m_playing)
        pumpLocked();
    return true;
}

bool SoundBuffer::getCurrentPosition(unsigned *play, unsigned *write)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const unsigned cursor = cursorLocked();
    if (play)
        *play = cursor;
    if (write)
        *write = m_read % m_size;
    return true;
}

bool SoundBuffer::isPlaying()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Pumping first notices an end reached since the last pump.
    pumpLocked();
    return m_playing;
}

bool SoundBuffer::setVolume(long hundredthsDb)
{
    if (hundredthsDb > 0 || hundredthsDb < -10000)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = hundredthsDb;
    alSourcef(m_source, AL_GAIN, float(std::pow(10.0, double(hundredthsDb) / 2000.0)));
    return true;
}

bool SoundBuffer::getVolume(long *hundredthsDb) const
{
    if (!hundredthsDb)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    *hundredthsDb = m_volume;
    return true;
}

void SoundBuffer::applyPanLocked()
{
    if (m_format.channels != 1)
        return;   // stereo is scaled while queued
    // Mono moves on a half circle of radius 1 before the listener: pan 6000 gives x 0.6 and z
    // -0.8.
    const float x = float(m_pan) / 10000.0f;
    alSource3f(m_source, AL_POSITION, x, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - x * x)));
}

bool SoundBuffer::setPan(long pan)
{
    if (pan < -10000 || pan > 10000)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pan = pan;
    applyPanLocked();
    return true;
}

bool SoundBuffer::getPan(long *pan) const
{
    if (!pan)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    *pan = m_pan;
    return true;
}

bool SoundBuffer::setFrequency(unsigned hz)
{
    if (hz < 100 || hz > 100000)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frequency = hz;
    // The pitch is relative to the data's own rate: 11025 for 22050 Hz data gives 0.5.
    alSourcef(m_source, AL_PITCH, float(double(hz) / double(m_format.samplesPerSec)));
    return true;
}

bool SoundBuffer::getFrequency(unsigned *hz) const
{
    if (!hz)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    *hz = m_frequency;
    return true;
}
