// The callbacks through which a movie's audio renderer hands its sound to the
// program: the PCM becomes one live stream SoundTrack on the published sound
// system. The renderer calls the nine virtual operations (in this order) from
// its own thread; the movie graph calls the others from the main thread.
#pragma once

#include <atomic>
#include <mutex>

#include "media/WaveFormat.h"

class AudioRendererLink;
class SoundTrack;

class CAudioCalls {
public:
    static constexpr unsigned kStartBytes = 64000;   // delivered before playback starts
    static constexpr int kRingBytes = 128000;

    CAudioCalls();
    ~CAudioCalls();
    CAudioCalls(const CAudioCalls &) = delete;
    CAudioCalls &operator=(const CAudioCalls &) = delete;

    virtual int CheckFormat(const WaveFormat *format);                  // 0 accepted, 1 refused
    virtual int BeginPlay();
    virtual int EndPlay();
    virtual int DeliverData(const void *data, unsigned bytes, int unused);
    virtual int UpdateClock();                                         // milliseconds, never 0
    virtual int Pause();
    virtual int Continue();
    virtual int IsAlive();
    virtual int Detach();

    int CreateTrack();
    int StopPlaySound();
    int DropTrack();

    // The renderer this object is handed to (kept by the movie graph).
    void SetRenderer(AudioRendererLink *renderer) { m_renderer = renderer; }
    AudioRendererLink *Renderer() const { return m_renderer.load(); }
    // Makes a delivery that waits for ring space give up (the renderer is stopping).
    void Interrupt(bool on) { m_interrupt = on; }

    bool Started() const { return m_started.load(); }
    bool Playing() const { return m_playing.load(); }
    bool PausedByGraph() const { return m_pausedByGraph.load(); }
    void SetPlaying(bool on) { m_playing = on; }
    void SetPausedByGraph(bool on) { m_pausedByGraph = on; }
    unsigned Delivered() const { return m_delivered.load(); }
    int FormatState() const;
    // The live track (owned here); for the graph and tests, main thread only.
    SoundTrack *Track() const;

private:
    void DropTrackLocked();

    mutable std::mutex m_mutex;
    std::atomic<unsigned> m_delivered{0};
    int m_clockBase = 0;
    WaveFormat m_format;
    int m_formatState = 0;
    int m_trackState = 0;
    SoundTrack *m_track = nullptr;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_pausedByGraph{false};
    int m_lastClock = 0;
    std::atomic<AudioRendererLink *> m_renderer{nullptr};
    std::atomic<bool> m_interrupt{false};
};
