/*
 * Plays a movie on a worker thread that reads packets, decodes them, shows each video frame when
 * its time comes and hands sound to the audio callbacks as PCM. Open comes first, then the connect
 * calls and SetDestination, then Run; Stop ends the thread and rewinds. The worker uses the FFmpeg
 * state in Impl without a lock, so the thread must be joined before anything else seeks or frees
 * it. m_mutex guards the quit and pause flags, and m_wake cuts the worker's waits short.
 */
#include "media/MovieDecoder.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include <chrono>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "media/CAudioCalls.h"
#include "media/ffmpeg/LocalInput.h"
#include "media/ffmpeg/PcmConverter.h"

namespace {

void put32(uint8_t *p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

void put16(uint8_t *p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

// The space before the pixels holds the state word at 0, the pixel offset at 4 and a 40-byte
// bitmap header from 8 to 47; the rest is zero.
constexpr int kPixelOffset = 64;   // frame pixels start here in the shared buffer

}  // namespace

class FfmpegMovieDecoder final : public MovieDecoder {
public:
    FfmpegMovieDecoder();
    ~FfmpegMovieDecoder() override;
    FfmpegMovieDecoder(const FfmpegMovieDecoder &) = delete;
    FfmpegMovieDecoder &operator=(const FfmpegMovieDecoder &) = delete;

    bool Open(const char *path) override;
    bool IsOpen() const override;
    double Duration() const override;              // seconds; -2 when unknown
    int VideoStreams() const override;
    int AudioStreams() const override;
    int VideoWidth() const override;
    int VideoHeight() const override;

    // The video renderer: frames go into `buffer` (state word at its start).
    bool ConnectVideo() override;
    bool SetDestination(uint8_t *buffer, int bytes) override;
    // The audio renderer's interface: the callbacks get the PCM; connecting
    // announces the format (CheckFormat).
    int SetExchangeFunctionsTable(CAudioCalls *calls) override;
    bool ConnectAudio() override;

    bool Run() override;
    bool Pause() override;
    bool Stop() override;          // ends the thread and goes back to the start
    // TRUE once after the whole movie has been played.
    bool TakeCompletion() override;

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
    // Cleared by the worker as it ends, while m_thread stays joinable until someone joins it.
    // Joinable but not running therefore means the movie has ended by itself.
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_completed{false};
    // Not owned here. It is atomic because the worker loads it while another thread may set it.
    std::atomic<CAudioCalls *> m_calls{nullptr};
    bool m_videoConnected = false;
    bool m_audioConnected = false;
    // The caller's memory, never freed here; it must stay valid as long as the worker may present
    // frames.
    uint8_t *m_frameBuffer = nullptr;
    int m_frameBufferSize = 0;
};

struct FfmpegMovieDecoder::Impl {
    AVFormatContext *format = nullptr;
    AVCodecContext *video = nullptr;
    AVCodecContext *audio = nullptr;
    // Negative when the file has no such stream or its decoder could not be opened; packets of
    // that kind are then skipped.
    int videoIndex = -1;
    int audioIndex = -1;
    int videoStreams = 0;
    int audioStreams = 0;
    SwsContext *sws = nullptr;
    PcmConverter pcm;
    bool pcmReady = false;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    std::vector<uint8_t> pcmOut;
    // With pausedFor this makes the movie clock: time since start, less the time spent paused.
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::duration pausedFor{};

    ~Impl()
    {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        closeLocalInput(&format);
    }
};

FfmpegMovieDecoder::FfmpegMovieDecoder() : d(new Impl) {}

FfmpegMovieDecoder::~FfmpegMovieDecoder()
{
    // The worker uses this object, and destroying a joinable std::thread would end the program, so
    // it is joined before any member goes.
    EndThread();
}

// Returns an open decoder that the caller must free, or null. The failure path also covers a
// context that was never allocated.
static AVCodecContext *openDecoder(AVStream *stream)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    if (!ctx || avcodec_parameters_to_context(ctx, stream->codecpar) < 0 ||
        avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    // Tells the decoder the unit of the packet timestamps, which it may need to work out frame
    // times.
    ctx->pkt_timebase = stream->time_base;
    return ctx;
}

bool FfmpegMovieDecoder::Open(const char *path)
{
    // An object holds one open file at a time; a second Open is refused and leaves the first
    // untouched.
    if (!path || d->format)
        return false;
    av_log_set_level(AV_LOG_QUIET);
    if (openLocalInput(&d->format, path) < 0)
        return false;
    if (avformat_find_stream_info(d->format, nullptr) < 0) {
        closeLocalInput(&d->format);
        return false;
    }
    for (unsigned i = 0; i < d->format->nb_streams; ++i) {
        const AVMediaType type = d->format->streams[i]->codecpar->codec_type;
        // Cover art is stored as a video stream too. Counting it would make ConnectVideo refuse a
        // file with one real video stream.
        if (type == AVMEDIA_TYPE_VIDEO && !(d->format->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            ++d->videoStreams;
        else if (type == AVMEDIA_TYPE_AUDIO)
            ++d->audioStreams;
    }
    d->videoIndex = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    d->audioIndex = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A stream without a working decoder is treated as absent, so a movie can still play with only
    // its picture or only its sound.
    if (d->videoIndex >= 0 && !(d->video = openDecoder(d->format->streams[d->videoIndex])))
        d->videoIndex = -1;
    if (d->audioIndex >= 0 && !(d->audio = openDecoder(d->format->streams[d->audioIndex])))
        d->audioIndex = -1;
    if (d->videoIndex < 0 && d->audioIndex < 0) {
        closeLocalInput(&d->format);
        return false;
    }
    // If the converter cannot be set up, Open goes on and only ConnectAudio fails.
    if (d->audio)
        d->pcmReady = d->pcm.init(d->audio);
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    return d->packet && d->frame;
}

bool FfmpegMovieDecoder::IsOpen() const { return d->format != nullptr; }
int FfmpegMovieDecoder::VideoStreams() const { return d->videoStreams; }
int FfmpegMovieDecoder::AudioStreams() const { return d->audioStreams; }
int FfmpegMovieDecoder::VideoWidth() const { return d->video ? d->video->width : 0; }
int FfmpegMovieDecoder::VideoHeight() const { return d->video ? d->video->height : 0; }

double FfmpegMovieDecoder::Duration() const
{
    if (!d->format || d->format->duration == AV_NOPTS_VALUE || d->format->duration < 0)
        return -2.0;
    // The container gives the duration in units of 1/AV_TIME_BASE second, so 90,500,000 becomes
    // 90.5.
    return double(d->format->duration) / AV_TIME_BASE;
}

bool FfmpegMovieDecoder::ConnectVideo()
{
    if (!d->video || d->videoStreams != 1)
        return false;
    m_videoConnected = true;
    return true;
}

bool FfmpegMovieDecoder::SetDestination(uint8_t *buffer, int bytes)
{
    // Refused while the worker runs, because Present reads both fields without a lock. Only the
    // room for the header is checked here; Present checks the size of each frame.
    if (!m_videoConnected || !buffer || bytes < kPixelOffset || m_running)
        return false;
    m_frameBuffer = buffer;
    m_frameBufferSize = bytes;
    return true;
}

bool FfmpegMovieDecoder::ConnectAudio()
{
    if (!d->audio || !d->pcmReady)
        return false;
    m_audioConnected = true;
    return true;
}

int FfmpegMovieDecoder::SetExchangeFunctionsTable(CAudioCalls *calls)
{
    m_calls = calls;
    // The format is announced only if ConnectAudio has already succeeded, so that call must come
    // before this one.
    if (calls && m_audioConnected)
        calls->CheckFormat(&d->pcm.format());
    return 0;
}

bool FfmpegMovieDecoder::Run()
{
    if (!d->format)
        return false;
    // Without this join, the check below would take the finished thread for a live one and start
    // nothing.
    if (m_thread.joinable() && !m_running) {
        m_thread.join();   // a thread that has played to the end
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable()) {
        // A live thread is only resumed: the wake-up ends the wait in WaitUntil, which then adds
        // the pause to the clock.
        if (m_paused) {
            m_paused = false;
            m_wake.notify_all();
        }
        return true;
    }
    m_quit = false;
    m_paused = false;
    m_completed = false;
    // Set before the thread starts; set afterwards, it could overwrite the false of a worker that
    // had already finished.
    m_running = true;
    m_thread = std::thread([this] { ThreadMain(); });
    return true;
}

bool FfmpegMovieDecoder::Pause()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_thread.joinable())
        return false;
    // Only a request: the worker acts on it in WaitUntil, which it calls for each video frame and
    // at the end of the movie.
    m_paused = true;
    return true;
}

void FfmpegMovieDecoder::EndThread()
{
    if (!m_thread.joinable())
        return;
    {
        // The lock is dropped before the join, since the worker takes the same mutex in its loop
        // and would otherwise never finish.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    CAudioCalls *calls = m_calls.load();
    if (calls)
        calls->Interrupt(true);
    // The interrupt is lifted only after the join, so the worker can make no more callbacks once
    // it is off.
    m_thread.join();
    if (calls)
        calls->Interrupt(false);
    m_running = false;
}

bool FfmpegMovieDecoder::SeekStart()
{
    if (!d->format)
        return false;
    // With stream -1 the time is in AV_TIME_BASE units, and the backward flag picks a key frame at
    // or before it.
    av_seek_frame(d->format, -1, 0, AVSEEK_FLAG_BACKWARD);
    // Flushing drops frames left from the old position. It also ends the draining state entered at
    // the end of the file, in which a decoder accepts no more packets.
    if (d->video)
        avcodec_flush_buffers(d->video);
    if (d->audio)
        avcodec_flush_buffers(d->audio);
    return true;
}

bool FfmpegMovieDecoder::Stop()
{
    EndThread();
    // Cleared after the join, because until then the worker could still set it.
    m_completed = false;
    return SeekStart();
}

bool FfmpegMovieDecoder::TakeCompletion()
{
    // Reads and clears in one step, so one ending is reported once even if two threads ask.
    return m_completed.exchange(false);
}

bool FfmpegMovieDecoder::WaitUntil(double seconds)
{
    // Sleeps until the movie clock reaches `seconds`; the clock stands still
    // while paused. FALSE when the thread is to end.
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_quit)
            return false;
        if (m_paused) {
            const auto pausedAt = std::chrono::steady_clock::now();
            m_wake.wait(lock, [this] { return m_quit || !m_paused; });
            // The length of the pause moves every later due time back by the same amount. The loop
            // then starts over, as the wake-up may have meant quit.
            d->pausedFor += std::chrono::steady_clock::now() - pausedAt;
            continue;
        }
        // Example: started at 10 s on the steady clock and paused for 2 s, a frame with time 5 is
        // due at 17 s.
        const auto due = d->start + d->pausedFor +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(seconds));
        if (std::chrono::steady_clock::now() >= due)
            return true;
        // Releases the mutex while sleeping. A notification or a spurious wake-up may end it
        // early, so the loop checks everything again.
        m_wake.wait_until(lock, due);
    }
}

