/*
 * Plays a movie as a texture, in two halves that meet in the inherited image field. Each change of
 * the time field runs tick, which starts, stops or advances the media player and stores a new
 * frame in image; GLRender later uploads that frame. The frame serial tells each GL context
 * whether its texture is behind. What tick does depends on isActive, on the player's state and on
 * playStart, a working copy of startTime that turns negative once a run is over. Players are also
 * listed globally, so that they can all be closed at once.
 */
#include "nodes/MwMovieTexture.h"

#include "core/MwPathResolver.h"
#include "media/CMediaGraph.h"
#include "nodes/MwAppearance.h"
#include "nodes/MwAudioClip.h"
#include "nodes/MwDocumentState.h"

#include <Inventor/SoDB.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/elements/SoGLTextureEnabledElement.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <GL/gl.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

double seconds(const SoSFTime &f) { return static_cast<double>(f.getValue().getValue()); }

// The players of every movie texture. A closed world's scene may be released
// on another thread while the main frame closes every player, so the list
// has a real lock, held while a player is closed.
std::mutex &playersLock()
{
    // Never deleted, so a texture released while the program exits still finds a valid mutex; the
    // list below is kept the same way.
    static auto *m = new std::mutex;
    return *m;
}
std::vector<CMediaGraph *> &players()
{
    static auto *list = new std::vector<CMediaGraph *>;
    return *list;
}

}  // namespace

void MwMovieTexture::initClass(const char *privateName, const char *vrmlName)
{
    // The base call comes first because it sets up the class type that is registered next.
    MwNode<MwMovieTexture, SoTexture2>::initClass(privateName, vrmlName);
    MwAppearance::registerTextureType(getClassTypeId());
}

