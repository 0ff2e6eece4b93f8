/*
 * Opens the sound device and keeps the list of tracks that play on it, without owning them.
 * Shutdown saves each track and releases its buffer but keeps the list, so a later Start can
 * restore them on the new device. DetachTracks instead cuts the tracks loose for good.
 */
#include "media/CSoundSystem.h"

#include "media/SoundDevice.h"
#include "media/SoundTrack.h"

namespace {
std::atomic<CSoundSystem *> g_published{nullptr};
}  // namespace

CSoundSystem::CSoundSystem() = default;

CSoundSystem::~CSoundSystem()
{
    if (IsReady())
        Shutdown();
}

CSoundSystem &CSoundSystem::Global()
{
    static CSoundSystem system;
    return system;
}

void CSoundSystem::Publish(CSoundSystem *system) { g_published = system; }
CSoundSystem *CSoundSystem::Published() { return g_published.load(); }

bool CSoundSystem::Init() { return Start(false); }
bool CSoundSystem::InitLoopback() { return Start(true); }

bool CSoundSystem::Start(bool loopback)
{
    if (!m_comInitialised)
        return false;
    // A running system keeps its device, even if the other kind is asked for.
    if (IsReady())
        return true;
    m_device = loopback ? SoundDevice::openLoopback() : SoundDevice::openDefault();
    if (!m_device)
        return false;
    m_ready = true;
    std::vector<SoundTrack *> tracks;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied so that the tracks are restored without m_mutex held, and a call back into
        // AddTrack or RemoveTrack cannot deadlock.
        tracks = m_tracks;
    }
    for (SoundTrack *t : tracks)
        t->RestoreState();
    return true;
}

bool CSoundSystem::AddTrack(SoundTrack *track)
{
    if (!track)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Duplicates are not checked for; RemoveTrack takes out one entry per call.
    m_tracks.push_back(track);
    return true;
}

bool CSoundSystem::RemoveTrack(SoundTrack *track)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_tracks.begin(); it != m_tracks.end(); ++it) {
        if (*it == track) {
            m_tracks.erase(it);
            return true;
        }
    }
    return false;
}

bool CSoundSystem::DetachTracks()
{
    if (!m_comInitialised)
        return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (SoundTrack *t : m_tracks) {
        t->ReleaseBuffer();
        t->MarkDetached();
    }
    // With the list empty, a later Start has none of these tracks to restore.
    m_tracks.clear();
    return true;
}

bool CSoundSystem::Shutdown()
{
    // A second shutdown must not overwrite what the first one saved.
    if (!m_comInitialised || !IsReady())
        return true;
    // No track prepares a new buffer once ready is cleared; every buffer is
    // released before the device goes.
    m_ready = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (SoundTrack *t : m_tracks) {
            // Saved while the buffer still exists.
            t->SaveState();
            t->ReleaseBuffer();
        }
    }
    m_device.reset();
    return true;
}
