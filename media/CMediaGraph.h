// The movie player of a movie texture: decodes a movie file, keeps the latest
// frame in a frame buffer shared with the decoder, and copies it on request
// into a 24-bit bitmap of texture size (rows bottom-up, each padded to 4
// bytes). The movie's sound plays through its CAudioCalls. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/CAudioCalls.h"

class MovieDecoder;

class CMediaGraph {
public:
    enum { StateNone = 0, StateStopped = 1, StatePaused = 2, StateRunning = 3 };
    // Values of the frame buffer's state word.
    enum { FrameFree = 2, FrameReady = 3, FrameCopying = 5 };

    CMediaGraph();
    ~CMediaGraph();
    CMediaGraph(const CMediaGraph &) = delete;
    CMediaGraph &operator=(const CMediaGraph &) = delete;

    bool CreateGraph();
    void ReleaseGraph();
    bool Open(const char *path);
    bool Run();
    bool Pause();
    bool Stop();
    bool Rewind();
    void PollEvents();
    bool SetPowerOfTwo(bool on);
    bool SetupVideo();
    bool Update();
    bool CreateFrameBitmap();
    bool CopyFrame(int flags);     // 1: red, green, blue byte order; 2: upside down
    bool SwapRedBlue();
    double GetDuration() const;
    bool ReplaceVideoRenderer();
    bool ReplaceAudioRenderer();
    void Close();

    // Read by the movie texture.
    bool HasGraph() const { return m_graph != nullptr; }
    int State() const { return m_state; }
    int TextureWidth() const { return m_textureWidth; }
    int TextureHeight() const { return m_textureHeight; }
    int VideoWidth() const { return m_videoWidth; }
    int VideoHeight() const { return m_videoHeight; }
    bool HasBitmap() const { return !m_bitmap.empty(); }
    const uint8_t *BitmapBits() const { return m_bitmap.empty() ? nullptr : m_bitmap.data(); }
    int BitmapStride() const { return (m_textureWidth * 3 + 3) / 4 * 4; }
    // TRUE once the movie has played to its end (and was rewound); cleared by Run.
    bool EndOfStream() const { return m_endOfStream; }

    // The buffer shared with the decoder (state word first).
    uint8_t *FrameBuffer() { return m_frameBuffer ? reinterpret_cast<uint8_t *>(m_frameBuffer.get()) : nullptr; }
    int FrameBufferSize() const { return m_frameBufferSize; }
    CAudioCalls &AudioCalls() { return m_audioCalls; }

private:
    uint32_t FrameState() const;
    void SetFrameState(uint32_t state);

    std::unique_ptr<uint32_t[]> m_frameBuffer;
    int m_frameBufferSize = 0;
    int m_textureWidth = 0, m_textureHeight = 0;
    int m_videoWidth = 0, m_videoHeight = 0;
    std::unique_ptr<MovieDecoder> m_graph;
    std::vector<uint8_t> m_bitmap;
    bool m_powerOfTwo = false;
    CAudioCalls m_audioCalls;
    int m_state = StateNone;
    double m_duration = -1;
    bool m_endOfStream = false;
    bool m_audioRendererSet = false;
};
