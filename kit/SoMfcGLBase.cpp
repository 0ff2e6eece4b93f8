#include "kit/SoMfcGLBase.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoGLCacheContextElement.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/misc/SoContextHandler.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QOffscreenSurface>
#include <QPainter>
#include <QPointer>
#include <QPaintEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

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

// The surface every GL widget draws on (into a framebuffer of its own) and
// on which a dying context is made current to free its GL objects.
QOffscreenSurface *sharedSurface()
{
    static QOffscreenSurface *surface = nullptr;
    if (!surface) {
        surface = new QOffscreenSurface;
        surface->setFormat(SoMfcGLWidget::defaultFormat());
        surface->create();
    }
    return surface;
}

// The shared context made ahead on a thread of its own (PrepareGL), the
// context the GL windows draw with, and the thread that makes them.
struct PreparedShare {
    std::thread thread;
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOpenGLContext> windows;
    std::atomic<bool> made{false};
};
PreparedShare *preparedShare = nullptr;
// Whether PrepareGL was asked for.
bool preparing = false;

// --- the driver's cache primed in another process ---------------------------

// Set in the environment of the priming process.
const char kPrimingRun[] = "QB_PRIME_RENDERER";

struct Primer {
    std::thread thread;
    std::atomic<bool> busy{false};
    std::mutex lock;   // guards child and stopping
    pid_t child = 0;   // not reaped yet
    bool stopping = false;
};
Primer *primer = nullptr;
bool primingAllowed = false;
// The windows to update once the priming ends.
std::vector<QPointer<SoMfcGLWidget>> &primingWaiters()
{
    static std::vector<QPointer<SoMfcGLWidget>> list;
    return list;
}

void updatePrimingWaiters()
{
    for (const QPointer<SoMfcGLWidget> &w : std::exchange(primingWaiters(), {}))
        if (w)
            w->update();
}

// The driver keeps no cache on disk when the environment says so (as it
// reads such a setting, anything but a "no" is a yes).
bool driverCacheOff()
{
    for (const char *name : {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"}) {
        if (!qEnvironmentVariableIsSet(name))
            continue;
        const QByteArray v = qgetenv(name).toLower();
        if (v != "0" && v != "n" && v != "no" && v != "f" && v != "false")
            return true;
    }
    return false;
}

void addFileToKey(QByteArray *key, const char *path)
{
    struct stat st;
    if (::stat(path, &st) != 0)
        return;
    *key += QByteArray(path) + ' ' + QByteArray::number(qint64(st.st_size)) + ' ' +
            QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec)) +
            '\n';
}

// What the code in the driver's cache depends on: this program and the GL
// libraries loaded (the driver among them), each by name, size and time.
QByteArray rendererKey()
{
    QByteArray key;
    addFileToKey(&key, "/proc/self/exe");
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const char *name = info->dlpi_name;
            if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libGL") || std::strstr(name, "libEGL") ||
                         std::strstr(name, "gallium") || std::strstr(name, "libLLVM")))
                addFileToKey(static_cast<QByteArray *>(data), name);
            return 0;
        },
        &key);
    return QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
}

// The file that holds the key of the last priming.
QString primedMarkPath()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/QuorbelBuilder/renderer-primed");
}

// The key in the marker, when it is a plain file.
QByteArray readPrimedMark(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray text(128, '\0');
    struct stat st;
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        n = ::read(fd, text.data(), text.size());
    ::close(fd);
    return n > 0 ? text.left(n) : QByteArray();
}

