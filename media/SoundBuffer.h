// A circular sound buffer with play and write cursors, played by one OpenAL
// streaming source. Bytes are copied from the circle into the source's queue
// shortly before they are heard, so writes at or after the write cursor are
// played as written.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "media/WaveFormat.h"

class SoundDevice;

class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer &) = delete;
    SoundBuffer &operator=(const SoundBuffer &) = delete;

    unsigned size() const { return m_size; }
    const WaveFormat &format() const { return m_format; }

    // Locks `bytes` at `offset` (or at the write cursor) in one or two parts.
    // Every successful lock must be followed by unlock() on the same thread.
    bool lock(unsigned offset, unsigned bytes, bool fromWriteCursor, void **part1, unsigned *bytes1,
              void **part2, unsigned *bytes2);
    bool unlock();

    bool play(bool looping);
    bool stop();                                  // keeps the position
    bool setCurrentPosition(unsigned position);
    bool getCurrentPosition(unsigned *play, unsigned *write);
    bool isPlaying();

    bool setVolume(long hundredthsDb);            // -10000..0
    bool getVolume(long *hundredthsDb) const;
    bool setPan(long pan);                        // -10000..10000
    bool getPan(long *pan) const;
    bool setFrequency(unsigned hz);
    bool getFrequency(unsigned *hz) const;

    void pump();

private:
    friend class SoundDevice;
    SoundBuffer(SoundDevice *device, const WaveFormat &format, unsigned bytes, int alFormat);
    void pumpLocked();
    unsigned cursorLocked();
    void resetQueueLocked(unsigned position);
    unsigned windowBytesLocked() const;
    void fillSegment(unsigned from, unsigned bytes, std::vector<uint8_t> &out) const;
    void applyPanLocked();

    SoundDevice *m_device;
    WaveFormat m_format;
    int m_alFormat;
    unsigned m_size;
    unsigned m_segment;            // bytes per queued piece
    std::vector<uint8_t> m_data;
    mutable std::mutex m_mutex;
    unsigned m_source = 0;
    std::vector<unsigned> m_freeBuffers;
    std::vector<unsigned> m_allBuffers;
    std::vector<std::pair<unsigned, unsigned>> m_queue;   // AL buffer, bytes (oldest first)
    unsigned m_head = 0;           // circle position of the oldest queued byte
    unsigned m_read = 0;           // circle position of the next byte to queue (the write cursor)
    unsigned m_queued = 0;         // bytes in the source's queue
    bool m_playing = false;
    bool m_looping = false;
    long m_volume = 0;
    long m_pan = 0;
    unsigned m_frequency;
    std::vector<uint8_t> m_scratch;
};
