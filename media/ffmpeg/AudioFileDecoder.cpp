/*
 * Turns the audio of a whole sound file into a WAV image in memory. The best audio stream is
 * picked and its packets go through the decoder and then through PcmConverter, which appends PCM
 * to the caller's vector. The header is written last, because its sizes are known only then.
 */
#include "media/AudioFileDecoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/ffmpeg/LocalInput.h"
#include "media/ffmpeg/PcmConverter.h"

namespace {

// Frees whatever was set up on every way out of the function. The free calls accept null members,
// so an early return needs no cleanup of its own.
struct Resources {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    ~Resources()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        closeLocalInput(&format);
    }
};

void put32(std::vector<uint8_t> &v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }

}  // namespace

// The module's entry point (see AudioFileDecoder::DecodeToWav).
extern "C" bool qbMediaDecodeToWav(const char *path, std::vector<uint8_t> *wavImage)
{
    if (!path || !*path || !wavImage)
        return false;
    av_log_set_level(AV_LOG_QUIET);
    Resources r;
    if (openLocalInput(&r.format, path) < 0 ||
        avformat_find_stream_info(r.format, nullptr) < 0)
        return false;
    const int index = av_find_best_stream(r.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return false;
    AVStream *stream = r.format->streams[index];
    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder || !(r.codec = avcodec_alloc_context3(decoder)) ||
        avcodec_parameters_to_context(r.codec, stream->codecpar) < 0 || avcodec_open2(r.codec, decoder, nullptr) < 0)
        return false;
    PcmConverter pcm;
    if (!pcm.init(r.codec) || !(r.packet = av_packet_alloc()) || !(r.frame = av_frame_alloc()))
        return false;

    std::vector<uint8_t> &out = *wavImage;
    // Keeps room for the header: 12 bytes of RIFF and WAVE, 24 of "fmt " and 8 of "data". From
    // here on the caller's old content is gone, even if the result is false.
    out.assign(44, 0);
    auto drain = [&] {
        while (avcodec_receive_frame(r.codec, r.frame) == 0) {
            pcm.convert(r.frame, out);
            av_frame_unref(r.frame);
        }
    };
    while (av_read_frame(r.format, r.packet) >= 0) {
        if (r.packet->stream_index == index && avcodec_send_packet(r.codec, r.packet) >= 0)
            drain();
        av_packet_unref(r.packet);
    }
    // A null packet makes the decoder give out the frames it still holds back.
    avcodec_send_packet(r.codec, nullptr);
    drain();
    pcm.convert(nullptr, out);

    const WaveFormat &f = pcm.format();
    uint32_t dataBytes = uint32_t(out.size() - 44);
    // Keeps whole blocks only: with a blockAlign of 4, 1003 bytes become 1000.
    dataBytes -= dataBytes % f.blockAlign;
    out.resize(44 + dataBytes);
    if (dataBytes < 9)
        return false;   // nothing a sound track could play
    std::memcpy(out.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 1000 bytes of data give 1036.
    put32(out, 4, 36 + dataBytes);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    // Only 16 of the 18 bytes of WaveFormat are written, without extraSize, so "data" starts at
    // 36.
    put32(out, 16, 16);
    std::memcpy(out.data() + 20, &f, 16);
    std::memcpy(out.data() + 36, "data", 4);
    put32(out, 40, dataBytes);
    return true;
}