// The marker's next version, opened before the priming (a cache folder that
// cannot be written would have it run at every start): its descriptor and
// name, or -1.
int newPrimedMark(const QString &path, QByteArray *temp)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return -1;
    *temp = QFile::encodeName(path) + '.' + QByteArray::number(qint64(::getpid()));
    return ::open(temp->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Writes `key` to the new version and puts it in place of the marker (in
// place of a link there too, never through it); or drops it.
void replacePrimedMark(int fd, const QByteArray &temp, const QString &path, const QByteArray &key)
{
    const bool written = !key.isEmpty() && ::write(fd, key.constData(), size_t(key.size())) == key.size();
    if (::close(fd) != 0 || !written || ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0)
        ::unlink(temp.constData());
}

// Runs this program as the priming process and waits for it; TRUE when it
// ended well.
bool runPrimingProcess()
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return false;
    self[n] = '\0';
    std::string mark = std::string(kPrimingRun) + "=1";
    std::vector<char *> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, mark.c_str(), std::strlen(kPrimingRun) + 1) != 0)
            env.push_back(*e);
    env.push_back(mark.data());
    env.push_back(nullptr);
    char *argv[] = {self, nullptr};
    {
        std::lock_guard<std::mutex> hold(primer->lock);
        if (primer->stopping || ::posix_spawn(&primer->child, self, nullptr, nullptr, argv, env.data()) != 0) {
            primer->child = 0;
            return false;
        }
    }
    // Waits without reaping, so that the program ending meanwhile can still
    // kill it by its number.
    siginfo_t info{};
    while (::waitid(P_PID, id_t(primer->child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    int status = 0;
    std::lock_guard<std::mutex> hold(primer->lock);
    const bool reaped = ::waitpid(primer->child, &status, 0) == primer->child;
    primer->child = 0;
    return reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Primes the driver's cache, on a thread of its own, unless it was primed
// for this driver and program. The GL driver is loaded.
void startPriming()
{
    primer->busy = true;
    primer->thread = std::thread([] {
        const QString mark = primedMarkPath();
        const QByteArray key = mark.isEmpty() ? QByteArray() : rendererKey();
        QByteArray temp;
        const int fd = key.isEmpty() || readPrimedMark(mark) == key ? -1 : newPrimedMark(mark, &temp);
        if (fd >= 0)
            replacePrimedMark(fd, temp, mark, runPrimingProcess() ? key : QByteArray());
        primer->busy = false;
        std::lock_guard<std::mutex> hold(primer->lock);
        if (!primer->stopping)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &updatePrimingWaiters, Qt::QueuedConnection);
    });
}

// Primes once the GL is up without the contexts made ahead (a world was
// opened first); with them, their thread does.
void primeIfGLIsUp()
{
    if (primer && !preparedShare && qt_gl_global_share_context() && !primer->thread.joinable())
        startPriming();
}

// Made before the contexts are made ahead: its end runs after theirs.
void makePrimer()
{
    primer = new Primer;
    // A priming process still running is killed and its thread waited for.
    qAddPostRoutine([] {
        {
            std::lock_guard<std::mutex> hold(primer->lock);
            primer->stopping = true;
            if (primer->child)
                ::kill(primer->child, SIGKILL);
        }
        if (primer->thread.joinable())
            primer->thread.join();
        delete std::exchange(primer, nullptr);
    });
}

QOpenGLContext *newShareContext()
{
    auto *ctx = new QOpenGLContext;
    ctx->setFormat(QSurfaceFormat::defaultFormat());
    ctx->create();
    return ctx;
}

// A context for GL windows, sharing with `share`; nullptr when it cannot be
// made.
std::unique_ptr<QOpenGLContext> newWindowContext(QOpenGLContext *share)
{
    auto ctx = std::make_unique<QOpenGLContext>();
    ctx->setFormat(SoMfcGLWidget::defaultFormat());
    ctx->setShareContext(share);
    if (!ctx->create())
        return nullptr;
    return ctx;
}

bool shareContextWanted()
{
    return QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts) && !qt_gl_global_share_context();
}

// The context made ahead, once its thread has ended; nullptr when none was
// asked for or it could not be made.
QOpenGLContext *takePreparedShare()
{
    if (!preparedShare)
        return nullptr;
    if (preparedShare->thread.joinable())
        preparedShare->thread.join();
    QOpenGLContext *ctx = preparedShare->context.release();
    if (ctx && !ctx->isValid()) {
        delete ctx;
        ctx = nullptr;
    }
    return ctx;
}

void startPreparing()
{
    if (preparedShare || !shareContextWanted()) {
        primeIfGLIsUp();
        return;
    }
    preparedShare = new PreparedShare;
    // A program that ends before its first GL window still waits for the
    // thread and frees what it made.
    qAddPostRoutine([] {
        delete takePreparedShare();
        delete std::exchange(preparedShare, nullptr);
    });
    QThread *gui = QCoreApplication::instance()->thread();
    preparedShare->thread = std::thread([share = preparedShare, gui] {
        std::unique_ptr<QOpenGLContext> ctx(newShareContext());
        // Making the windows' context takes a software renderer several
        // milliseconds, in a paint of the first world's window.
        if (ctx->isValid()) {
            share->windows = newWindowContext(ctx.get());
            if (share->windows)
                share->windows->moveToThread(gui);
        }
        ctx->moveToThread(gui);
        const bool windows = share->windows != nullptr;
        share->context = std::move(ctx);
        share->made = true;
        if (windows && primer)
            startPriming();
    });
}

// Starts the making ahead once the window it watches has been painted: the
// driver's loading holds the loader's lock, which the first paint may need.
class AfterFirstExpose : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            deleteLater();
            QTimer::singleShot(0, &startPreparing);
        }
        return false;
    }
};

