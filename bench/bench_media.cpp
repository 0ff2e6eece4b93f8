// Speed of one 16,000-byte refill of a live sound track and of one movie
// frame copy (320 x 240 stretched to 256 x 256, red and blue swapped).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/CMediaGraph.h"
#include "media/CSoundSystem.h"
#include "media/SoundTrack.h"

namespace {

// A one-frame raw video file of the given size.
bool writeFrameFile(const std::string &path, int w, int h)
{
    AVFormatContext *oc = nullptr;
    // The container is named outright, so it does not depend on the ending of the path.
    if (avformat_alloc_output_context2(&oc, nullptr, "nut", path.c_str()) < 0)
        return false;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
    AVCodecContext *c = avcodec_alloc_context3(codec);
    c->width = w;
    c->height = h;
    c->pix_fmt = AV_PIX_FMT_BGR24;
    c->time_base = AVRational{1, 25};
    AVStream *s = avformat_new_stream(oc, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *f = av_frame_alloc();
    // From here on ok carries the result: after a failure the && skips the later steps, but
    // control still reaches the clean-up at the end. The codec is opened first because the
    // stream's parameters are copied from the opened context.
    bool ok = avcodec_open2(c, codec, nullptr) >= 0 && avcodec_parameters_from_context(s->codecpar, c) >= 0;
    // Only a wish: writing the header may put another time base in the stream, which is why the
    // packets are rescaled below.
    s->time_base = c->time_base;
    ok = ok && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
    f->format = AV_PIX_FMT_BGR24;
    f->width = w;
    f->height = h;
    // The buffer's size is worked out from the format, width and height, so these are set first.
    ok = ok && av_frame_get_buffer(f, 0) >= 0;
    if (ok) {
        f->pts = 0;
        avcodec_send_frame(c, f);
        // A null frame tells the encoder that no more come, so the loop below drains it until it
        // reports the end.
        avcodec_send_frame(c, nullptr);
        while (avcodec_receive_packet(c, pkt) == 0) {
            av_packet_rescale_ts(pkt, c->time_base, s->time_base);
            av_write_frame(oc, pkt);
        }
        ok = av_write_trailer(oc) >= 0;
    }
    av_frame_free(&f);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
    // Freeing the format context does not close a file opened with avio_open, so that is done
    // first.
    if (oc->pb)
        avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

void BM_LiveRefill(benchmark::State &state)
{
    CSoundSystem system;
    if (!system.InitLoopback()) {
        state.SkipWithError("no loopback device");
        return;
    }
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = 2;
    f.samplesPerSec = 11025;
    f.bitsPerSample = 16;
    // Two channels of 2 bytes make 4 bytes a sample frame, and 11,025 of those a second make
    // 44,100 bytes.
    f.blockAlign = 4;
    f.avgBytesPerSec = 44100;
    SoundTrack track(&system, &f, 128000);
    // Four times what one refill takes, about 1.45 seconds of sound.
    std::vector<uint8_t> pcm(64000, 3);
    track.AppendData(pcm.data(), 64000);
    track.Prepare();
    track.Play();
    for (auto _ : state) {
        // Stopping and feeding the track again stay out of the measured time, so every timed
        // Refill begins from the same state.
        state.PauseTiming();
        track.Stop();                         // empties the ring and the buffer
        track.AppendData(pcm.data(), 64000);
        state.ResumeTiming();
        track.Refill();                       // 16,000 bytes into the buffer
    }
    system.Shutdown();
}
BENCHMARK(BM_LiveRefill);

void BM_FrameCopy(benchmark::State &state)
{
    const std::string path = std::string(P_tmpdir) + "/qb-bench-frame.nut";
    CMediaGraph graph;
    // The order matters: the file has to be written before it can be opened, and the graph needs
    // an open file before its renderer is replaced.
    if (!writeFrameFile(path, 320, 240) || !graph.Open(path.c_str()) || !graph.ReplaceVideoRenderer()) {
        state.SkipWithError("cannot make the movie");
        return;
    }
    graph.SetPowerOfTwo(true);
    graph.SetupVideo();
    graph.CreateFrameBitmap();
    uint8_t *b = graph.FrameBuffer();
    // These 16 bytes start at offset 4, after the state word. From offset 8 on they follow the
    // Windows bitmap header: its size 40, width 320, and height -240, where the minus means that
    // the top row comes first.
    const int32_t header[] = {64, 40, 320, -240};
    std::memcpy(b + 4, header, sizeof header);
    // One plane of 24 bits a pixel, directly behind the height: 4 + 16 = 20.
    const uint16_t planesBits[] = {1, 24};
    std::memcpy(b + 20, planesBits, sizeof planesBits);
    auto *word = reinterpret_cast<std::atomic<uint32_t> *>(b);
    for (auto _ : state) {
        // Marked ready again each round, so that every copy finds a frame waiting; the pixels
        // themselves are not written again.
        word->store(CMediaGraph::FrameReady);
        benchmark::DoNotOptimize(graph.CopyFrame(1));
    }
    graph.Close();
    std::remove(path.c_str());
}
BENCHMARK(BM_FrameCopy);

}  // namespace

BENCHMARK_MAIN();
