// What the movie's audio renderer answers to: it is handed the callback
// object that receives its PCM (nullptr detaches it).
#pragma once

class CAudioCalls;

class AudioRendererLink {
public:
    virtual int SetExchangeFunctionsTable(CAudioCalls *calls) = 0;
    virtual int TestThisInterface(int a, int b) = 0;

protected:
    ~AudioRendererLink() = default;
};