// The one context every GL window draws with, each window into a
// framebuffer of its own. A software renderer generates its code for each
// combination of drawing states a context meets, up to tens of milliseconds
// each: with a context for each window, each of a world's four panes paid
// that again. Made with the first window that needs it (or ahead, with the
// shared context); it lasts as long as the program.
std::unique_ptr<QOpenGLContext> &windowsContext()
{
    static std::unique_ptr<QOpenGLContext> *ctx = nullptr;
    if (!ctx) {
        ctx = new std::unique_ptr<QOpenGLContext>;
        // Before the shared context goes (routines run last added first).
        qAddPostRoutine([] {
            ctx->reset();
            delete ctx;
            ctx = nullptr;
        });
    }
    return *ctx;
}

// The context all GL windows share their objects with, made when the first
// of them is: a program that shows none (its main window without a world)
// never loads the GL driver. The toolkit would make it when the application
// object is built, had the sharing been asked for before that.
void makeShareContext()
{
    if (!shareContextWanted())
        return;
    QOpenGLContext *ctx = takePreparedShare();
    const bool prepared = ctx != nullptr;
    if (!ctx)
        ctx = newShareContext();
    qt_gl_set_global_share_context(ctx);
    qAddPostRoutine([] {
        QOpenGLContext *shared = qt_gl_global_share_context();
        qt_gl_set_global_share_context(nullptr);
        delete shared;
    });
    if (prepared && preparedShare->windows)
        windowsContext() = std::move(preparedShare->windows);
}

}  // namespace

// --- SoMfcGLWidget ----------------------------------------------------------