void FfmpegMovieDecoder::Present(const void *p)
{
    const AVFrame *frame = static_cast<const AVFrame *>(p);
    if (!m_frameBuffer)
        return;
    // The state word passes the buffer back and forth: it is written only while the word is 2, and
    // 3 marks a new frame. Setting it back to 2 is up to the reader.
    auto *state = reinterpret_cast<std::atomic<uint32_t> *>(m_frameBuffer);
    if (state->load(std::memory_order_acquire) != 2)
        return;   // the last frame is still being taken: this one is dropped
    const int w = frame->width, h = frame->height;
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
    const int stride = (w * 3 + 3) / 4 * 4;
    // The sum is done in 64 bits so that a huge frame cannot wrap around and pass. A 320 x 240
    // frame needs 64 + 960 * 240 = 230,464 bytes.
    if (w <= 0 || h <= 0 || kPixelOffset + int64_t(stride) * h > m_frameBufferSize)
        return;
    // The scaler is reused until the size or pixel format changes. Source and target sizes are
    // equal, so only the pixel format is converted.
    d->sws = sws_getCachedContext(d->sws, w, h, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_BGR24,
                                  SWS_POINT, nullptr, nullptr, nullptr);
    if (!d->sws)
        return;
    // Laid out like a Windows BITMAPINFOHEADER: its size, width, height, one plane, 24 bits per
    // pixel, and the image size at offset 20.
    uint8_t *header = m_frameBuffer + 8;
    std::memset(header, 0, kPixelOffset - 8);
    put32(header + 0, 40);
    put32(header + 4, uint32_t(w));
    put32(header + 8, uint32_t(-h));   // rows top-down
    put16(header + 12, 1);
    put16(header + 14, 24);
    put32(header + 20, uint32_t(stride * h));
    uint8_t *dst[4] = {m_frameBuffer + kPixelOffset, nullptr, nullptr, nullptr};
    int dstStride[4] = {stride, 0, 0, 0};
    sws_scale(d->sws, frame->data, frame->linesize, 0, h, dst, dstStride);
    put32(m_frameBuffer + 4, kPixelOffset);
    // The release store comes last, so a reader that sees 3 with an acquire load also sees the
    // complete header and pixels.
    state->store(3, std::memory_order_release);
}

