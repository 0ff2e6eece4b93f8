// The owner of one OpenGL drawing context of the viewer kit: either the
// context of a GL widget (every 3-D pane, preview and editor window, all of
// them drawing with one context) or an off-screen surface with a framebuffer
// (snapshots, slider strips). Every base with a live context is kept in one
// list, oldest first; contexts that share GL objects with the oldest one use
// one scene-library cache context.
#pragma once

#include <QImage>
#include <QMetaObject>
#include <QWidget>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QOffscreenSurface;
class QSurfaceFormat;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QOpenGLFramebufferObjectFormat;
class SoMfcGLBase;

// The GL widget that hosts a base: compatibility profile, 24-bit depth. Its
// frames are drawn into a framebuffer of its own context and shown as a
// picture, so that the window around it stays a plain one: a window holding
// GL widgets that the toolkit composes is redrawn and swapped whole at every
// flush, which on a software renderer costs far more than the panes
// themselves. Its GL life (initialise, resize, paint) goes to the base given
// to it; subclasses change what a paint does.
class SoMfcGLWidget : public QWidget {
    Q_OBJECT
public:
    explicit SoMfcGLWidget(QWidget *parent = nullptr, SoMfcGLBase *client = nullptr);
    ~SoMfcGLWidget() override;
    void setClient(SoMfcGLBase *client) { m_client = client; }
    SoMfcGLBase *client() const { return m_client; }
    // TRUE while the window paints for the screen (a grab of its framebuffer
    // paints outside it).
    bool inPaintEvent() const { return m_inPaintEvent; }
    // The surface format every 3-D window asks for.
    static QSurfaceFormat defaultFormat();
    // The format of the framebuffers frames are drawn into (colour with
    // alpha, depth and stencil); `picture`: the window's own, which holds
    // the frame shown, opaque.
    static QOpenGLFramebufferObjectFormat framebufferFormat(bool picture = false);

    // The context (made at the first paint or makeCurrent of the window
    // with a size), null before; TRUE once it is made.
    QOpenGLContext *context() const;
    bool isValid() const;
    // The context current with the window's framebuffer bound.
    void makeCurrent();
    void doneCurrent();
    // The framebuffer frames are drawn into (0 before the first frame).
    unsigned defaultFramebufferObject() const;
    // A frame drawn now, as a picture (null when there is no context).
    QImage grabFramebuffer();

signals:
    // A frame was drawn and is what the window shows.
    void frameSwapped();

protected:
    void initializeGL();
    void resizeGL(int w, int h);
    void paintEvent(QPaintEvent *event) override;
    // Marks the client as painting and runs paintFrame.
    void paintGL();
    // One paint with the context current: the client's Render by default.
    virtual void paintFrame();

private:
    // Takes the context all GL windows draw with (made if there is none
    // yet) and tells initializeGL, when the window has a size.
    bool ensureContext();
    // The framebuffer of the window's size, made anew (and told to
    // resizeGL) when the size changed.
    bool ensureFramebuffer();
    // Draws a frame into the framebuffer and reads it back as the picture.
    bool drawFrame();
    QSize framebufferSize() const;

    SoMfcGLBase *m_client;
    QPointer<QOpenGLContext> m_context;   // the windows' one, not owned
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    QImage m_picture;
    bool m_inPaintEvent = false;
};

class SoMfcGLBase {
public:
    explicit SoMfcGLBase(bool noDepthTest = false);
    virtual ~SoMfcGLBase();
    SoMfcGLBase(const SoMfcGLBase &) = delete;
    SoMfcGLBase &operator=(const SoMfcGLBase &) = delete;

    // An off-screen context of width x height pixels (the picture is read
    // back with GrabMemoryImage). FALSE when no context can be made.
    virtual bool CreateMemory(int width, int height);
    // Binds the base to a GL widget; its context joins the list as soon as
    // the widget has one (at once when it already exists).
    virtual bool Create(SoMfcGLWidget *window);
    virtual void DeleteContext();
    // Once after Create: current context, depth test unless noDepthTest, then
    // the OnInitGL hook's result.
    virtual bool InitGL();
    // FALSE for a zero or negative size, else the OnSize hook's result.
    virtual bool Resize(int width, int height);
    // Draws one frame when the window is shown and not empty; always TRUE.
    virtual bool Render();
    // Notes that this context shares GL objects with `other` (stores 1 into
    // the share-list setting). Always TRUE.
    virtual bool ShareLists(SoMfcGLBase *other);
    // Invalidates the window (the next paint renders) when it is shown.
    virtual void Redraw();
    virtual bool IsVisible();
    virtual bool MakeCurrent();
    virtual bool OnSize(int width, int height) { return false; }
    virtual bool OnInitGL() { return false; }
    virtual bool OnDraw() { return false; }
    virtual int GetGLError(int ignored = 0);
    virtual bool GetNoDepthTest() { return m_noDepthTest; }

