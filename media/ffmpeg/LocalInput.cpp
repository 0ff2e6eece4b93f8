/*
 * Feeds FFmpeg from a file descriptor through custom read and seek callbacks. The descriptor lives
 * in a small heap block that the AVIOContext carries as its opaque pointer. FFmpeg does not free
 * custom input, so openLocalInput (on failure) and closeLocalInput release it through freeInput.
 */
#include "media/ffmpeg/LocalInput.h"

#include "core/MwLocalFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

namespace {

constexpr int kBufferBytes = 64 * 1024;

int fdOf(void *opaque) { return *static_cast<int *>(opaque); }

int readPacket(void *opaque, uint8_t *buffer, int size)
{
    for (;;) {
        const ssize_t n = ::read(fdOf(opaque), buffer, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file must be reported as AVERROR_EOF, since a read callback may not return 0.
        if (n < 0)
            return AVERROR(errno);
        return n == 0 ? AVERROR_EOF : int(n);
    }
}

int64_t seekTo(void *opaque, int64_t offset, int whence)
{
    // FFmpeg is asking for the file size here, so the read position must stay where it is.
    if (whence & AVSEEK_SIZE) {
        struct stat st;
        return ::fstat(fdOf(opaque), &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own flag and means nothing to lseek, so it is masked out.
    const off_t at = ::lseek(fdOf(opaque), off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

void freeInput(AVIOContext *io)
{
    int *fd = static_cast<int *>(io->opaque);
    ::close(*fd);
    delete fd;
    // The buffer is taken from the context, not from the pointer first allocated, because FFmpeg
    // may have replaced it.
    av_freep(&io->buffer);
    avio_context_free(&io);
}

}  // namespace

int openLocalInput(AVFormatContext **format, const char *path)
{
    *format = nullptr;
    const int fd = MwLocalFile::openRegular(path);
    if (fd < 0)
        return AVERROR(EACCES);
    int *opaque = new int(fd);
    auto *buffer = static_cast<unsigned char *>(av_malloc(kBufferBytes));
    AVIOContext *io = buffer ? avio_alloc_context(buffer, kBufferBytes, 0, opaque, &readPacket, nullptr, &seekTo)
                             : nullptr;
    // No context owns the parts yet, so each is released by hand; av_free accepts a null buffer.
    if (!io) {
        av_free(buffer);
        ::close(fd);
        delete opaque;
        return AVERROR(ENOMEM);
    }
    AVFormatContext *f = avformat_alloc_context();
    if (!f) {
        freeInput(io);
        return AVERROR(ENOMEM);
    }
    f->pb = io;
    f->flags |= AVFMT_FLAG_CUSTOM_IO;
    // No protocol is named "none": whatever the container would open
    // besides this file is refused.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    const int rc = avformat_open_input(&f, path, nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        freeInput(io);   // the context is gone; our input is ours to free
        return rc;
    }
    *format = f;
    return rc;
}

void closeLocalInput(AVFormatContext **format)
{
    if (!*format)
        return;
    // The pointer is fetched first because avformat_close_input frees the structure that holds it.
    AVIOContext *io = (*format)->pb;
    avformat_close_input(format);
    if (io)
        freeInput(io);
}
