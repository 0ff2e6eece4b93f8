// One sound on the sound system: a WAV file (mapped into memory) or a live
// stream of PCM bytes, played through its own circular sound buffer. Sounds
// longer than the buffer are streamed: a 50 ms timer refills the buffer in
// quarter-buffer chunks. Every operation is safe to call from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/WaveFormat.h"

class CMediaTimer;
class CSoundSystem;
class SoundBuffer;

class SoundTrack {
public:
    static constexpr unsigned kStreamBufferBytes = 64000;
    static constexpr int kMinRingBytes = 128000;

    // A track playing a WAV file.
    SoundTrack(CSoundSystem *system, const char *wavPath);
    // A track playing a WAV image held in memory (decoded sound files).
    SoundTrack(CSoundSystem *system, std::vector<uint8_t> wavImage);
    // A live stream fed through AppendData, with a ring of at least 128,000 bytes.
    SoundTrack(CSoundSystem *system, const WaveFormat *format, int ringBytes);
    virtual ~SoundTrack();
    SoundTrack(const SoundTrack &) = delete;
    SoundTrack &operator=(const SoundTrack &) = delete;

    int GetError() const;
    bool IsOk() const { return GetError() == 0; }
    bool IsReady() const;
    bool IsPaused() const;
    bool IsPlaying() const;

    bool Prepare();
    bool ReleaseBuffer();
    bool Play();
    bool Stop();
    bool Pause();
    bool Continue();
    void SetLoop(bool loop);

    bool SetVolume(int volume);      // 0..10000 (hundredths of a decibel above -100 dB)
    int GetVolume() const;           // -1 on failure
    bool SetPan(int pan);            // -10000..10000
    int GetPan() const;              // -10001 on failure
    bool SetFrequency(int hz);       // 100..44100
    int GetFrequency() const;        // -1 on failure

    bool AppendData(const void *data, int bytes);
    unsigned FreeSpace() const;
    int QueuedBytes();
    int PlayedBytes();
    int PlayedMs();
    void Refill();
    void SaveState();
    bool RestoreState();
    void MarkDetached();
    bool WriteBuffer(const void *data, int bytes);

    // What the track holds.
    bool IsLoaded() const;
    bool IsStreamed() const;
    bool IsHeld() const;
    int Written() const;
    unsigned DataLength() const;

    // The refill timer's callback and the process-wide refill-in-progress flag
    // it takes: a tick that finds the flag taken does nothing.
    static int TimerCallback(void *track);
    static bool BeginRefill();
    static void EndRefill();

    // Finds the "fmt " and "data" chunks of a RIFF WAVE image; never reads
    // outside [image, image + size).
    static bool ParseWave(const uint8_t *image, size_t size, WaveFormat *format,
                          const uint8_t **data, uint32_t *dataLength);

private:
    void StartCommon(CSoundSystem *system);
    void LoadImage(const uint8_t *image, size_t size);
    void SetError(int code);
    bool SystemReady() const;
    bool HasBuffer() const { return m_prepared && m_buffer; }
    int QueuedLocked();
    bool WriteLocked(const void *data, int bytes);
    bool WriteSilenceLocked(int bytes);
    bool ReleaseLocked();
    bool StopLocked();
    bool PlayBufferLocked();

    mutable std::recursive_mutex m_mutex;
    bool m_loaded = false;
    bool m_fileSource = false;
    int m_error = 0;
    unsigned m_bufferLength = 0;
    WaveFormat m_format;             // copy of the "fmt " chunk or of the stream format
    bool m_hasFormat = false;
    const uint8_t *m_data = nullptr;
    unsigned m_dataLength = 0;
    CSoundSystem *m_system = nullptr;
    bool m_registered = false;
    std::unique_ptr<SoundBuffer> m_buffer;
    bool m_prepared = false;
    int m_pauseCount = 0;
    int m_defaultVolume = -1, m_defaultPan = -10001, m_defaultFrequency = -1;
    int m_volume = -1, m_pan = -10001, m_frequency = -1;
    bool m_loop = false;
    int m_bufferSize = 0;
    std::vector<uint8_t> m_ring;
    int m_ringWriteOffset = 0;
    int m_ringSize = 0;
    bool m_streamed = false;
    bool m_streamMode = false;
    int m_playCursor = 0;
    int m_writeOffset = 0;
    int m_written = 0;
    int m_avgBytesPerSec = 0;
    bool m_awaitingFirstWrite = false;
    int m_streamTotal = 0;
    int m_streamPosition = 0;
    bool m_endReached = false;
    int m_silentChunks = 0;
    bool m_live = false;
    int m_ringUnread = 0;
    std::unique_ptr<CMediaTimer> m_timer;
    bool m_stateSaved = false, m_savedPrepared = false, m_savedPlaying = false;
    int m_savedPauseCount = 0;
    unsigned m_savedPlayCursor = 0, m_savedWriteCursor = 0;
    void *m_view = nullptr;          // the mapped file
    size_t m_viewSize = 0;
    std::vector<uint8_t> m_image;    // a WAV image held in memory
    bool m_detached = false;
    bool m_hold = false;
};
