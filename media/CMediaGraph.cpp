/*
 * Drives a MovieDecoder and turns the frames it leaves in a shared buffer into a texture-sized
 * 24-bit bitmap. Open leaves the movie stopped; SetupVideo then allocates the shared buffer and
 * sets the texture size, which CreateFrameBitmap needs. While the movie runs, Update tells whether
 * a frame is ready, CopyFrame scales it into the bitmap and hands the buffer back, and PollEvents
 * has to be called for the end of the movie to be noticed. The state word at the start of the
 * buffer decides whose turn it is, and m_state decides which calls are accepted.
 */
#include "media/CMediaGraph.h"

#include <atomic>
#include <cstring>
#include <new>

#include "media/MovieDecoder.h"

namespace {

// Copies the bytes, so the address need not be aligned.
int32_t get32(const uint8_t *p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint16_t get16(const uint8_t *p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Chooses the side of a square texture from the smaller side of the video: 160 x 120 gives 128,
// 640 x 480 gives 256.
int powerOfTwoSide(int smallerSide)
{
    if (smallerSide < 48)
        return 32;
    if (smallerSide < 80)
        return 64;
    if (smallerSide < 198)
        return 128;
    return 256;
}

}  // namespace

CMediaGraph::CMediaGraph() = default;

CMediaGraph::~CMediaGraph()
{
    Close();
}

// Returns 0 without a buffer, which matches none of the frame states. The acquire load makes frame
// bytes written before a release store of the state visible here.
uint32_t CMediaGraph::FrameState() const
{
    if (!m_frameBuffer)
        return 0;
    return reinterpret_cast<const std::atomic<uint32_t> *>(m_frameBuffer.get())->load(std::memory_order_acquire);
}

void CMediaGraph::SetFrameState(uint32_t state)
{
    reinterpret_cast<std::atomic<uint32_t> *>(m_frameBuffer.get())->store(state, std::memory_order_release);
}

bool CMediaGraph::CreateGraph()
{
    m_duration = -1;
    m_graph.reset(MovieDecoder::Create());
    if (!m_graph) {
        ReleaseGraph();
        return false;
    }
    return true;
}

void CMediaGraph::ReleaseGraph()
{
    m_duration = -1;
    m_audioCalls.SetRenderer(nullptr);   // the renderer goes with the graph
    m_graph.reset();           // ends the decoder before its frame buffer goes
    m_state = StateNone;
    m_frameBuffer.reset();
    m_frameBufferSize = 0;
    m_textureWidth = m_textureHeight = 0;
    m_videoWidth = m_videoHeight = 0;
    m_bitmap.clear();
    m_bitmap.shrink_to_fit();
}

bool CMediaGraph::Open(const char *path)
{
    ReleaseGraph();
    if (!CreateGraph())
        return false;
    // After a failure the decoder object remains, but m_state is still StateNone, so Run,
    // SetupVideo and CopyFrame refuse.
    if (!path || !m_graph->Open(path))
        return false;
    m_duration = GetDuration();
    m_state = StateStopped;
    m_endOfStream = false;
    return true;
}

bool CMediaGraph::Run()
{
    if (!m_graph || (m_state != StateStopped && m_state != StatePaused))
        return false;
    // Made before the decoder runs, so that the first sound delivered finds a track; it does
    // nothing unless an accepted format is waiting for one.
    m_audioCalls.CreateTrack();
    if (!m_graph->Run())
        return false;
    // Resumes only sound that Pause held.
    if (m_audioCalls.Started() && m_audioCalls.PausedByGraph()) {
        m_audioCalls.Continue();
        m_audioCalls.SetPlaying(true);
        m_audioCalls.SetPausedByGraph(false);
    }
    m_state = StateRunning;
    m_endOfStream = false;
    return true;
}

bool CMediaGraph::Pause()
{
    if (!m_graph || m_state != StateRunning)
        return false;
    if (!m_graph->Pause())
        return false;
    m_state = StatePaused;
    if (m_audioCalls.Started() && m_audioCalls.Playing()) {
        m_audioCalls.Pause();
        m_audioCalls.SetPlaying(false);
        m_audioCalls.SetPausedByGraph(true);
    }
    return true;
}

bool CMediaGraph::Stop()
{
    if (!m_graph || (m_state != StatePaused && m_state != StateRunning))
        return false;
    m_graph->Stop();
    m_state = StateStopped;
    m_audioCalls.StopPlaySound();
    return true;
}

bool CMediaGraph::Rewind()
{
    if (!m_graph || (m_state != StatePaused && m_state != StateRunning))
        return false;
    m_graph->Pause();
    m_graph->Stop();
    m_state = StateStopped;
    m_audioCalls.StopPlaySound();
    return true;
}

void CMediaGraph::PollEvents()
{
    if (!m_graph || m_state == StateNone)
        return;
    if (m_graph->TakeCompletion()) {
        Rewind();
        // Rewind leaves this flag alone; it stays set until the next Run or Open.
        m_endOfStream = true;
    }
}

bool CMediaGraph::SetPowerOfTwo(bool on)
{
    const bool previous = m_powerOfTwo;
    m_powerOfTwo = on;
    return previous;
}

bool CMediaGraph::SetupVideo()
{
    if (!m_graph || m_state == StateNone || m_frameBuffer)
        return false;
    m_audioCalls.CreateTrack();
    m_videoWidth = m_graph->VideoWidth();
    m_videoHeight = m_graph->VideoHeight();
    m_textureWidth = m_videoWidth;
    m_textureHeight = m_videoHeight;
    if (m_powerOfTwo) {
        const int side = powerOfTwoSide(m_videoWidth < m_videoHeight ? m_videoWidth : m_videoHeight);
        m_textureWidth = m_textureHeight = side;
    }
    // A movie without a picture gets no buffer and still succeeds.
    if (m_videoWidth > 0 && m_videoHeight > 0) {
        // Four bytes per pixel plus 1024 for the leading words and the header: 320 x 240 needs
        // 308,224 bytes. The limit below also keeps the size within an int.
        const int64_t bytes = int64_t(m_videoWidth) * m_videoHeight * 4 + 1024;
        if (bytes > (int64_t(1) << 30))
            return false;
        // Allocated as 32-bit words so that the state word is aligned for its atomic; the byte
        // count is rounded up to whole words.
        m_frameBuffer.reset(new (std::nothrow) uint32_t[size_t((bytes + 3) / 4)]());
        if (!m_frameBuffer)
            return false;
        new (m_frameBuffer.get()) std::atomic<uint32_t>(0);
        m_frameBufferSize = int(bytes);
        if (!m_graph->SetDestination(FrameBuffer(), m_frameBufferSize)) {
            m_frameBuffer.reset();
            m_frameBufferSize = 0;
            return false;
        }
        // Written before the state becomes FrameFree. CopyFrame later reads this same word as the
        // offset of the pixels.
        std::memcpy(FrameBuffer() + 4, &m_frameBufferSize, 4);
        SetFrameState(FrameFree);
    }
    return true;
}

bool CMediaGraph::Update()
{
    if (!m_graph || m_state == StateNone)
        return false;
    // Stops sound that is still marked as playing although the movie no longer runs or pauses.
    if (m_audioCalls.Started() && m_audioCalls.Playing() && m_state != StateRunning && m_state != StatePaused) {
        m_audioCalls.StopPlaySound();
    }
    return m_frameBuffer && m_frameBufferSize > 1000 && FrameState() == FrameReady;
}

bool CMediaGraph::CreateFrameBitmap()
{
    if (!m_graph || m_state == StateNone || m_textureWidth <= 0 || m_textureHeight <= 0)
        return false;
    m_bitmap.assign(size_t(BitmapStride()) * size_t(m_textureHeight), 0);
    return true;
}

bool CMediaGraph::CopyFrame(int flags)
{
    if (!m_graph || m_state == StateNone || m_textureWidth <= 0 || m_textureHeight <= 0 || !Update() ||
        m_bitmap.empty() || !m_frameBuffer)
        return false;
    // Claims the frame. Each way out from here must set FrameFree, or Update would go on finding
    // FrameCopying and report no frame.
    SetFrameState(FrameCopying);
    const uint8_t *buffer = FrameBuffer();
    const int64_t size = m_frameBufferSize;
    const int64_t offset = uint32_t(get32(buffer + 4));
    // The fields lie as in a Windows BITMAPINFOHEADER, which follows the state and offset words; a
    // negative height means that the top row is stored first.
    const uint8_t *header = buffer + 8;
    const int32_t headerSize = get32(header);
    const int32_t width = get32(header + 4);
    int32_t height = get32(header + 8);
    const int bits = get16(header + 14);
    const int32_t compression = get32(header + 16);
    const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
    // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and a stride of 16.
    const int64_t srcStride = (int64_t(width) * (bits / 8) + 3) / 4 * 4;
    // A frame whose description or pixels reach outside the buffer is not copied.
    const bool valid = headerSize >= 40 && width > 0 && rows > 0 && (bits == 24 || bits == 32) &&
                       compression == 0 && offset >= 8 + 40 && offset + srcStride * rows <= size;
    if (!valid) {
        SetFrameState(FrameFree);
        return false;
    }
    if (flags & 2)
        height = -height;   // the frame is copied upside down
    // The frame may differ in size from the announced video, so the smaller of the two bounds the
    // sampling.
    const int srcW = m_videoWidth < width ? m_videoWidth : width;
    const int srcH = m_videoHeight < rows ? m_videoHeight : int(rows);
    const int bpp = bits / 8;
    const int dstStride = BitmapStride();
    const uint8_t *pixels = buffer + offset;
    for (int y = 0; y < m_textureHeight; ++y) {
        // y counts bitmap rows from the top; the bitmap stores them bottom-up.
        const int sy = int((int64_t(2 * y + 1) * srcH) / (2 * int64_t(m_textureHeight)));
        // In a bottom-up frame of 240 rows, the top row, sy 0, is stored as row 239.
        const int64_t srcRow = height < 0 ? sy : rows - 1 - sy;
        const uint8_t *src = pixels + srcRow * srcStride;
        uint8_t *dst = m_bitmap.data() + size_t(m_textureHeight - 1 - y) * size_t(dstStride);
        for (int x = 0; x < m_textureWidth; ++x) {
            // Samples the source at the middle of each target pixel: from 320 to 256 columns, x 0
            // reads column 0 and x 255 reads column 319.
            const int sx = int((int64_t(2 * x + 1) * srcW) / (2 * int64_t(m_textureWidth)));
            // The fourth byte of a 32-bit pixel is left out.
            std::memcpy(dst + 3 * x, src + sx * bpp, 3);
        }
    }
    if (flags & 1)
        SwapRedBlue();
    SetFrameState(FrameFree);
    return true;
}

// Works in place, so a second call restores the former byte order.
bool CMediaGraph::SwapRedBlue()
{
    const int stride = BitmapStride();
    if (m_bitmap.size() < size_t(stride) * size_t(m_textureHeight))
        return false;
    for (int y = 0; y < m_textureHeight; ++y) {
        uint8_t *row = m_bitmap.data() + size_t(y) * size_t(stride);
        for (int x = 0; x < m_textureWidth; ++x)
            std::swap(row[3 * x], row[3 * x + 2]);
    }
    return true;
}

double CMediaGraph::GetDuration() const
{
    if (!m_graph || !m_graph->IsOpen())
        return -1;
    return m_graph->Duration();
}

bool CMediaGraph::ReplaceVideoRenderer()
{
    if (!m_graph || m_state == StateNone)
        return false;
    return m_graph->ConnectVideo();
}

bool CMediaGraph::ReplaceAudioRenderer()
{
    if (!m_graph || m_state == StateNone || !m_graph->ConnectAudio())
        return false;
    m_graph->TestThisInterface(4, 5);
    m_graph->SetExchangeFunctionsTable(&m_audioCalls);
    // The decoder is itself the renderer and stays owned by m_graph, so ReleaseGraph clears this
    // pointer before deleting it.
    m_audioCalls.SetRenderer(m_graph.get());
    m_audioRendererSet = true;
    return true;
}

void CMediaGraph::Close()
{
    // Must come before ReleaseGraph, which forgets the renderer that has to be told.
    m_audioCalls.Detach();
    const bool started = m_audioCalls.Started();
    if (started)
        m_audioCalls.StopPlaySound();
    Rewind();
    ReleaseGraph();
    m_audioCalls.SetRenderer(nullptr);
    m_audioRendererSet = false;
    // The track goes last, after the decoder that delivers to it has been deleted.
    if (started)
        m_audioCalls.DropTrack();
}
