/*
 * Sets up one libswresample context from a decoder's parameters and runs decoded frames through
 * it. init must succeed before convert does any work: it picks the output format, creates the
 * context and fills m_format, whose blockAlign convert uses to turn sample counts into bytes.
 * Output is appended to the caller's vector, and a null frame drains what the resampler still
 * holds.
 */
#include "media/ffmpeg/PcmConverter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

PcmConverter::~PcmConverter()
{
    swr_free(&m_swr);
}

bool PcmConverter::init(const AVCodecContext *codec)
{
    // Frees the context of an earlier init and nulls the pointer, so convert returns false after a
    // failed init.
    swr_free(&m_swr);
    if (!codec || codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0)
        return false;
    const bool eightBit = codec->sample_fmt == AV_SAMPLE_FMT_U8 || codec->sample_fmt == AV_SAMPLE_FMT_U8P;
    const AVSampleFormat outFormat = eightBit ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    const int channels = codec->ch_layout.nb_channels >= 2 ? 2 : 1;
    // The rate is lowered but never raised: 48000 becomes 44100, 22050 stays.
    const int rate = codec->sample_rate > 44100 ? 44100 : codec->sample_rate;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    AVChannelLayout inLayout;
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, codec->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&inLayout, &codec->ch_layout) < 0)
        return false;
    const int rc = swr_alloc_set_opts2(&m_swr, &outLayout, outFormat, rate, &inLayout, codec->sample_fmt,
                                       codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || swr_init(m_swr) < 0) {
        swr_free(&m_swr);
        return false;
    }
    m_inRate = codec->sample_rate;
    m_format = WaveFormat();
    m_format.formatTag = kWaveFormatPcm;
    m_format.channels = uint16_t(channels);
    m_format.samplesPerSec = uint32_t(rate);
    m_format.bitsPerSample = eightBit ? 8 : 16;
    // Stereo 16-bit gives 2 * 16 / 8 = 4 bytes per sample frame, so 176400 bytes a second at 44100
    // Hz.
    m_format.blockAlign = uint16_t(channels * m_format.bitsPerSample / 8);
    m_format.avgBytesPerSec = m_format.samplesPerSec * m_format.blockAlign;
    return true;
}

bool PcmConverter::convert(const AVFrame *frame, std::vector<uint8_t> &out)
{
    if (!m_swr)
        return false;
    const int inSamples = frame ? frame->nb_samples : 0;
    // An upper bound that counts samples held back from earlier calls; the vector is cut to the
    // real count after the conversion.
    const int maxOut = swr_get_out_samples(m_swr, inSamples);
    if (maxOut <= 0)
        return true;
    const size_t start = out.size();
    out.resize(start + size_t(maxOut) * m_format.blockAlign);
    uint8_t *dst = out.data() + start;
    const int n = swr_convert(m_swr, &dst, maxOut, frame ? const_cast<const uint8_t **>(frame->extended_data) : nullptr,
                              inSamples);
    if (n < 0) {
        out.resize(start);
        return false;
    }
    out.resize(start + size_t(n) * m_format.blockAlign);
    return true;
}
