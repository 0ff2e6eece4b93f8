/*
 * Decodes a clip's file completely into memory and plays it on a sound track, telling the clip
 * when the play stops. Play closes an open play first, CheckEnded has to be polled to notice the
 * end, and both go through Stop, so the clip hears of it in one place.
 */
#include "media/CMciPlayer.h"

#include <vector>

#include "media/AudioFileDecoder.h"
#include "media/CSoundSystem.h"
#include "media/MciClip.h"
#include "media/SoundTrack.h"

CMciPlayer &CMciPlayer::Global()
{
    static CMciPlayer player;
    return player;
}

CMciPlayer::~CMciPlayer()
{
    // Cleared first so that Stop does not call a clip while the player is being destroyed.
    m_clip = nullptr;
    if (m_open)
        Stop();
}

bool CMciPlayer::Play(MciClip *clip)
{
    if (m_open)
        Stop();
    if (clip) {
        // Without a clip, or with an empty name, the file name of the previous play is used again.
        const std::string name = clip->playerFileName();
        if (!name.empty())
            m_fileName = name;
    }
    m_clip = clip;
    std::vector<uint8_t> image;
    if (!AudioFileDecoder::DecodeToWav(m_fileName.c_str(), &image))
        return false;
    CSoundSystem *system = CSoundSystem::Published();
    if (!system)
        system = &CSoundSystem::Global();
    // Held locally until it plays, so each early return frees the track and leaves m_open false.
    std::unique_ptr<SoundTrack> track(new SoundTrack(system, std::move(image)));
    if (track->GetError() != 0 || !track->Prepare())
        return false;
    track->SetLoop(false);
    if (!track->Play())
        return false;
    m_track = std::move(track);
    m_open = true;
    return true;
}

void CMciPlayer::Stop()
{
    if (m_clip)
        m_clip->playerStopped();
    if (m_open) {
        if (m_track)
            m_track->Stop();
        m_track.reset();
        m_open = false;
    }
    m_clip = nullptr;
}

void CMciPlayer::Pause()
{
    if (m_open && m_track && m_track->IsPlaying())
        m_track->Pause();
}

void CMciPlayer::Continue()
{
    if (m_open && m_track && m_track->IsPaused())
        m_track->Continue();
}

bool CMciPlayer::IsPaused() const { return m_open && m_track && m_track->IsPaused(); }

bool CMciPlayer::CheckEnded()
{
    if (!m_open || !m_track)
        return false;
    // A paused track is not playing either, but it has not ended.
    if (m_track->IsPlaying() || m_track->IsPaused())
        return false;
    Stop();
    return true;
}
