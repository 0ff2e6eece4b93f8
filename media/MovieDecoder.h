// Decodes a movie file on a thread of its own and plays the part of the two
// renderers of a movie: video frames go into the frame buffer shared with the
// movie graph (by its state word: 2 free, 3 new frame, 5 copying), PCM goes
// through the CAudioCalls operations. It never touches the scene graph.
#pragma once

#include <cstdint>

#include "media/AudioRendererLink.h"
#include "media/WaveFormat.h"

class MovieDecoder : public AudioRendererLink {
public:
    // A decoder of the movie module, which is loaded on the first call (a
    // program that plays no movie never maps the decoding libraries);
    // nullptr when the module cannot be loaded.
    static MovieDecoder *Create();
    virtual ~MovieDecoder() = default;

    virtual bool Open(const char *path) = 0;
    virtual bool IsOpen() const = 0;
    virtual double Duration() const = 0;              // seconds; -2 when unknown
    virtual int VideoStreams() const = 0;
    virtual int AudioStreams() const = 0;
    virtual int VideoWidth() const = 0;
    virtual int VideoHeight() const = 0;

    // The video renderer: frames go into `buffer` (state word at its start).
    virtual bool ConnectVideo() = 0;
    virtual bool SetDestination(uint8_t *buffer, int bytes) = 0;
    // The audio renderer's interface: the callbacks get the PCM; connecting
    // announces the format (CheckFormat).
    int TestThisInterface(int a, int b) override { return a + b; }
    virtual bool ConnectAudio() = 0;

    virtual bool Run() = 0;
    virtual bool Pause() = 0;
    virtual bool Stop() = 0;          // ends the thread and goes back to the start
    // TRUE once after the whole movie has been played.
    virtual bool TakeCompletion() = 0;
};
