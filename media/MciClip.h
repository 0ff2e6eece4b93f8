// What the fallback sound player needs of the clip it plays (the AudioClip
// node implements it): the file to play and a way to report that the play
// has ended.
#pragma once

#include <string>

class MciClip {
public:
    // The clip's first url value, resolved to a file path; empty when none.
    virtual std::string playerFileName() const = 0;
    // The player stopped playing the clip: its isActive becomes FALSE.
    virtual void playerStopped() = 0;

protected:
    ~MciClip() = default;
};