SoMfcGLWidget::SoMfcGLWidget(QWidget *parent, SoMfcGLBase *client) : QWidget(parent), m_client(client)
{
    makeShareContext();
    // The picture covers the window.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

SoMfcGLWidget::~SoMfcGLWidget()
{
    if (!m_context)
        return;
    // The context outlives the window: a client still drawing here leaves
    // the list now (the last of its group frees the scene library's GL
    // objects), and the framebuffer goes while the context is current.
    if (m_client && m_client->window() == this)
        m_client->leaveList(true);
    if (m_context->makeCurrent(sharedSurface())) {
        m_fbo.reset();
        m_context->doneCurrent();
    } else {
        (void)m_fbo.release();   // gone with the context
    }
}

QSurfaceFormat SoMfcGLWidget::defaultFormat()
{
    QSurfaceFormat fmt;
    fmt.setRenderableType(QSurfaceFormat::OpenGL);
    fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
    fmt.setDepthBufferSize(24);
    return fmt;
}

QOpenGLFramebufferObjectFormat SoMfcGLWidget::framebufferFormat(bool picture)
{
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    // No alpha: the picture is opaque.
    if (picture)
        format.setInternalTextureFormat(GL_RGB8);
    return format;
}

QSize SoMfcGLWidget::framebufferSize() const { return size() * devicePixelRatioF(); }

QOpenGLContext *SoMfcGLWidget::context() const { return m_context.data(); }

bool SoMfcGLWidget::isValid() const { return m_context && m_context->isValid(); }

bool SoMfcGLWidget::ensureContext()
{
    if (m_context)
        return m_context->isValid();
    if (size().isEmpty())
        return false;
    std::unique_ptr<QOpenGLContext> &ctx = windowsContext();
    if (!ctx || !ctx->isValid())
        ctx = newWindowContext(qt_gl_global_share_context());
    if (!ctx || !ctx->makeCurrent(sharedSurface()))
        return false;
    m_context = ctx.get();
    initializeGL();
    return true;
}

bool SoMfcGLWidget::ensureFramebuffer()
{
    const QSize want = framebufferSize();
    if (want.isEmpty())
        return false;
    if (!m_fbo || m_fbo->size() != want) {
        m_fbo = std::make_unique<QOpenGLFramebufferObject>(want, framebufferFormat(true));
        if (!m_fbo->isValid()) {
            m_fbo.reset();
            return false;
        }
        m_fbo->bind();
        resizeGL(width(), height());
    }
    return m_fbo->bind();
}

void SoMfcGLWidget::makeCurrent()
{
    // A widget with a size has its context from here on, painted yet or not.
    if (!ensureContext() || !m_context->makeCurrent(sharedSurface()))
        return;
    if (m_fbo)
        m_fbo->bind();
}

void SoMfcGLWidget::doneCurrent()
{
    if (m_context)
        m_context->doneCurrent();
}

unsigned SoMfcGLWidget::defaultFramebufferObject() const { return m_fbo ? m_fbo->handle() : 0; }

bool SoMfcGLWidget::drawFrame()
{
    if (!ensureContext() || !m_context->makeCurrent(sharedSurface()) || !ensureFramebuffer())
        return false;
    paintGL();
    makeCurrent();
    // Read back as the window shows it, top row first.
    const QSize size = m_fbo->size();
    if (m_picture.size() != size || m_picture.format() != QImage::Format_RGB32)
        m_picture = QImage(size, QImage::Format_RGB32);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.width(), size.height(), GL_BGRA, GL_UNSIGNED_BYTE, m_picture.bits());
    m_picture = std::move(m_picture).mirrored();
    m_picture.setDevicePixelRatio(devicePixelRatioF());
    emit frameSwapped();
    return true;
}

void SoMfcGLWidget::paintEvent(QPaintEvent *event)
{
    // A paint asked for the whole window (an update) draws a frame; one for
    // a part of it (a widget above it went) shows the last one.
    const bool whole = (visibleRegion() - event->region()).isEmpty();
    if (whole || m_picture.isNull() || m_picture.size() != framebufferSize()) {
        m_inPaintEvent = true;
        drawFrame();
        m_inPaintEvent = false;
    }
    QPainter painter(this);
    // Without a frame of the window's size (no context), the background.
    if (m_picture.size() != framebufferSize())
        painter.fillRect(event->rect(), palette().window());
    if (!m_picture.isNull())
        painter.drawImage(QPointF(0, 0), m_picture);
}

QImage SoMfcGLWidget::grabFramebuffer()
{
    if (!drawFrame())
        return QImage();
    return m_picture;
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

void SoMfcGLBase::ChooseRendererThreads()
{
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", "0");
}

void SoMfcGLBase::PrepareGL(QWidget *shownWindow)
{
    if (primingAllowed && !primer && !driverCacheOff())
        makePrimer();
    if (!shareContextWanted()) {
        // A world opened before the window was shown.
        primeIfGLIsUp();
        return;
    }
    preparing = true;
    if (QWindow *w = shownWindow ? shownWindow->windowHandle() : nullptr)
        w->installEventFilter(new AfterFirstExpose(w));
    else
        startPreparing();
}

bool SoMfcGLBase::GLPreparing()
{
    return preparing && !qt_gl_global_share_context() && !(preparedShare && preparedShare->made);
}

bool SoMfcGLBase::IsRendererPrimingRun() { return qEnvironmentVariableIsSet(kPrimingRun); }

void SoMfcGLBase::AllowRendererPriming() { primingAllowed = true; }

bool SoMfcGLBase::WaitForRendererPriming()
{
    if (!primer || !primer->busy || !m_window)
        return false;
    auto &waiters = primingWaiters();
    if (std::find(waiters.begin(), waiters.end(), m_window) == waiters.end())
        waiters.emplace_back(m_window);
    return true;
}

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
    auto fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, SoMfcGLWidget::framebufferFormat());
    if (!fbo->isValid())
        return false;
    m_memContext = std::move(ctx);
    m_surface = std::move(surface);
    m_fbo = std::move(fbo);
    m_memory = true;
    attachContext();
    return true;
}

