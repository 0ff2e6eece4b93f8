/*
 * Plays a WAV file, a WAV image in memory or a live PCM stream through a SoundBuffer. A short
 * sound is copied in whole; a longer one is streamed, a timer topping up the circular buffer
 * whenever less than half of it is queued. Live data arrive through AppendData in a ring, from
 * which the same refill takes them. Prepare has to succeed before Play, and an error other than 1
 * lasts until Prepare or ReleaseBuffer clears it. The mutex is recursive, so methods can call each
 * other while holding it. SaveState and RestoreState carry a track over a restart of the sound
 * system.
 */
#include "media/SoundTrack.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/MwLocalFile.h"
#include "core/MwMessageSink.h"
#include "media/CMediaTimer.h"
#include "media/CSoundSystem.h"
#include "media/SoundBuffer.h"
#include "media/SoundDevice.h"

namespace {

// Shared by all tracks: one timer refill runs at a time, and a tick that finds the flag set skips
// its turn.
std::atomic_flag g_refillInProgress = ATOMIC_FLAG_INIT;

uint32_t le32(const uint8_t *p)
{
    // Built from single bytes, so neither alignment nor the machine's byte order matters.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Walks the chunks from `pos` to the one named `id`: TRUE, with `pos` and
// `length` giving that chunk, when it is found with at least `room` bytes of
// the image from its start.
bool findChunk(const uint8_t *image, size_t size, const char *id, size_t room, uint64_t &pos, uint64_t &length)
{
    for (;;) {
        // pos never exceeds size here, so the subtraction cannot wrap. room must be at least 8,
        // since the chunk's name and length are read next. A chunk of length 16 at 12 is followed
        // by the one at 36.
        if (size - pos < room)
            return false;
        length = le32(image + pos + 4);
        if (std::memcmp(image + pos, id, 4) == 0)
            return true;
        pos += 8 + length;
        if (pos > size)
            return false;
    }
}

using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace

// ---------------------------------------------------------------- parsing

bool SoundTrack::ParseWave(const uint8_t *image, size_t size, WaveFormat *format,
                           const uint8_t **data, uint32_t *dataLength)
{
    // The data pointer handed out points into the image, which must live as long as it is used.
    // With a 16-byte format chunk at 12 and the data chunk right behind it, the samples start at
    // 44. The out parameters are written only on success.
    if (!image || size < 12 || std::memcmp(image, "RIFF", 4) != 0 ||
        std::memcmp(image + 8, "WAVE", 4) != 0)
        return false;
    // Positions are 64-bit so that chunk lengths near 4 GB cannot wrap.
    uint64_t pos = 12;
    uint64_t length = 0;
    if (!findChunk(image, size, "fmt ", 14, pos, length))
        return false;
    if (length < 14 || pos + 8 + length > size)
        return false;
    WaveFormat f;   // a short chunk leaves the rest zero: never read past it
    std::memcpy(&f, image + pos + 8, size_t(std::min<uint64_t>(length, sizeof f)));
    pos += 8 + length;
    if (!findChunk(image, size, "data", 8, pos, length))
        return false;
    // The data have to lie wholly inside the image, so a file cut short is refused here instead of
    // being read past its end.
    if (length < 9 || pos + 8 + length > size)
        return false;
    if (format)
        *format = f;
    if (data)
        *data = image + pos + 8;
    if (dataLength)
        *dataLength = uint32_t(length);
    return true;
}

// ---------------------------------------------------------------- life

void SoundTrack::StartCommon(CSoundSystem *system)
{
    // The timer is made even when the system is refused below, because the destructor stops it
    // without a test. Its ticks do nothing until there is a buffer.
    m_timer.reset(new CMediaTimer);
    m_timer->Start(50, 10, this, &SoundTrack::TimerCallback);
    if (!system || system->Marker() != 1234) {
        SetError(-1);
        return;
    }
    m_system = system;
    m_registered = system->AddTrack(this);
}

void SoundTrack::LoadImage(const uint8_t *image, size_t size)
{
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    // Error 1 marks a source that cannot be played at all; ReleaseLocked leaves it standing.
    if (size < 32 || !ParseWave(image, size, &m_format, &data, &length)) {
        SetError(1);
        return;
    }
    m_hasFormat = true;
    m_data = data;
    m_dataLength = length;
    m_bufferLength = length;
    // Data longer than one stream buffer are streamed: Prepare writes the first kStreamBufferBytes
    // and Refill brings the rest piece by piece.
    if (length > kStreamBufferBytes) {
        m_streamed = true;
        m_streamTotal = int(length);
        m_streamPosition = 0;
        m_bufferLength = kStreamBufferBytes;
    }
    m_loaded = true;
}

SoundTrack::SoundTrack(CSoundSystem *system, const char *wavPath)
{
    m_fileSource = true;
    StartCommon(system);
    Lock lock(m_mutex);
    const int fd = wavPath ? MwLocalFile::open(wavPath) : -1;
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size < 32) {
        if (fd >= 0)
            ::close(fd);
        SetError(1);
        return;
    }
    void *view = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) {
        SetError(1);
        return;
    }
    // The mapping outlives the closed descriptor and has to stay until the destructor, since
    // m_data points into it.
    m_view = view;
    m_viewSize = size_t(st.st_size);
    LoadImage(static_cast<const uint8_t *>(view), m_viewSize);
    if (!m_loaded) {
        ::munmap(m_view, m_viewSize);
        m_view = nullptr;
        m_viewSize = 0;
    }
}