    SoMfcGLWidget *window() const { return m_window.data(); }
    QOpenGLContext *context() const;
    bool isMemory() const { return m_memory; }
    bool firstFrame() const { return m_firstFrame; }
    bool hasContext() const { return m_listed; }
    // The scene library's cache context of this context (0 before it has one).
    uint32_t cacheContext() const { return m_cacheContext; }
    // The picture of a memory context.
    QImage GrabMemoryImage();
    // Width and height of the drawing surface in pixels.
    int surfaceWidth() const;
    int surfaceHeight() const;

    // Every base with a live context, oldest first.
    static const std::vector<SoMfcGLBase *> &contextList();
    // Where ShareLists stores 1 (the application's setting; a kit-local
    // value until the application points it at its own).
    static void setShareListsSetting(int *setting);
    static int shareListsSetting();
    // When the last window of the windows' shared context goes, the scene
    // library frees every GL object it made for them. Where this is set,
    // that is handed to it as `freeObjects`, to be run later (the editor
    // runs it after the worlds it is releasing, whose nodes free their own
    // objects meanwhile a few at a time). Unset: they are freed at once.
    static void (*deferFreeingObjects)(std::function<void()> freeObjects);
    // While such a freeing waits, deletes the GL objects the scene library
    // has let go of for that context meanwhile (the caches of a closed
    // world's nodes, as they go), so that the freeing at the end has only
    // the rest to do.
    static void FreeDroppedObjects();
    // Called first thing in a process that shows GL windows (one thread
    // only, no GL yet): the software renderer, when that is the GL there
    // is, draws on the thread that asks for a frame, unless the environment
    // chooses. Every frame is read back at once, so its helper threads only
    // add waits: on a busy machine, each of them for a processor.
    static void ChooseRendererThreads();
    // Makes the context the GL windows share on a thread of its own, once
    // `shownWindow` has first been painted, so that the first world opened
    // does not wait while the GL driver loads. The first GL window takes
    // it, waiting for the thread if it has not ended. Once per GL driver
    // and build of the program (and when the program allows it), the GL
    // up, a thread of its own starts the program again in a process that
    // draws the usual drawing states and a small world as the panes draw
    // it, so that the driver's cache on disk holds their code (a software
    // renderer takes up to a tenth of a second of the editor's time for
    // each state otherwise); a render area's first world waits for it.
    static void PrepareGL(QWidget *shownWindow);
    // TRUE from PrepareGL until the shared context is made, or made ahead
    // and waiting for the first GL window.
    static bool GLPreparing();
    // TRUE in the process PrepareGL starts to prime the GL driver's cache
    // (see SoMfcRenderArea::PrimeRenderer).
    static bool IsRendererPrimingRun();
    // Lets PrepareGL start this program as that process: its main runs
    // the priming when IsRendererPrimingRun.
    static void AllowRendererPriming();

protected:
    // Called when the context is known: enters the list, shares, picks the
    // cache context and tells OnContextReady.
    void attachContext();
    // The cache context was chosen (the render area hands it to its actions).
    virtual void OnContextReady() {}
    // TRUE while the process that primes the driver's cache runs; the
    // window is then updated when it ends.
    bool WaitForRendererPriming();

    bool m_noDepthTest;

private:
    // Leaves the list of live contexts; the last of its group frees the
    // scene library's GL objects. windowGoing: the window or its context is
    // being destroyed, so the context is made current without the window.
    void leaveList(bool windowGoing = false);
    friend class SoMfcGLWidget;

    bool m_firstFrame = true;
    bool m_memory = false;
    bool m_listed = false;
    bool m_painting = false;
    uint32_t m_cacheContext = 0;
    QPointer<SoMfcGLWidget> m_window;
    QPointer<QOpenGLContext> m_windowContext;
    QMetaObject::Connection m_destroyConnection;
    std::unique_ptr<QOpenGLContext> m_memContext;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
};