bool SoMfcGLBase::Create(SoMfcGLWidget *window)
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

namespace {

// Runs `work` with `ctx` current, made so on `surface` or `window` where
// given, else on the shared surface; the context current before is made
// current again.
template <class Work>
void withContextCurrent(QOpenGLContext *ctx, QSurface *surface, SoMfcGLWidget *window, Work work)
{
    QOpenGLContext *previous = QOpenGLContext::currentContext();
    QSurface *previousSurface = previous ? previous->surface() : nullptr;
    bool current = previous == ctx;
    if (!current) {
        if (surface)
            current = ctx->makeCurrent(surface);
        else if (window) {
            window->makeCurrent();
            current = QOpenGLContext::currentContext() == ctx;
        }
        if (!current)
            current = ctx->makeCurrent(sharedSurface());
    }
    if (current)
        work();
    if (previous && previous != ctx && previousSurface)
        previous->makeCurrent(previousSurface);
}

// The last context of a group: the scene library frees its GL objects while
// that context is current.
void freeCacheContext(QOpenGLContext *ctx, uint32_t id, QSurface *surface, SoMfcGLWidget *window)
{
    withContextCurrent(ctx, surface, window, [id] { SoContextHandler::destructingContext(id); });
}

}  // namespace

void (*SoMfcGLBase::deferFreeingObjects)(std::function<void()>) = nullptr;

namespace {
// The windows' contexts whose freeing waits, with their ids in the scene
// library.
std::vector<std::pair<QPointer<QOpenGLContext>, uint32_t>> &waitingFrees()
{
    static std::vector<std::pair<QPointer<QOpenGLContext>, uint32_t>> waiting;
    return waiting;
}
}  // namespace

void SoMfcGLBase::FreeDroppedObjects()
{
    auto &waiting = waitingFrees();
    QOpenGLContext *ctx = windowsContext().get();
    if (waiting.empty() || !ctx || !ctx->isValid())
        return;
    withContextCurrent(ctx, nullptr, nullptr, [&waiting, ctx] {
        for (const auto &[waitingCtx, id] : waiting) {
            if (waitingCtx != ctx)
                continue;
            // A render in the context deletes the display lists the library
            // scheduled for deletion there; an empty one draws nothing.
            SoGLRenderAction action(SbViewportRegion(1, 1));
            action.setCacheContext(id);
            SoSeparator *nothing = new SoSeparator;
            nothing->ref();
            action.apply(nothing);
            nothing->unref();
        }
    });
}

void SoMfcGLBase::leaveList(bool windowGoing)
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
    if (deferFreeingObjects && ctx == windowsContext().get()) {
        // The windows' context outlives its windows. A world of tens of
        // thousands of nodes drawn for a while holds as many caches: freeing
        // them all here held the closing window for a tenth of a second.
        waitingFrees().emplace_back(ctx, id);
        deferFreeingObjects([ctx = QPointer<QOpenGLContext>(ctx), id] {
            auto &waiting = waitingFrees();
            waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                         [id](const auto &w) { return w.second == id; }),
                          waiting.end());
            // Gone with the context otherwise (its names may be reused).
            if (ctx && ctx == windowsContext().get() && ctx->isValid())
                freeCacheContext(ctx, id, nullptr, nullptr);
        });
        return;
    }
    const bool onWindow = !windowGoing && m_window && m_window->context() == ctx && m_window->isValid();
    freeCacheContext(ctx, id, m_memory ? m_surface.get() : nullptr, onWindow ? m_window.data() : nullptr);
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
