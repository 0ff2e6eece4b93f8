// Decodes a movie file on a thread of its own and plays the part of the two
// renderers of a movie: video frames go into the frame buffer shared with the
// movie graph (by its state word: 2 free, 3 new frame, 5 copying), PCM goes
// through the CAudioCalls operations. It never touches the scene graph.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "media/AudioRendererLink.h"
#include "media/WaveFormat.h"

class MovieDecoder final : public AudioRendererLink {
public:
    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder &) = delete;
    MovieDecoder &operator=(const MovieDecoder &) = delete;

    bool Open(const char *path);
    bool IsOpen() const;
    double Duration() const;              // seconds; -2 when unknown
    int VideoStreams() const;
    int AudioStreams() const;
    int VideoWidth() const;
    int VideoHeight() const;

    // The video renderer: frames go into `buffer` (state word at its start).
    bool ConnectVideo();
    bool SetDestination(uint8_t *buffer, int bytes);
    // The audio renderer's interface: the callbacks get the PCM; connecting
    // announces the format (CheckFormat).
    int SetExchangeFunctionsTable(CAudioCalls *calls) override;
    int TestThisInterface(int a, int b) override { return a + b; }
    bool ConnectAudio();

    bool Run();
    bool Pause();
    bool Stop();          // ends the thread and goes back to the start
    // TRUE once after the whole movie has been played.
    bool TakeCompletion();

private:
    struct Impl;
    void ThreadMain();
    void EndThread();
    bool WaitUntil(double seconds);
    void Present(const void *frame);
    void DeliverAudio(const void *frame);
    bool SeekStart();

    std::unique_ptr<Impl> d;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_paused = false;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_completed{false};
    std::atomic<CAudioCalls *> m_calls{nullptr};
    bool m_videoConnected = false;
    bool m_audioConnected = false;
    uint8_t *m_frameBuffer = nullptr;
    int m_frameBufferSize = 0;
};
