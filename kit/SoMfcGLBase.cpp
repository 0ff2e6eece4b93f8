#include "kit/SoMfcGLBase.h"

#include <Inventor/elements/SoGLCacheContextElement.h>
#include <Inventor/misc/SoContextHandler.h>

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QResizeEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <GL/gl.h>

#include <algorithm>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace {

std::vector<SoMfcGLBase *> &liveContexts()
{
    static std::vector<SoMfcGLBase *> list;
    return list;
}

int localShareLists = -1;
int *shareSetting = &localShareLists;

// A surface on which a dying context is made current to free its GL objects
// when its own window is already gone.
QOffscreenSurface *cleanupSurface(const QSurfaceFormat &format)
{
    static QOffscreenSurface *surface = nullptr;
    if (!surface) {
        surface = new QOffscreenSurface;
        surface->setFormat(format);
        surface->create();
    }
    return surface;
}

// The context all GL windows share their objects with, made when the first
// of them is: a program that shows none (its main window without a world)
// never loads the GL driver. The toolkit would make it when the application
// object is built, had the sharing been asked for before that.
void makeShareContext()
{
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts) || qt_gl_global_share_context())
        return;
    auto *ctx = new QOpenGLContext;
    ctx->setFormat(QSurfaceFormat::defaultFormat());
    ctx->create();
    qt_gl_set_global_share_context(ctx);
    qAddPostRoutine([] {
        QOpenGLContext *shared = qt_gl_global_share_context();
        qt_gl_set_global_share_context(nullptr);
        delete shared;
    });
}

}  // namespace

// --- SoMfcGLWidget ----------------------------------------------------------

SoMfcGLWidget::SoMfcGLWidget(QWidget *parent, SoMfcGLBase *client) : QOpenGLWidget(parent), m_client(client)
{
    makeShareContext();
    setFormat(defaultFormat());
    connect(this, &QOpenGLWidget::resized, this, [this] { m_framebufferSize = size() * devicePixelRatioF(); });
}

void SoMfcGLWidget::resizeEvent(QResizeEvent *event)
{
    // A window that a layout folds to no size and then gives back the size
    // it had would get a new framebuffer of the old size, and the top-level
    // window would go on showing the released one: a black pane. Its
    // framebuffer still fits: it is kept, and only the new size is told.
    if (event->size().isEmpty())
        return;
    if (context() && defaultFramebufferObject() && event->size() * devicePixelRatioF() == m_framebufferSize) {
        makeCurrent();
        resizeGL(width(), height());
        update();
        return;
    }
    // The base class draws a frame at once, inside the resize: a layout
    // that sizes the panes row by row and then column by column would draw
    // each pane once per step. The frame waits for the window's next paint
    // instead, which draws each pane once at its final size.
    m_inResize = true;
    QOpenGLWidget::resizeEvent(event);
    m_inResize = false;
    update();
}

void SoMfcGLWidget::paintEvent(QPaintEvent *event)
{
    m_inPaintEvent = true;
    QOpenGLWidget::paintEvent(event);
    m_inPaintEvent = false;
}

QSurfaceFormat SoMfcGLWidget::defaultFormat()
{
    QSurfaceFormat fmt;
    fmt.setRenderableType(QSurfaceFormat::OpenGL);
    fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
    fmt.setDepthBufferSize(24);
    fmt.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return fmt;
}

void SoMfcGLWidget::initializeGL()
{
    if (m_client && m_client->window() == this) {
        m_client->attachContext();
        m_client->InitGL();
    }
}

void SoMfcGLWidget::resizeGL(int w, int h)
{
    if (m_client && m_client->window() == this) {
        const qreal dpr = devicePixelRatioF();
        m_client->Resize(qRound(w * dpr), qRound(h * dpr));
    }
}

void SoMfcGLWidget::paintGL()
{
    if (m_inResize)
        return;
    SoMfcGLBase *client = m_client;
    if (client)
        client->m_painting = true;
    paintFrame();
    if (client && client == m_client)
        client->m_painting = false;
}

void SoMfcGLWidget::paintFrame()
{
    if (m_client && m_client->window() == this)
        m_client->Render();
}

// --- SoMfcGLBase ------------------------------------------------------------

SoMfcGLBase::SoMfcGLBase(bool noDepthTest) : m_noDepthTest(noDepthTest) {}

SoMfcGLBase::~SoMfcGLBase() { DeleteContext(); }

const std::vector<SoMfcGLBase *> &SoMfcGLBase::contextList() { return liveContexts(); }

void SoMfcGLBase::setShareListsSetting(int *setting) { shareSetting = setting ? setting : &localShareLists; }

int SoMfcGLBase::shareListsSetting() { return *shareSetting; }

QOpenGLContext *SoMfcGLBase::context() const
{
    if (m_memory)
        return m_memContext.get();
    return m_window ? m_window->context() : nullptr;
}

bool SoMfcGLBase::CreateMemory(int width, int height)
{
    DeleteContext();
    if (width <= 0 || height <= 0)
        return false;
    auto ctx = std::make_unique<QOpenGLContext>();
    ctx->setFormat(SoMfcGLWidget::defaultFormat());
    const auto &list = liveContexts();
    if (!list.empty() && list.front()->context())
        ctx->setShareContext(list.front()->context());
    if (!ctx->create())
        return false;
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(ctx->format());
    surface->create();
    if (!surface->isValid() || !ctx->makeCurrent(surface.get()))
        return false;
    QOpenGLFramebufferObjectFormat ff;
    ff.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    auto fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, ff);
    if (!fbo->isValid())
        return false;
    m_memContext = std::move(ctx);
    m_surface = std::move(surface);
    m_fbo = std::move(fbo);
    m_memory = true;
    attachContext();
    return true;
}

