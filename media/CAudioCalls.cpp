/*
 * Feeds the PCM of a movie's audio renderer into the ring of one SoundTrack and derives the
 * movie's clock from what that track has played. CheckFormat stores the format, CreateTrack builds
 * the track from it, and DeliverData fills the ring and starts playback once more than kStartBytes
 * have been delivered. m_mutex guards the track and the format and clock state, while the atomics
 * can be read without it. DeliverData gives the lock up while it waits, so the track may be
 * dropped between two of its rounds.
 */
#include "media/CAudioCalls.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "core/MwMessageSink.h"
#include "media/AudioRendererLink.h"
#include "media/CSoundSystem.h"
#include "media/SoundTrack.h"

namespace {
using Lock = std::lock_guard<std::mutex>;
// A delivery that finds no ring space gives up after this long without the
// ring draining at all (a track that is never refilled).
constexpr auto kStallLimit = std::chrono::seconds(2);
}  // namespace

CAudioCalls::CAudioCalls() = default;

CAudioCalls::~CAudioCalls()
{
    DropTrack();
}

int CAudioCalls::FormatState() const { Lock lock(m_mutex); return m_formatState; }
SoundTrack *CAudioCalls::Track() const { Lock lock(m_mutex); return m_track; }

// The caller must hold m_mutex, which is not recursive, so this must not lock it again.
void CAudioCalls::DropTrackLocked()
{
    if (m_track) {
        m_track->Stop();
        m_track->ReleaseBuffer();
        delete m_track;
        m_track = nullptr;
    }
}

// A null format returns 0 and changes nothing; a format other than PCM is refused and leaves the
// old track alone. Accepting one drops the track and sets the two states to 1 and 0, the only pair
// with which CreateTrack builds a new one.
int CAudioCalls::CheckFormat(const WaveFormat *format)
{
    if (!format)
        return 0;
    if (format->formatTag != kWaveFormatPcm)
        return 1;
    Lock lock(m_mutex);
    DropTrackLocked();
    m_format = *format;
    m_formatState = 1;
    m_trackState = 0;
    return 0;
}

int CAudioCalls::BeginPlay()
{
    Lock lock(m_mutex);
    if (m_track && m_track->IsReady() && m_track->GetError() == 0) {
        m_track->Stop();   // empties the ring
        m_started = true;
        m_playing = false;
        m_pausedByGraph = false;
        m_delivered = 0;
        m_trackState = 2;
        // The clock goes on from its last value: with m_lastClock at 5000, 250 ms of new play give
        // 5250.
        m_clockBase = m_lastClock;
    }
    return 0;
}

int CAudioCalls::EndPlay()
{
    int bits;
    {
        Lock lock(m_mutex);
        if (!m_track)
            return 0;
        bits = m_format.bitsPerSample;
    }
    const std::vector<uint8_t> silence(1000, bits == 8 ? 0x80 : 0x00);
    // Up to 62,000 bytes of silence can lift a short sound over kStartBytes: 3,000 bytes delivered
    // become 65,000, more than 64,000, so DeliverData starts it.
    for (int i = 0; i < 62; ++i) {
        {
            Lock lock(m_mutex);
            if (!m_track || m_track->FreeSpace() <= 2000)
                break;
        }
        DeliverData(silence.data(), unsigned(silence.size()), 0);
    }
    return 0;
}

int CAudioCalls::DeliverData(const void *data, unsigned bytes, int)
{
    if (!data || bytes == 0)
        return 0;
    // Counts the whole delivery up front, including bytes that are dropped below.
    m_delivered += bytes;

    // A delivery larger than the ring goes in pieces of half the ring.
    const uint8_t *p = static_cast<const uint8_t *>(data);
    // With 150,000 bytes the pieces are 64,000, 64,000 and 22,000.
    unsigned left = bytes;
    auto lastProgress = std::chrono::steady_clock::now();
    unsigned lastFree = 0;
    while (left > 0) {
        {
            Lock lock(m_mutex);
            if (!m_track || m_track->GetError() != 0)
                break;   // no track: counted and discarded
            const unsigned piece = std::min(left, unsigned(kRingBytes / 2));
            const unsigned space = m_track->FreeSpace();
            if (space >= piece) {
                m_track->AppendData(p, int(piece));
                p += piece;
                left -= piece;
                continue;
            }
            // Nothing drains a track that neither plays nor pauses: drop.
            if (m_interrupt || !(m_track->IsPlaying() || m_track->IsPaused()))
                break;
            const auto now = std::chrono::steady_clock::now();
            // A change of free space counts as progress and a pause keeps renewing the time, so a
            // pause of any length does not end the wait.
            if (space != lastFree || m_track->IsPaused()) {
                lastFree = space;
                lastProgress = now;
            } else if (now - lastProgress > kStallLimit) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    Lock lock(m_mutex);
    if (m_delivered > kStartBytes && m_track && m_track->GetError() == 0 && !m_track->IsReady()) {
        if (m_track->Prepare()) {
            m_track->Play();
            m_started = true;
            m_playing = true;
            m_pausedByGraph = false;
        }
    }
    // State 2 comes from BeginPlay: the track is already prepared but stopped, so once enough new
    // data has arrived it needs only Play.
    if (m_trackState == 2 && m_delivered > kStartBytes && m_track && m_track->IsReady() &&
        m_track->GetError() == 0) {
        m_trackState = 1;
        m_track->Play();
        m_started = true;
        m_playing = true;
        m_pausedByGraph = false;
    }
    return 0;
}

int CAudioCalls::UpdateClock()
{
    Lock lock(m_mutex);
    if (m_clockBase == 0)
        m_clockBase = 1;
    if (m_delivered > kStartBytes && m_track && m_track->IsReady())
        m_lastClock = m_track->PlayedMs() + m_clockBase;
    else
        m_lastClock = m_clockBase;
    return m_lastClock;
}

int CAudioCalls::Pause()
{
    Lock lock(m_mutex);
    if (m_track && m_track->GetError() == 0 && !m_track->IsPaused())
        m_track->Pause();
    return 0;
}

int CAudioCalls::Continue()
{
    Lock lock(m_mutex);
    if (m_track && m_track->GetError() == 0 && m_track->IsPaused())
        m_track->Continue();
    return 0;
}

int CAudioCalls::IsAlive()
{
    return 1;
}

int CAudioCalls::Detach()
{
    if (AudioRendererLink *renderer = m_renderer.load())
        renderer->SetExchangeFunctionsTable(nullptr);
    return 0;
}

int CAudioCalls::CreateTrack()
{
    Lock lock(m_mutex);
    if (m_formatState != 1 || m_trackState != 0)
        return 0;
    // Set before the sound system is looked up: without a published system the format is used up,
    // and CheckFormat must accept one again before a track can be made.
    m_formatState = 2;
    CSoundSystem *system = CSoundSystem::Published();
    if (!system)
        return 0;
    m_track = new SoundTrack(system, &m_format, kRingBytes);
    if (m_track->GetError() != 0) {
        MwMessageSink::postMessage("Failed to create sound track object ");
        delete m_track;
        m_track = nullptr;
        return 1;
    }
    m_trackState = 1;
    return 0;
}

int CAudioCalls::StopPlaySound()
{
    Lock lock(m_mutex);
    if (m_track && m_trackState != 0) {
        if (m_track->GetError() == 0 && m_track->IsPaused())
            m_track->Continue();
        m_track->Stop();
    }
    m_playing = false;
    m_pausedByGraph = false;
    return 1;
}

int CAudioCalls::DropTrack()
{
    Lock lock(m_mutex);
    DropTrackLocked();
    m_started = false;
    return 1;
}
