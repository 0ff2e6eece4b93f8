/*
 * Builds test input and drives the loopback device for the media tests. WAV images and movies are
 * generated, so their samples and colours are known in advance. LoopbackTest publishes a sound
 * system around each test, and render then pulls sound out of it, refilling a track between steps.
 * writeMovie encodes video and sound into one file, where packets lie in the order they were
 * written.
 */
#include "MediaTestUtil.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "media/SoundDevice.h"
#include "media/SoundTrack.h"

namespace mediatest {

WaveFormat pcmFormat(int channels, int rate, int bits)
{
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = uint16_t(channels);
    f.samplesPerSec = uint32_t(rate);
    f.bitsPerSample = uint16_t(bits);
    // For 2 channels of 16 bits this is 4 bytes, and at 11,025 Hz the next field becomes 44,100.
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    return f;
}

static void put32(std::vector<uint8_t> &v, uint32_t x)
{
    // Low byte first, as RIFF wants, whatever the byte order of the host.
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

std::vector<uint8_t> wavImage(const WaveFormat &format, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> v{'R', 'I', 'F', 'F'};
    // RIFF counts what follows this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data
    // header, then the data. 100 bytes of data give 136.
    put32(v, uint32_t(36 + data.size()));
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(v, 16);
    const uint8_t *f = reinterpret_cast<const uint8_t *>(&format);
    // Copied straight from memory, so the first 16 bytes of WaveFormat must keep the fmt chunk's
    // field order with no gaps.
    v.insert(v.end(), f, f + 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    put32(v, uint32_t(data.size()));
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

void writeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

std::string tempDir()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps two runs of the tests at once (two checkouts,
    // or a run beside a developer's) out of each other's files.
    std::string name = "qbmedia-" + std::to_string(getpid()) + "-" + (info ? info->test_suite_name() : "x") + "-" +
                       (info ? info->name() : "y");
    // Parameterised tests have slashes in their names, which would otherwise become nested
    // folders.
    for (char &c : name)
        if (c == '/')
            c = '_';
    const auto dir = std::filesystem::temp_directory_path() / name;
    // A second call in the same test returns the same path, emptied; files from the first call are
    // gone.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    createdDirs().push_back(dir.string());
    return dir.string();
}

std::vector<std::string> &createdDirs()
{
    static std::vector<std::string> dirs;
    return dirs;
}

std::vector<uint8_t> stereoPattern(int frames)
{
    std::vector<uint8_t> data(size_t(frames) * 4);
    for (int i = 0; i < frames; ++i) {
        // Stays within 1 to 20,000, so neither channel is ever 0 and the negated value fits 16
        // bits.
        const int16_t l = int16_t(1 + (i * 7) % 20000);
        const int16_t r = int16_t(-l);
        std::memcpy(&data[size_t(i) * 4], &l, 2);
        std::memcpy(&data[size_t(i) * 4 + 2], &r, 2);
    }
    return data;
}

int16_t toSample(float v)
{
    return int16_t(std::lround(double(v) * 32768.0));
}

std::vector<float> render(CSoundSystem &system, int frames, SoundTrack *track)
{
    std::vector<float> out(size_t(frames) * 2);
    constexpr int kStep = 128;
    for (int done = 0; done < frames; done += kStep) {
        const int n = std::min(kStep, frames - done);
        system.Device()->render(out.data() + size_t(done) * 2, n);
        if (track)
            track->Refill();
    }
    return out;
}

void LoopbackTest::SetUp()
{
    ASSERT_TRUE(system.InitLoopback());
    CSoundSystem::Publish(&system);
}

void LoopbackTest::TearDown()
{
    // Withdrawn before the shutdown, so that movie code cannot pick up a system that is going
    // away.
    CSoundSystem::Publish(nullptr);
    system.Shutdown();
}

bool writeMovie(const std::string &path, const MovieSpec &spec)
{
    AVFormatContext *oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "nut", path.c_str()) < 0 || !oc)
        return false;
    // Steps after a failure are skipped through this flag, so control still reaches the clean-up
    // at the end.
    bool ok = true;
    AVCodecContext *vc = nullptr, *ac = nullptr;
    AVStream *vs = nullptr, *as = nullptr;
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();

    const AVCodec *vcodec = avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
    if (spec.frames > 0)
        vc = avcodec_alloc_context3(vcodec);
    if (vc) {
    vc->width = spec.width;
    vc->height = spec.height;
    vc->pix_fmt = AV_PIX_FMT_BGR24;
    vc->time_base = AVRational{1, spec.fps};
    vc->framerate = AVRational{spec.fps, 1};
    ok = ok && avcodec_open2(vc, vcodec, nullptr) >= 0;
    vs = avformat_new_stream(oc, nullptr);
    ok = ok && vs && avcodec_parameters_from_context(vs->codecpar, vc) >= 0;
    if (vs)
        vs->time_base = vc->time_base;
    }

    if (ok && spec.audioSeconds > 0) {
        const AVCodec *acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        ac = avcodec_alloc_context3(acodec);
        ac->sample_fmt = AV_SAMPLE_FMT_S16;
        ac->sample_rate = 11025;
        av_channel_layout_default(&ac->ch_layout, 2);
        ac->time_base = AVRational{1, 11025};
        ok = ok && avcodec_open2(ac, acodec, nullptr) >= 0;
        as = avformat_new_stream(oc, nullptr);
        ok = ok && as && avcodec_parameters_from_context(as->codecpar, ac) >= 0;
        if (as)
            as->time_base = ac->time_base;
    }
    ok = ok && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(oc, nullptr) >= 0;

    auto encode = [&](AVCodecContext *c, AVStream *s, AVFrame *f) {
        if (avcodec_send_frame(c, f) < 0)
            return false;
        while (avcodec_receive_packet(c, pkt) == 0) {
            // The muxer may change a stream's time base when it writes the header, so times are
            // converted from the encoder's.
            av_packet_rescale_ts(pkt, c->time_base, s->time_base);
            pkt->stream_index = s->index;
            // Written at once without interleaving, so the order of the encode calls decides where
            // sound and frames lie in the file.
            if (av_write_frame(oc, pkt) < 0)
                return false;
        }
        return true;
    };

    // Sound in chunks of 1024 samples, stored `audioLead` seconds ahead of the frames.
    const int totalSamples = int(spec.audioSeconds * 11025);
    int samplesDone = 0;
    auto writeSound = [&](int upTo) {
        // Whole chunks can pass the target: 0.2 s of lead asks for 2,205 samples and three chunks
        // store 3,072, so the next frame at 25 fps, asking for 2,646, adds none.
        while (ac && ok && samplesDone < std::min(upTo, totalSamples)) {
            av_frame_unref(frame);
            const int n = std::min(1024, totalSamples - samplesDone);
            frame->format = AV_SAMPLE_FMT_S16;
            frame->nb_samples = n;
            frame->sample_rate = 11025;
            av_channel_layout_default(&frame->ch_layout, 2);
            ok = ok && av_frame_get_buffer(frame, 0) >= 0;
            int16_t *s = reinterpret_cast<int16_t *>(frame->data[0]);
            // The wave stays between 200 and 2,200 and never reaches zero, so tests can tell sound
            // from silence sample by sample.
            for (int k = 0; ok && k < n; ++k)
                s[2 * k] = s[2 * k + 1] = int16_t(1000 * std::sin((samplesDone + k) * 0.05) + 1200);
            frame->pts = samplesDone;
            samplesDone += n;
            ok = ok && encode(ac, as, frame);
        }
    };
    for (int i = 0; ok && i < spec.frames; ++i) {
        writeSound(int((double(i) / spec.fps + spec.audioLead) * 11025));
        av_frame_unref(frame);
        frame->format = AV_PIX_FMT_BGR24;
        frame->width = spec.width;
        frame->height = spec.height;
        ok = ok && av_frame_get_buffer(frame, 0) >= 0;
        const uint32_t rgb = spec.colours.empty() ? 0x808080u : spec.colours[size_t(i) % spec.colours.size()];
        for (int y = 0; ok && y < spec.height; ++y) {
            uint8_t *row = frame->data[0] + y * frame->linesize[0];
            for (int x = 0; x < spec.width; ++x) {
                row[3 * x] = uint8_t(rgb);
                row[3 * x + 1] = uint8_t(rgb >> 8);
                row[3 * x + 2] = uint8_t(rgb >> 16);
            }
        }
        frame->pts = i;
        ok = ok && encode(vc, vs, frame);
    }
    // Stores what is left, or all of it in a sound-only movie, where the loop above never runs.
    writeSound(totalSamples);
    if (ok) {
        // A null frame flushes packets still held by the encoder, which must reach the file before
        // the trailer.
        if (vc)
            encode(vc, vs, nullptr);
        if (ac)
            encode(ac, as, nullptr);
        ok = av_write_trailer(oc) >= 0;
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&vc);
    avcodec_free_context(&ac);
    // The output is closed while its context still exists. The free calls above accept null for a
    // stream that was left out.
    if (oc->pb)
        avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

}  // namespace mediatest