bool SoMfcGLBase::Create(QOpenGLWidget *window)
{
    if (!window)
        return false;
    if (m_window != window)
        DeleteContext();
    m_window = window;
    m_memory = false;
    if (window->context())
        attachContext();
    return true;
}

void SoMfcGLBase::attachContext()
{
    if (m_listed)
        return;
    QOpenGLContext *ctx = context();
    if (!ctx)
        return;
    auto &list = liveContexts();
    SoMfcGLBase *oldest = list.empty() ? nullptr : list.front();
    if (oldest && QOpenGLContext::areSharing(ctx, oldest->context())) {
        ShareLists(oldest);
        m_cacheContext = oldest->m_cacheContext;
    } else {
        m_cacheContext = SoGLCacheContextElement::getUniqueCacheContext();
    }
    list.push_back(this);
    m_listed = true;
    if (!m_memory) {
        m_windowContext = ctx;
        // The widget deletes its context itself: leave the list then.
        m_destroyConnection = QObject::connect(ctx, &QOpenGLContext::aboutToBeDestroyed, ctx,
                                               [this] { leaveList(true); }, Qt::DirectConnection);
    }
    OnContextReady();
}

bool SoMfcGLBase::ShareLists(SoMfcGLBase *other)
{
    *shareSetting = 1;
    return true;
}

void SoMfcGLBase::leaveList(bool contextDying)
{
    QObject::disconnect(m_destroyConnection);
    if (!m_listed)
        return;
    auto &list = liveContexts();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_listed = false;
    const uint32_t id = m_cacheContext;
    m_cacheContext = 0;
    const bool stillUsed =
        std::any_of(list.begin(), list.end(), [id](SoMfcGLBase *b) { return b->m_cacheContext == id; });
    QOpenGLContext *ctx = m_memory ? m_memContext.get() : m_windowContext.data();
    if (stillUsed || !ctx || !ctx->isValid())
        return;
    // The last context of its group: the scene library frees its GL objects
    // while that context is current.
    QOpenGLContext *previous = QOpenGLContext::currentContext();
    QSurface *previousSurface = previous ? previous->surface() : nullptr;
    bool current = previous == ctx;
    if (!current) {
        if (m_memory)
            current = ctx->makeCurrent(m_surface.get());
        else if (!contextDying && m_window && m_window->context() == ctx && m_window->isValid()) {
            m_window->makeCurrent();
            current = QOpenGLContext::currentContext() == ctx;
        }
        if (!current)
            current = ctx->makeCurrent(cleanupSurface(ctx->format()));
    }
    if (current)
        SoContextHandler::destructingContext(id);
    if (previous && previous != ctx && previousSurface)
        previous->makeCurrent(previousSurface);
}

void SoMfcGLBase::DeleteContext()
{
    leaveList();
    if (m_memory) {
        if (m_memContext && m_surface && m_memContext->makeCurrent(m_surface.get())) {
            m_fbo.reset();
            m_memContext->doneCurrent();
        }
        m_fbo.reset();
        m_memContext.reset();
        m_surface.reset();
        m_memory = false;
    }
    m_windowContext = nullptr;
}

bool SoMfcGLBase::InitGL()
{
    MakeCurrent();
    if (!m_noDepthTest && QOpenGLContext::currentContext())
        glEnable(GL_DEPTH_TEST);
    return OnInitGL();
}

bool SoMfcGLBase::Resize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    return OnSize(width, height);
}

int SoMfcGLBase::surfaceWidth() const
{
    if (m_memory)
        return m_fbo ? m_fbo->width() : 0;
    return m_window ? qRound(m_window->width() * m_window->devicePixelRatioF()) : 0;
}

int SoMfcGLBase::surfaceHeight() const
{
    if (m_memory)
        return m_fbo ? m_fbo->height() : 0;
    return m_window ? qRound(m_window->height() * m_window->devicePixelRatioF()) : 0;
}

bool SoMfcGLBase::Render()
{
    if (!IsVisible())
        return true;
    if (surfaceWidth() == 0 || surfaceHeight() == 0)
        return true;
    // Window frames are drawn inside the widget's paint; elsewhere ask for one.
    if (m_window && !m_painting) {
        m_window->update();
        return true;
    }
    if (!MakeCurrent())
        return true;
    OnDraw();
    glFlush();
    m_firstFrame = false;
    return true;
}

void SoMfcGLBase::Redraw()
{
    if (IsVisible())
        m_window->update();
}

bool SoMfcGLBase::IsVisible() { return m_window && m_window->isVisible(); }

bool SoMfcGLBase::MakeCurrent()
{
    if (m_memory) {
        if (!m_memContext || !m_memContext->makeCurrent(m_surface.get()))
            return false;
        return m_fbo && m_fbo->bind();
    }
    QOpenGLContext *ctx = context();
    if (!ctx)
        return QOpenGLContext::currentContext() == nullptr;
    if (!m_listed)
        attachContext();
    if (m_painting && QOpenGLContext::currentContext() == ctx)
        return true;
    m_window->makeCurrent();
    return QOpenGLContext::currentContext() == ctx;
}

int SoMfcGLBase::GetGLError(int) { return QOpenGLContext::currentContext() ? int(glGetError()) : 0; }

QImage SoMfcGLBase::GrabMemoryImage()
{
    if (!m_memory || !MakeCurrent())
        return QImage();
    glFinish();
    return m_fbo->toImage();
}