SoundTrack::SoundTrack(CSoundSystem *system, std::vector<uint8_t> wavImage)
{
    m_fileSource = true;
    StartCommon(system);
    Lock lock(m_mutex);
    // Moved into the member before it is parsed, because m_data will point into it.
    m_image = std::move(wavImage);
    LoadImage(m_image.data(), m_image.size());
}

SoundTrack::SoundTrack(CSoundSystem *system, const WaveFormat *format, int ringBytes)
{
    StartCommon(system);
    Lock lock(m_mutex);
    if (!format || ringBytes <= 0) {
        SetError(1);
        return;
    }
    m_format = *format;
    m_hasFormat = true;
    m_avgBytesPerSec = int(format->avgBytesPerSec);
    m_ringSize = std::max(ringBytes, kMinRingBytes);
    m_ring.assign(size_t(m_ringSize), 0);
    m_data = m_ring.data();
    // A live track is not marked loaded here. AppendData does that once enough has arrived, and
    // Prepare is refused before then.
    m_streamMode = m_streamed = m_live = true;
    m_streamTotal = m_ringSize;
    m_bufferLength = kStreamBufferBytes;
}

SoundTrack::~SoundTrack()
{
    {
        // The lock is given up again before the timer is stopped: a refill that is being waited
        // for may need it to finish.
        Lock lock(m_mutex);
        m_prepared = false;
    }
    // The timer is stopped (and a running refill waited for) before anything
    // the refill uses is released.
    m_timer->Stop();
    m_timer.reset();
    if (m_registered && !m_detached) {
        if (!m_system->RemoveTrack(this))
            MwMessageSink::postMessage(" Error: cannot remove sound track object ptr from track list ! ");
    }
    m_detached = true;
    Lock lock(m_mutex);
    m_buffer.reset();
    if (m_view)
        ::munmap(m_view, m_viewSize);
}

// ---------------------------------------------------------------- state

void SoundTrack::SetError(int code)
{
    // The first error stays, so a failure that follows from it does not hide the cause.
    if (m_error == 0)
        m_error = code;
}

int SoundTrack::GetError() const
{
    Lock lock(m_mutex);
    return m_error;
}

bool SoundTrack::SystemReady() const
{
    return m_system && m_system->IsReady() && m_system->Device();
}

