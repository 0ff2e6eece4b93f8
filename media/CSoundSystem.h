// The one sound output shared by every sound track: the device and the list of
// all live tracks.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class SoundDevice;
class SoundTrack;

class CSoundSystem {
public:
    CSoundSystem();
    ~CSoundSystem();
    CSoundSystem(const CSoundSystem &) = delete;
    CSoundSystem &operator=(const CSoundSystem &) = delete;

    // Opens the default output device; TRUE at once when already ready.
    // Every listed track then restores what Shutdown saved.
    bool Init();
    // The same on a loopback device that renders into memory on request.
    bool InitLoopback();
    bool IsReady() const { return m_ready.load(); }

    bool AddTrack(SoundTrack *track);
    bool RemoveTrack(SoundTrack *track);
    bool DetachTracks();
    bool Shutdown();

    // The open device while ready (nullptr otherwise).
    SoundDevice *Device() const { return m_device.get(); }
    int Marker() const { return m_marker; }

    // The process's sound system.
    static CSoundSystem &Global();
    // The sound system that movie sound tracks are made on, published when
    // sound starts.
    static void Publish(CSoundSystem *system);
    static CSoundSystem *Published();

private:
    bool Start(bool loopback);

    std::unique_ptr<SoundDevice> m_device;
    std::atomic<bool> m_ready{false};
    bool m_comInitialised = true;   // nothing to initialise on this platform
    std::mutex m_mutex;             // guards the track list
    std::vector<SoundTrack *> m_tracks;
    int m_marker = 1234;
};