void FfmpegMovieDecoder::DeliverAudio(const void *p)
{
    CAudioCalls *calls = m_calls.load();
    if (!calls || !m_audioConnected)
        return;
    // convert appends to the vector, so the last frame's bytes must go first. Sound is passed on
    // as soon as it is decoded; only the picture waits for the clock.
    d->pcmOut.clear();
    d->pcm.convert(static_cast<const AVFrame *>(p), d->pcmOut);
    if (!d->pcmOut.empty())
        calls->DeliverData(d->pcmOut.data(), unsigned(d->pcmOut.size()), 0);
}

void FfmpegMovieDecoder::ThreadMain()
{
    if (CAudioCalls *calls = m_calls.load(); calls && m_audioConnected)
        calls->BeginPlay();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        d->start = std::chrono::steady_clock::now();
        d->pausedFor = {};
    }
    double lastTime = 0.0;
    // Takes every frame the decoder has ready. It returns false only when the thread is to end,
    // which also stops the outer loop.
    auto drain = [&](AVCodecContext *ctx, int index) -> bool {
        while (avcodec_receive_frame(ctx, d->frame) == 0) {
            if (index == d->videoIndex) {
                const AVRational tb = d->format->streams[index]->time_base;
                const int64_t ts = d->frame->best_effort_timestamp;
                // Timestamps count in the stream's time base: 180,000 at 1/90,000 gives 2 s. A
                // frame without one takes the time of the frame before it and so is shown at once.
                const double t = ts == AV_NOPTS_VALUE ? lastTime : ts * av_q2d(tb);
                lastTime = t;
                if (!WaitUntil(t)) {
                    av_frame_unref(d->frame);
                    return false;
                }
                Present(d->frame);
            } else {
                DeliverAudio(d->frame);
            }
            av_frame_unref(d->frame);
            // Sound frames do not go through WaitUntil, so quit has to be checked here as well.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_quit)
                return false;
        }
        return true;
    };

    bool ok = true;
    while (ok) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_quit) {
                // Tells a requested end from the end of the file, where ok stays true and the
                // final steps below still run.
                ok = false;
                break;
            }
        }
        if (av_read_frame(d->format, d->packet) < 0)
            break;
        const int index = d->packet->stream_index;
        // Packets of other streams get no decoder and are dropped.
        AVCodecContext *ctx = index == d->videoIndex ? d->video : index == d->audioIndex ? d->audio : nullptr;
        if (ctx && avcodec_send_packet(ctx, d->packet) >= 0)
            ok = drain(ctx, index);
        av_packet_unref(d->packet);
    }
    if (ok) {
        // End of the file: drain the decoders, pad the sound, and report the
        // end once the movie's time has passed.
        if (d->video) {
            // The null packet brings out the frames the decoder was holding back for reordering.
            avcodec_send_packet(d->video, nullptr);
            ok = drain(d->video, d->videoIndex);
        }
        if (ok && d->audio) {
            avcodec_send_packet(d->audio, nullptr);
            ok = drain(d->audio, d->audioIndex);
            d->pcmOut.clear();
            // The null frame ends the conversion; what it yields must be delivered before EndPlay.
            d->pcm.convert(nullptr, d->pcmOut);
            if (CAudioCalls *calls = m_calls.load(); calls && m_audioConnected) {
                if (!d->pcmOut.empty())
                    calls->DeliverData(d->pcmOut.data(), unsigned(d->pcmOut.size()), 0);
                calls->EndPlay();
            }
        }
        const double duration = Duration();
        // An unknown duration is -2, so the time of the last video frame is used instead. A quit
        // during this wait leaves the movie not completed.
        if (ok && WaitUntil(duration > 0 ? duration : lastTime))
            m_completed = true;
    }
    m_running = false;
}

// The module's entry point (see MovieDecoder::Create).
extern "C" MovieDecoder *qbMediaCreateMovieDecoder() { return new (std::nothrow) FfmpegMovieDecoder; }