bool SoundTrack::IsReady() const
{
    Lock lock(m_mutex);
    return m_error == 0 && HasBuffer();
}

bool SoundTrack::IsPaused() const
{
    Lock lock(m_mutex);
    return m_error == 0 && HasBuffer() && m_pauseCount > 0;
}

bool SoundTrack::IsPlaying() const
{
    Lock lock(m_mutex);
    // The buffer pumps before it answers, so a sound that has just ended already reads as stopped.
    return m_error == 0 && HasBuffer() && m_buffer->isPlaying();
}

bool SoundTrack::IsLoaded() const { Lock lock(m_mutex); return m_loaded; }
bool SoundTrack::IsStreamed() const { Lock lock(m_mutex); return m_streamed; }
bool SoundTrack::IsHeld() const { Lock lock(m_mutex); return m_hold; }
int SoundTrack::Written() const { Lock lock(m_mutex); return m_written; }
unsigned SoundTrack::DataLength() const { Lock lock(m_mutex); return m_dataLength; }

void SoundTrack::SetLoop(bool loop)
{
    Lock lock(m_mutex);
    m_loop = loop;
}

void SoundTrack::MarkDetached()
{
    // From here on the destructor leaves the system's track list alone.
    Lock lock(m_mutex);
    m_detached = true;
}

// ---------------------------------------------------------------- buffer

bool SoundTrack::ReleaseBuffer()
{
    Lock lock(m_mutex);
    return ReleaseLocked();
}

bool SoundTrack::ReleaseLocked()
{
    m_buffer.reset();
    m_prepared = false;
    m_pauseCount = 0;
    // Error 1 concerns the source itself, which a new buffer cannot mend. The others are cleared
    // to allow another attempt.
    if (m_error != 1)
        m_error = 0;
    return true;
}

bool SoundTrack::Prepare()
{
    Lock lock(m_mutex);
    // A failed track starts afresh: its buffer goes, and with it any error but 1.
    if (m_error)
        ReleaseLocked();
    m_hold = false;
    if (m_prepared)
        return true;
    if (m_error || m_bufferLength == 0 || !m_loaded || !m_hasFormat || !SystemReady())
        return false;
    m_buffer = m_system->Device()->createBuffer(m_format, m_bufferLength);
    if (!m_buffer) {
        SetError(9);
        return false;
    }
    m_bufferSize = int(m_bufferLength);
    m_written = 0;
    m_avgBytesPerSec = int(m_format.avgBytesPerSec);
    m_prepared = true;
    m_pauseCount = 0;
    m_writeOffset = 0;
    m_endReached = false;
    m_silentChunks = 0;
    // A live buffer starts without data. QueuedLocked would take its equal positions for a full
    // buffer, and this flag makes it answer 0.
    m_awaitingFirstWrite = !m_fileSource;

    // Defaults are read from the buffer once; -1 and -10001 lie outside the valid ranges and mean
    // not read yet. Volume is kept as hundredths of a decibel plus 10000, so the buffer's 0
    // becomes 10000.
    long v = 0;
    unsigned f = 0;
    if (m_defaultVolume == -1 && m_buffer->getVolume(&v))
        m_defaultVolume = int(v) + 10000;
    if (m_defaultPan == -10001 && m_buffer->getPan(&v))
        m_defaultPan = int(v);
    if (m_defaultFrequency == -1 && m_buffer->getFrequency(&f))
        m_defaultFrequency = int(f);
    // A new buffer knows nothing of earlier settings, so those made on a previous one are applied
    // again; values below the valid range are skipped.
    if (m_volume >= 0)
        m_buffer->setVolume(long(m_volume) - 10000);
    if (m_pan >= -10000)
        m_buffer->setPan(m_pan);
    if (m_frequency >= 0)
        m_buffer->setFrequency(unsigned(m_frequency));

    if (m_fileSource) {
        // Writes a short sound whole, or the first bufferful of a streamed file. Either fills the
        // circle exactly, which brings m_writeOffset back to 0.
        if (!WriteLocked(m_data, int(m_bufferLength))) {
            m_buffer.reset();
            m_prepared = false;
            return false;   // the buffer is gone: not a success
        }
        if (m_streamed)
            m_streamPosition = int(m_bufferLength);
    } else {
        // A live stream takes what has been delivered so far.
        Refill();
    }
    return true;
}

