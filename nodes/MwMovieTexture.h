// The VRML MovieTexture: a texture showing the current frame of the movie
// named by url[0]. In test mode (its own document's too) the node follows
// "realTime" and starts, runs, pauses and stops its movie player; each new
// frame becomes the texture image, uploaded at the next draw.
#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwTextureGL.h"

#include <Inventor/SbVec2s.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/nodes/SoTexture2.h>

#include <cstdint>
#include <utility>
#include <vector>

class CMediaGraph;
class SoFieldSensor;
class SoSensor;

// loop       FALSE
// speed      1
// startTime  0
// stopTime   0
// url        ""
// repeatS    TRUE
// repeatT    TRUE
class MwMovieTexture : public MwNode<MwMovieTexture, SoTexture2> {
public:
    MwMovieTexture();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFBool loop;
    SoSFFloat speed;   // held and written; playback is always at normal rate
    SoSFTime startTime;
    SoSFTime stopTime;
    MwMFString url;
    SoSFBool repeatS;
    SoSFBool repeatT;
    SoSFTime duration_changed;
    SoSFBool isActive;
    SoSFTime time;   // follows "realTime" while the node's document is in test mode

    // The time from which the movie may start (seconds); -1 once it ended or
    // was stopped.
    double playStart = 0.0;
    // The run-mode word of the node's document (5: test mode); set by the
    // node's tree item. A node without it never plays.
    int *documentMode = nullptr;
    int opened = 0;
    CMediaGraph *mediaGraph = nullptr;   // owned

    // Rewinds and closes a listed player (NULL: every player) and takes it
    // off the list. Safe on any thread.
    static void releaseMoviePlayers(CMediaGraph *player);

    void openMovie();
    // Takes the player's new frame as the texture image.
    void uploadFrame();
    // The texture object of the last draw (0: none).
    unsigned getTextureName() const { return textureName; }

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void GLRender(SoGLRenderAction *action) override;

    static void timeChangedCB(void *data, SoSensor *sensor);
    static void urlChangedCB(void *data, SoSensor *sensor);
    static void startTimeChangedCB(void *data, SoSensor *sensor);
    static void testModeChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwMovieTexture() override;

private:
    bool testModeOn() const;
    void tick();

    SoSFBool *testMode = nullptr;
    SoFieldSensor *timeSensor = nullptr;
    SoFieldSensor *urlSensor = nullptr;
    SoFieldSensor *startTimeSensor = nullptr;
    SoFieldSensor *testModeSensor = nullptr;
    MwTextureObjects objects;
    unsigned textureName = 0;
    unsigned frameSerial = 0;                                // counts new frames
    std::vector<std::pair<uint32_t, unsigned>> uploaded;     // share group, frame serial
    SbVec2s uploadedSize{0, 0};
};