MwMovieTexture::MwMovieTexture()
{
    MW_ADD_FIELD(loop, (FALSE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(speed, (1.0f), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(startTime, (SbTime(0.0)), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(stopTime, (SbTime(0.0)), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(url, (""), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(repeatS, (TRUE), MW_FIELD);
    MW_ADD_FIELD(repeatT, (TRUE), MW_FIELD);
    MW_ADD_FIELD(duration_changed, (SbTime(0.0)), MW_EVENT_OUT);
    MW_ADD_FIELD(isActive, (FALSE), MW_EVENT_OUT);
    MW_ADD_FIELD(time, (SbTime(0.0)), MW_INTERNAL);
    finishConstruction();

    // The global field may not exist. The pointer is then null, no sensor is attached and
    // testModeOn stays false.
    testMode = static_cast<SoSFBool *>(SoDB::getGlobalField(SbName("MwTestMode")));
    timeSensor = new SoFieldSensor(&MwMovieTexture::timeChangedCB, this);
    timeSensor->attach(&time);
    urlSensor = new SoFieldSensor(&MwMovieTexture::urlChangedCB, this);
    urlSensor->attach(&url);
    startTimeSensor = new SoFieldSensor(&MwMovieTexture::startTimeChangedCB, this);
    startTimeSensor->attach(&startTime);
    testModeSensor = new SoFieldSensor(&MwMovieTexture::testModeChangedCB, this);
    if (testMode)
        testModeSensor->attach(testMode);

    mediaGraph = new CMediaGraph;
    mediaGraph->ReleaseGraph();
    mediaGraph->CreateGraph();
    {
        std::lock_guard<std::mutex> lock(playersLock());
        players().push_back(mediaGraph);
    }
    MwTextureGL::checkShareListMode();
}

MwMovieTexture::~MwMovieTexture()
{
    // The sensors go first, so no callback can reach the node while its player is being closed.
    // The player must leave the list before it is deleted, or a later close of all players would
    // use a dangling pointer.
    delete timeSensor;
    delete urlSensor;
    delete startTimeSensor;
    delete testModeSensor;
    releaseMoviePlayers(mediaGraph);
    delete mediaGraph;
    // `objects` queues its texture objects for the next draw: no GL here.
}

// Closes one player, or every listed player when given null. It deletes none: each node still owns
// its own. A player no longer in the list has been closed already and is left alone, so the
// destructor may call this after a general close.
void MwMovieTexture::releaseMoviePlayers(CMediaGraph *player)
{
    std::lock_guard<std::mutex> lock(playersLock());
    std::vector<CMediaGraph *> &list = players();
    if (player) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == player) {
                list.erase(it);
                player->Rewind();
                player->Close();
                return;
            }
        }
        return;
    }
    while (!list.empty()) {
        CMediaGraph *p = list.front();
        list.erase(list.begin());
        p->Rewind();
        p->Close();
    }
}

SbBool MwMovieTexture::readInstance(SoInput *in, unsigned short flags)
{
    urlSensor->detach();   // the movie is opened once, below
    MwRuntime::enableNotify(this, FALSE);
    const SbBool ok = MwNode<MwMovieTexture, SoTexture2>::readInstance(in, flags);
    // Opened after the body, when url has its value, and before the sensor is attached again.
    openMovie();
    playStart = seconds(startTime);
    wrapS = repeatS.getValue() ? SoTexture2::REPEAT : SoTexture2::CLAMP;
    wrapT = repeatT.getValue() ? SoTexture2::REPEAT : SoTexture2::CLAMP;
    MwRuntime::enableNotify(this, TRUE);
    urlSensor->attach(&url);
    return ok;
}

void MwMovieTexture::openMovie()
{
    // Only the first url is tried. The opened flag is set after the last step succeeds, so a
    // failure on the way leaves it at 0 and a later call starts over.
    if (opened || url.getNum() == 0)
        return;
    const std::string path = MwPathResolver::resolve(url[0].getString(), this);
    CMediaGraph *g = mediaGraph;
    if (!g->Open(path.c_str()) || !g->ReplaceVideoRenderer())
        return;
    // The result of the audio step is not checked: a movie without sound still opens.
    if (MwAudioClip::ensureSound())
        g->ReplaceAudioRenderer();
    g->SetPowerOfTwo(true);
    if (!g->SetupVideo())
        return;
    if (g->CreateFrameBitmap())
        opened = 1;
}

void MwMovieTexture::uploadFrame()
{
    const CMediaGraph *g = mediaGraph;
    const uint8_t *bits = g->BitmapBits();
    const int w = g->TextureWidth(), h = g->TextureHeight();
    // SbVec2s holds shorts, so a side above 32767 would not fit.
    if (!bits || w <= 0 || h <= 0 || w > 0x7fff || h > 0x7fff)
        return;
    // The bitmap's rows are padded to 4 bytes; the image's are not.
    const int stride = g->BitmapStride();
    std::vector<unsigned char> packed;
    const unsigned char *pixels = bits;
    // A width of 5 needs 15 bytes a row but has a stride of 16, so its rows are packed; a width of
    // 4 needs 12 and can be used directly.
    if (stride != w * 3) {
        packed.resize(size_t(w) * size_t(h) * 3);
        for (int y = 0; y < h; ++y)
            std::memcpy(&packed[size_t(y) * size_t(w) * 3], bits + size_t(y) * size_t(stride), size_t(w) * 3);
        pixels = packed.data();
    }
    // The draw that follows uploads it: a tick makes no GL call.
    image.setValue(SbVec2s(static_cast<short>(w), static_cast<short>(h)), 3, pixels);
    // Marks every context's texture as out of date; GLRender compares this number with the one it
    // stored.
    ++frameSerial;
}

void MwMovieTexture::GLRender(SoGLRenderAction *action)
{
    SoState *state = action->getState();
    if (MwTextureGL::texturesOff(state, this)) {
        SoCacheElement::invalidate(state);
        return;
    }
    // New frames arrive between draws: never cached.
    SoCacheElement::invalidate(state);
    SbVec2s size;
    int c = 0;
    GLenum format = 0;
    const unsigned char *pixels = MwTextureGL::objectImage(this, action, size, c, format, textureName);
    if (!pixels)
        return;
    const uint32_t context = MwTextureGL::contextOf(state);
    // glTexSubImage2D can only overwrite storage that is large enough, so a new size drops the
    // objects and the upload records together, and the next bind starts afresh.
    if (size != uploadedSize) {
        // Another movie with another size: new texture objects.
        objects.release();
        uploaded.clear();
        uploadedSize = size;
    }
    MwTextureGL::flushDeletes(context);

    bool fresh = false;
    const GLuint name = objects.bind(context, fresh);
    if (!name)
        return;
    textureName = name;

    auto done = uploaded.begin();
    while (done != uploaded.end() && done->first != context)
        ++done;
    // Uploads when the texture is new, when this context has no record, or when its record is
    // behind: with 7 recorded and the serial at 8 the frame is sent, and a second draw of frame 8
    // skips it.
    if (fresh || done == uploaded.end() || done->second != frameSerial) {
        GLint unpack = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
        // The image rows have no padding. A row of 15 bytes would be read as 16 under an alignment
        // of 4, shearing the picture; the previous setting is put back after the upload.
        if ((size[0] * c) % 4 != 0)
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        MwTextureGL::resetPixelTransfer();
        // The first upload allocates the storage, later frames overwrite it in place.
        if (fresh) {
            glTexImage2D(GL_TEXTURE_2D, 0, c, size[0], size[1], 0, format, GL_UNSIGNED_BYTE, pixels);
            MwTextureGL::setNearestWrap(repeatS.getValue(), repeatT.getValue());
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size[0], size[1], format, GL_UNSIGNED_BYTE, pixels);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
        if (done == uploaded.end())
            uploaded.emplace_back(context, frameSerial);
        else
            done->second = frameSerial;
    }
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    SoGLTextureEnabledElement::set(state, this, TRUE);
}

// ---------------------------------------------------------------- sensors

bool MwMovieTexture::testModeOn() const { return testMode && testMode->getValue(); }

void MwMovieTexture::urlChangedCB(void *data, SoSensor *)
{
    MwMovieTexture *self = static_cast<MwMovieTexture *>(data);
    // An emptied url leaves the current movie as it is.
    if (self->url.getNum() == 0)
        return;
    self->mediaGraph->Stop();
    // Without this reset openMovie would return at once and keep the old movie.
    self->opened = 0;
    self->openMovie();
}

void MwMovieTexture::startTimeChangedCB(void *data, SoSensor *)
{
    MwMovieTexture *self = static_cast<MwMovieTexture *>(data);
    // A running movie ignores a new startTime. Otherwise the copy arms the next run, also after
    // playStart was set to -1.
    if (!self->isActive.getValue())
        self->playStart = seconds(self->startTime);
}

void MwMovieTexture::testModeChangedCB(void *data, SoSensor *)
{
    MwMovieTexture *self = static_cast<MwMovieTexture *>(data);
    if (self->testModeOn()) {
        self->playStart = seconds(self->startTime);
        self->isActive.setValue(FALSE);
        self->mediaGraph->Rewind();
        // Connected last, so the first tick finds the start time, isActive and the player already
        // reset.
        if (MwDocumentState::inTestMode(self->documentMode) && MwRuntime::realTimeField)
            self->time.connectFrom(MwRuntime::realTimeField);
    } else {
        // Cut first, so the clock drives no more ticks during the reset.
        self->time.disconnect();
        self->mediaGraph->Rewind();
        self->isActive.setValue(FALSE);
        self->playStart = seconds(self->startTime);
    }
}

void MwMovieTexture::timeChangedCB(void *data, SoSensor *) { static_cast<MwMovieTexture *>(data)->tick(); }

void MwMovieTexture::tick()
{
    CMediaGraph *g = mediaGraph;
    if (!testModeOn())
        return;
    // Only while the node's own document runs its test (not in key-frame mode).
    if (!MwDocumentState::inTestMode(documentMode)) {
        if (g->State() == CMediaGraph::StateRunning)
            g->Pause();
        return;
    }
    if (g->State() == CMediaGraph::StatePaused)
        g->Run();

    const double start = playStart;
    const double now = seconds(time);
    const double stop = seconds(stopTime);
    const bool looping = loop.getValue() != FALSE;
    const bool active = isActive.getValue() != FALSE;
    // A negative start means the run is over. Start and stop both 0 means nothing was scheduled,
    // but an active movie passes on so that it is stopped below.
    if (start < 0.0 || (start == 0.0 && stop == 0.0 && !active))
        return;
    // A stopTime after the start ends the movie once it is reached; one at or
    // before the start is ignored.
    const bool stopNow = (start == 0.0 && stop == 0.0) || (stop > start && now >= stop);

    // Polled before the state is read, so an end of stream reported by a pending event counts in
    // this tick.
    g->PollEvents();
    const int state = g->State();
    const bool running = state == CMediaGraph::StateRunning || state == CMediaGraph::StatePaused;
    if (stopNow) {
        if (g->HasGraph() && running) {
            // If the rewind fails, isActive and playStart stay as they are and the next tick tries
            // again.
            if (g->Rewind()) {
                isActive.setValue(FALSE);
                playStart = -1.0;
            }
        } else if (active) {
            // The movie had already reached its end: it is over all the same.
            isActive.setValue(FALSE);
            playStart = -1.0;
        }
        return;
    }
    if (active && state == CMediaGraph::StateStopped) {
        // The stream has ended: over, or with loop started again next tick.
        isActive.setValue(FALSE);
        // A looping movie keeps playStart, so the next tick finds it inactive with its start in
        // the past and runs it again; isActive goes FALSE, then TRUE on each round.
        g->Rewind();
        if (!looping)
            playStart = -1.0;
        return;
    }
    if (active) {
        // The image is touched only when the player has a new frame and the copy succeeds, so
        // other ticks cause no upload.
        if (g->Update() && g->CopyFrame(1))
            uploadFrame();
        return;
    }
    if (start < now && g->HasGraph()) {
        if (running)
            g->Rewind();   // a movie always starts from its beginning
        // Read again because the rewind may have changed it. isActive turns TRUE only once Run
        // succeeds; until then each tick retries.
        const int s = g->State();
        if ((s == CMediaGraph::StateStopped || s == CMediaGraph::StatePaused) && g->Run())
            isActive.setValue(TRUE);
    }
}