bool SoundTrack::WriteBuffer(const void *data, int bytes)
{
    Lock lock(m_mutex);
    return WriteLocked(data, bytes);
}

bool SoundTrack::WriteLocked(const void *data, int bytes)
{
    if (!data || bytes <= 0 || m_error || !HasBuffer()) {
        SetError(10);
        return false;
    }
    void *p1 = nullptr, *p2 = nullptr;
    unsigned n1 = 0, n2 = 0;
    // A streamed track writes at its own offset. A short sound goes to the write cursor, which is
    // 0 in a fresh buffer.
    const bool ok = m_streamed
                        ? m_buffer->lock(unsigned(m_writeOffset), unsigned(bytes), false, &p1, &n1, &p2, &n2)
                        : m_buffer->lock(0, unsigned(bytes), true, &p1, &n1, &p2, &n2);
    if (!ok) {
        SetError(11);
        return false;
    }
    // The buffer's mutex is held from lock() to unlock(), so no path may return in between.
    std::memcpy(p1, data, n1);
    if (p2 && n2)
        std::memcpy(p2, static_cast<const uint8_t *>(data) + n1, n2);
    const int locked = int(n1 + n2);
    // In a buffer of 8000 bytes, 2000 bytes written at 7000 leave the offset at 1000. m_written
    // does not wrap with it, as PlayedBytes needs the running total.
    m_writeOffset = (m_writeOffset + locked) % m_bufferSize;
    m_written += locked;
    m_awaitingFirstWrite = false;
    if (!m_buffer->unlock()) {
        SetError(12);
        return false;
    }
    return true;
}

bool SoundTrack::WriteSilenceLocked(int bytes)
{
    const uint8_t level = m_format.bitsPerSample == 8 ? 0x80 : 0x00;
    std::vector<uint8_t> silence(size_t(bytes), level);
    return WriteLocked(silence.data(), bytes);
}

// ---------------------------------------------------------------- playing

bool SoundTrack::PlayBufferLocked()
{
    // A streamed buffer loops whatever m_loop says, because its circle is rewritten while it
    // plays; Refill decides when the sound is over.
    if (!m_buffer->play(m_loop || m_streamed)) {
        SetError(15);
        return false;
    }
    return true;
}

bool SoundTrack::Play()
{
    Lock lock(m_mutex);
    if (m_error || !HasBuffer() || !SystemReady()) {
        SetError(14);
        return false;
    }
    m_pauseCount = 0;
    // Only the buffer is rewound. The opening bytes of a streamed file are put back by StopLocked
    // or Prepare.
    if (!m_buffer->setCurrentPosition(0)) {
        SetError(16);
        return false;
    }
    m_endReached = false;
    m_silentChunks = 0;
    return PlayBufferLocked();
}

bool SoundTrack::Stop()
{
    Lock lock(m_mutex);
    return StopLocked();
}

