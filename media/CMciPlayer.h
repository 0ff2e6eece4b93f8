// The shared player for clips whose file is not a usable WAV file: the file
// is decoded into PCM and played on a sound track. One clip at a time.
#pragma once

#include <memory>
#include <string>

class MciClip;
class SoundTrack;

class CMciPlayer {
public:
    CMciPlayer() = default;
    ~CMciPlayer();
    CMciPlayer(const CMciPlayer &) = delete;
    CMciPlayer &operator=(const CMciPlayer &) = delete;

    // Stops a play that is open, then plays the clip's file from its start.
    // FALSE when the file cannot be opened or played.
    bool Play(MciClip *clip);
    // Reports the end to the clip (isActive FALSE), stops and closes the play.
    void Stop();
    // Polled on the main thread: a play that has reached its end is stopped
    // as Stop does; TRUE then.
    bool CheckEnded();
    // Holds an open play where it is, and lets it go on from there.
    void Pause();
    void Continue();
    bool IsPaused() const;

    bool IsOpen() const { return m_open; }
    MciClip *Clip() const { return m_clip; }
    const std::string &FileName() const { return m_fileName; }

    static CMciPlayer &Global();

private:
    std::string m_fileName;
    bool m_open = false;
    std::unique_ptr<SoundTrack> m_track;
    MciClip *m_clip = nullptr;
};