bool SoundTrack::StopLocked()
{
    if (!HasBuffer() || !SystemReady())
        return false;
    m_buffer->stop();
    m_pauseCount = 0;
    if (m_live) {
        // Everything buffered is forgotten; refills wait for half a buffer.
        m_written = 0;
        m_ringWriteOffset = 0;
        m_streamPosition = 0;
        m_ringUnread = 0;
        m_stateSaved = false;
        m_savedPlayCursor = m_savedWriteCursor = 0;
        m_writeOffset = 0;
        m_endReached = false;
        m_awaitingFirstWrite = true;
        // Keeps Refill from writing until AppendData has brought half a buffer or Prepare is
        // called.
        m_hold = true;
    } else if (m_streamed) {
        // The start of the file is loaded again for the next Play. The offset has to be 0 first,
        // so that the bytes land at the start of the circle.
        m_writeOffset = 0;
        if (WriteLocked(m_data, int(m_bufferLength)))
            m_streamPosition = int(m_bufferLength);
    }
    if (!m_buffer->setCurrentPosition(0)) {
        SetError(16);
        return false;
    }
    return true;
}

bool SoundTrack::Pause()
{
    Lock lock(m_mutex);
    if (!HasBuffer() || !SystemReady())
        return false;
    m_buffer->stop();
    // Pauses are counted, but a single Continue ends them all.
    ++m_pauseCount;
    return true;
}

bool SoundTrack::Continue()
{
    Lock lock(m_mutex);
    // Refused unless the track has been paused, so Continue cannot take the place of a first Play.
    if (m_pauseCount <= 0 || m_error || !HasBuffer() || !SystemReady()) {
        SetError(14);
        return false;
    }
    m_pauseCount = 0;
    return PlayBufferLocked();
}

// ---------------------------------------------------------------- controls

bool SoundTrack::SetVolume(int volume)
{
    Lock lock(m_mutex);
    if (m_error || !HasBuffer() || !SystemReady())
        return false;
    // The clamped value is also remembered for the next buffer that Prepare makes. 7000 is passed
    // on as -3000, which is 30 dB down.
    volume = std::clamp(volume, 0, 10000);
    m_volume = volume;
    if (!m_buffer->setVolume(long(volume) - 10000)) {
        SetError(17);
        return false;
    }
    return true;
}

int SoundTrack::GetVolume() const
{
    Lock lock(m_mutex);
    long v = 0;
    if (m_error || !HasBuffer() || !SystemReady() || !m_buffer->getVolume(&v))
        return -1;
    return std::clamp(int(v) + 10000, 0, 10000);
}

bool SoundTrack::SetPan(int pan)
{
    Lock lock(m_mutex);
    if (m_error || !HasBuffer() || !SystemReady())
        return false;
    pan = std::clamp(pan, -10000, 10000);
    m_pan = pan;
    if (!m_buffer->setPan(pan)) {
        SetError(18);
        return false;
    }
    return true;
}

int SoundTrack::GetPan() const
{
    Lock lock(m_mutex);
    long v = 0;
    // -1 is a valid pan, so failure is told by a value just below the range.
    if (m_error || !HasBuffer() || !SystemReady() || !m_buffer->getPan(&v))
        return -10001;
    return std::clamp(int(v), -10000, 10000);
}

bool SoundTrack::SetFrequency(int hz)
{
    Lock lock(m_mutex);
    if (m_error || !HasBuffer() || !SystemReady())
        return false;
    // This range lies inside the one SoundBuffer accepts, 100 to 100000, so its check cannot
    // refuse the value.
    hz = std::clamp(hz, 100, 44100);
    m_frequency = hz;
    if (!m_buffer->setFrequency(unsigned(hz))) {
        SetError(19);
        return false;
    }
    return true;
}

int SoundTrack::GetFrequency() const
{
    Lock lock(m_mutex);
    unsigned f = 0;
    if (m_error || !HasBuffer() || !SystemReady() || !m_buffer->getFrequency(&f))
        return -1;
    return std::clamp(int(f), 100, 44100);
}

// ---------------------------------------------------------------- amounts

int SoundTrack::QueuedBytes()
{
    Lock lock(m_mutex);
    return QueuedLocked();
}

int SoundTrack::QueuedLocked()
{
    if (!HasBuffer())
        return 0;
    unsigned play = 0, write = 0;
    if (!m_buffer->getCurrentPosition(&play, &write)) {
        m_playCursor = 0;
        m_writeOffset = 0;
        return m_bufferSize;
    }
    m_playCursor = int(play);
    // The distance from the play cursor forward to the write offset, round the circle: in 8000
    // bytes, offset 1000 and cursor 7000 give 1000 - 7000 + 8000 = 2000. Equal positions give
    // 8000, a full buffer.
    int queued = m_writeOffset > m_playCursor ? m_writeOffset - m_playCursor
                                              : m_writeOffset - m_playCursor + m_bufferSize;
    if (queued < 0)
        queued = 0;
    if (m_awaitingFirstWrite)
        queued = 0;
    return queued;
}

int SoundTrack::PlayedBytes()
{
    Lock lock(m_mutex);
    if (!HasBuffer())
        return 0;
    const int queued = QueuedLocked();
    // With 12000 bytes written and 2000 still queued, 10000 have been played. Silence added by
    // refills is included, as it passes through WriteLocked too.
    const int played = queued > m_written ? m_written : m_written - queued;
    if (played < 0)
        std::fputs("Error: negative position\n", stderr);
    return played;
}

int SoundTrack::PlayedMs()
{
    const int bytes = PlayedBytes();
    int rate;
    {
        Lock lock(m_mutex);
        rate = m_avgBytesPerSec;
    }
    if (rate <= 1000)
        return 0;
    if (bytes < 0) {
        std::fputs("Error: negative position\n", stderr);
        return 0;
    }
    // Larger amounts are worked out in coarser steps. At 22050 bytes per second, 500000 bytes give
    // 22675 ms, 5000000 give 226700 in steps of 100 ms, and 20000000 give 907000 in whole seconds.
    const long long b = bytes;
    if (b < 1000000)
        return int(b * 1000 / rate);
    if (b < 10000000)
        return int((b * 10 / rate) * 100);
    return int((b / rate) * 1000);
}

// ---------------------------------------------------------------- streaming

int SoundTrack::TimerCallback(void *track)
{
    // Does not wait: a refill skipped here is left to a later tick. Only the caller that got the
    // flag may clear it with EndRefill.
    if (!BeginRefill())
        return 0;
    static_cast<SoundTrack *>(track)->Refill();
    EndRefill();
    return 0;
}

bool SoundTrack::BeginRefill()
{
    return !g_refillInProgress.test_and_set(std::memory_order_acquire);
}

void SoundTrack::EndRefill()
{
    g_refillInProgress.clear(std::memory_order_release);
}

void SoundTrack::Refill()
{
    Lock lock(m_mutex);
    if (m_error || !HasBuffer() || !SystemReady() || !m_streamed)
        return;
    // Writing only when less than half is queued leaves room for the largest piece below, half a
    // buffer, without overwriting bytes not yet heard.
    if (QueuedLocked() >= m_bufferSize / 2 || m_hold || !m_data)
        return;
    const int chunk = m_bufferSize / 4;
    if (m_endReached) {
        // Three quarters of a buffer of silence follow the last data. When less than half is
        // queued after that, only silence remains, so stopping cuts off no sound.
        if (m_silentChunks < 3) {
            WriteSilenceLocked(chunk);
            ++m_silentChunks;
        } else {
            StopLocked();
            m_silentChunks = 0;
        }
        return;
    }
    if (m_live) {
        if (m_ringUnread < 100) {
            WriteSilenceLocked(m_bufferSize / 2);   // an underrun keeps the buffer playing
            return;
        }
        // Stops at the end of the ring, so that one write is a single stretch: with 5000 unread, a
        // chunk of 2000 and position 9000 in a ring of 10000, it takes 1000 and the next refill
        // goes on at 0.
        const int n = std::min({chunk, m_ringUnread, m_ringSize - m_streamPosition});
        if (WriteLocked(m_data + m_streamPosition, n)) {
            m_streamPosition += n;
            m_ringUnread -= n;
            if (m_streamPosition >= m_ringSize)
                m_streamPosition = 0;
        }
        return;
    }
    // The last piece may be short: at 49000 of 50000 with a chunk of 2000, 1000 bytes are written
    // and the position returns to 0. A looping track then simply reads on from there.
    const int n = std::min(chunk, m_streamTotal - m_streamPosition);
    if (n > 0 && WriteLocked(m_data + m_streamPosition, n))
        m_streamPosition += n;
    if (m_streamPosition >= m_streamTotal) {
        m_streamPosition = 0;
        if (!m_loop)
            m_endReached = true;
    }
}

bool SoundTrack::AppendData(const void *data, int bytes)
{
    Lock lock(m_mutex);
    if (!m_streamMode || m_ring.empty() || !data || bytes < 1)
        return false;
    if (m_ringSize - m_ringUnread < bytes)
        return false;   // taken whole or not at all
    // In a ring of 10000, 3000 bytes at offset 9000 go in as 1000 at the end and 2000 at the
    // start, leaving the offset at 2000. The check above ensures that no unread byte is
    // overwritten.
    const int first = std::min(bytes, m_ringSize - m_ringWriteOffset);
    std::memcpy(m_ring.data() + m_ringWriteOffset, data, size_t(first));
    if (first < bytes)
        std::memcpy(m_ring.data(), static_cast<const uint8_t *>(data) + first, size_t(bytes - first));
    m_ringWriteOffset = (m_ringWriteOffset + bytes) % m_ringSize;
    m_ringUnread += bytes;
    // Both tests look at the offset in the ring: half a buffer ends the hold, a whole one lets
    // Prepare go ahead.
    if (m_ringWriteOffset >= int(m_bufferLength / 2))
        m_hold = false;
    if (m_ringWriteOffset >= int(m_bufferLength))
        m_loaded = true;
    return true;
}

unsigned SoundTrack::FreeSpace() const
{
    Lock lock(m_mutex);
    if (m_live && !m_ring.empty())
        return unsigned(m_ringSize - m_ringUnread);
    return UINT_MAX;
}

// ---------------------------------------------------------------- restart

void SoundTrack::SaveState()
{
    Lock lock(m_mutex);
    if (HasBuffer()) {
        m_savedPrepared = true;
        m_savedPlaying = m_error == 0 && m_buffer->isPlaying();
        // Kept apart from m_pauseCount, which Prepare and ReleaseLocked set to 0.
        m_savedPauseCount = m_pauseCount;
        unsigned play = 0, write = 0;
        if (!m_buffer->getCurrentPosition(&play, &write))
            play = write = 0;
        m_savedPlayCursor = play;
        m_savedWriteCursor = write;
    } else {
        m_savedPrepared = m_savedPlaying = false;
        m_savedPauseCount = 0;
        m_savedPlayCursor = m_savedWriteCursor = 0;
    }
    m_stateSaved = true;
}

bool SoundTrack::RestoreState()
{
    Lock lock(m_mutex);
    if (!m_stateSaved)
        return false;
    // Prepare fills a new buffer and applies the remembered settings. A streamed file then starts
    // from its beginning, as the saved cursor is a place in the circle and not in the file.
    if (!m_savedPrepared || !Prepare())
        return false;
    // The position is restored when there is one; playing and pausing are
    // restored even for a track that stood at its very start.
    if (m_savedPlayCursor != 0 && !m_streamed && !m_buffer->setCurrentPosition(m_savedPlayCursor)) {
        SetError(16);
        return false;
    }
    if (m_savedPlaying) {
        // Continue refuses a track that is not paused, so the count is raised to let it through.
        m_pauseCount = 1;
        Continue();
    }
    // However many pauses were saved, the track comes back with a count of 1.
    if (m_savedPauseCount > 0)
        Pause();
    return true;
}
