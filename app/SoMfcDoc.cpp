#include "app/SoMfcDoc.h"

#include <Inventor/SoDB.h>
#include <Inventor/sensors/SoSensorManager.h>
#include <Inventor/lists/SoNodeList.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <malloc.h>
#include <exception>
#include <fstream>
#include <thread>
#include <vector>

#include "core/MwDataLink.h"
#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"
#include "platform/DirectoryStack.h"
#include "platform/SceneHold.h"
#include "platform/TurnTimer.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int g_activeLoads = 0;   // main thread only

void setReadState()
{
    MwRuntime::readState.store(g_activeLoads > 0 ? 1 : 0);
    if (g_activeLoads == 0)
        MwRuntime::errorShown.store(0);
}

const char kCriticalError[] = "Critical Error Reading File";

// --- release of closed worlds ---------------------------------------------------

struct ReleaseTask {
    std::function<bool(double)> step;   // other work, instead of a scene
    bool last = false;                  // waits for every other task
    SoNode *scene = nullptr;          // referenced until its children are taken
    std::vector<SoNode *> units;      // the world's top-level nodes, referenced
    size_t nextUnit = 0;
    std::vector<SoNode *> done;       // every node met, referenced
    ~ReleaseTask()
    {
        if (scene)
            scene->unref();
        for (size_t i = nextUnit; i < units.size(); i++)
            units[i]->unref();
        for (SoNode *n : done)
            n->unref();
    }
};

std::deque<ReleaseTask *> g_releases;
constexpr double kReleaseSliceMs = 8.0;

// The allocator keeps small freed blocks aside and merges them all in one
// pass later, at some large free. After a world of a million blocks that
// one pass took over a tenth of a second, in the middle of one slice. While
// worlds are released, small blocks are merged as they are freed instead.
bool g_bulkFrees = false;
constexpr int kAllocatorFastLimit = static_cast<int>(64 * sizeof(size_t) / 4);   // its default

void bulkFrees(bool on)
{
    if (on == g_bulkFrees)
        return;
    g_bulkFrees = on;
    mallopt(M_MXFAST, on ? 0 : kAllocatorFastLimit);
}

SoNodeList &keptNodes()
{
    static SoNodeList *list = new SoNodeList;   // lives to the end of the program
    return *list;
}

void takeUnit(ReleaseTask *task, SoNode *node)
{
    if (!MwRuntime::getDataLink(node))
        return;
    node->ref();
    task->units.push_back(node);
}

// The world's top-level nodes (those of a plain group one level down too)
// become units of work, and the scene lets go of them.
void collectUnits(ReleaseTask *task)
{
    SoNode *scene = task->scene;
    if (scene->isOfType(SoGroup::getClassTypeId())) {
        SoGroup *g = static_cast<SoGroup *>(scene);
        for (int i = 0; i < g->getNumChildren(); i++) {
            SoNode *child = g->getChild(i);
            if (MwRuntime::getDataLink(child)) {
                takeUnit(task, child);
                continue;
            }
            const SoType t = child->getTypeId();
            if (t != SoSeparator::getClassTypeId() && t != SoGroup::getClassTypeId())
                continue;
            SoGroup *inner = static_cast<SoGroup *>(child);
            for (int k = 0; k < inner->getNumChildren(); k++)
                takeUnit(task, inner->getChild(k));
            inner->removeAllChildren();
        }
        g->removeAllChildren();
    }
    task->scene = nullptr;
    scene->unref();
}

// One slice of a scene's release; TRUE when it has ended. Each unit is
// prepared with a list of its own, which keeps the bookkeeping small; a node
// shared between units is simply prepared twice.
bool releaseSceneSlice(ReleaseTask *task, double budgetMs, Clock::time_point start)
{
    if (task->scene)
        collectUnits(task);
    while (task->nextUnit < task->units.size() && msSince(start) < budgetMs) {
        SoNode *unit = task->units[task->nextUnit++];
        SoNodeList met;
        if (MwDataLink *link = MwRuntime::getDataLink(unit))
            link->prepareRelease(met);
        for (int i = 0; i < met.getLength(); i++) {
            met[i]->ref();
            task->done.push_back(met[i]);
        }
        met.truncate(0);
        unit->unref();
    }
    // Cleared fields wake their sensors: run them now, the library's
    // delay queue gets slow when thousands wait in it.
    SoDB::getSensorManager()->processDelayQueue(FALSE);
    if (task->nextUnit < task->units.size())
        return false;
    // Dropping the references frees what nobody else holds.
    const SoType cylinder = MwRuntime::typeFromVrmlName("CylinderSensor");
    while (!task->done.empty() && msSince(start) < budgetMs) {
        SoNode *n = task->done.back();
        task->done.pop_back();
        if (!cylinder.isBad() && n->getTypeId() == cylinder)
            keptNodes().append(n);
        n->unref();
    }
    return task->done.empty();
}

// One slice of a release (a scene's, or other work's); TRUE when that
// release has ended.
bool releaseSlice(ReleaseTask *task, double budgetMs)
{
    const Clock::time_point start = Clock::now();
    bulkFrees(true);
    SoDB::enableRealTimeSensor(FALSE);
    bool finished = false;
    try {
        if (task->step) {
            finished = task->step(budgetMs);
            SoDB::getSensorManager()->processDelayQueue(FALSE);
        } else {
            finished = releaseSceneSlice(task, budgetMs, start);
            if (SoMfcDoc::afterSceneSlice)
                SoMfcDoc::afterSceneSlice();
        }
    } catch (...) {
        // What was not yet released stays in memory.
        finished = true;
    }
    SoDB::enableRealTimeSensor(TRUE);
    return finished;
}

void scheduleRelease();

// The freed world goes back to the system, not only to the allocator. That
// takes tens of milliseconds on a busy machine, so it runs on a thread of
// its own: the allocator locks each arena only while it trims that one, so
// the window waits only if it allocates from the arena being trimmed. It
// still waits a moment after the release and then for a turn in which the
// event loop has nothing else to do (while work is queued in slices, an
// attach or a tree build, it waits on), when the window allocates least.
constexpr int kTrimDelayMs = 1000;

void trimOnAThread()
{
    static std::atomic<bool> trimming{false};
    if (trimming.exchange(true))
        return;
    std::thread([] {
        malloc_trim(0);
        trimming = false;
    }).detach();
}

void trimWhenIdle()
{
    static bool armed = false;
    if (armed)
        return;
    armed = true;
    QTimer::singleShot(kTrimDelayMs, [] {
        auto *dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher) {
            armed = false;
            return;
        }
        static QMetaObject::Connection idle;
        idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
            QObject::disconnect(idle);
            armed = false;
            // A release begun meanwhile trims when it ends.
            if (g_releases.empty())
                trimOnAThread();
        });
    });
}

// The task to run next: the first not kept for last.
std::deque<ReleaseTask *>::iterator nextRelease()
{
    const auto first = std::find_if(g_releases.begin(), g_releases.end(), [](ReleaseTask *t) { return !t->last; });
    return first != g_releases.end() ? first : g_releases.begin();
}

void runReleases()
{
    if (g_releases.empty())
        return;
    const auto next = nextRelease();
    ReleaseTask *task = *next;
    if (releaseSlice(task, kReleaseSliceMs)) {
        g_releases.erase(next);
        delete task;
        if (g_releases.empty()) {
            bulkFrees(false);
            trimWhenIdle();
        }
    }
    scheduleRelease();
}

void scheduleRelease()
{
    // A turn timer, not a posted call: a posted call runs right after what
    // was posted before it (a frame of the panes), ahead of a timer that
    // fell due meanwhile. Never freed: releases run up to the program's end.
    static auto *slices = new TurnTimer(nullptr, kTurnHeldMs, [] { runReleases(); });
    if (g_releases.empty() || slices->isActive())
        return;
    slices->startStep();
}

}  // namespace

std::atomic<int> SoMfcReadJob::live{0};

SoMfcReadJob::~SoMfcReadJob()
{
    --live;
    if (scene)
        scene->unref();
}

// --- document ----------------------------------------------------------------------

SoMfcDoc::SoMfcDoc()
{
    SoSeparator *sep = new SoSeparator;
    m_root = sep;
    m_scene = sep;
    m_scene->ref();
}

SoMfcDoc::~SoMfcDoc()
{
    AbandonLoad();
    if (m_scene) {
        ReleaseScene(m_scene);
        m_scene->unref();
        m_scene = nullptr;
    }
    if (g_releases.empty())
        bulkFrees(false);
}

void SoMfcDoc::AbandonLoad()
{
    if (m_job) {
        int reading = SoMfcReadJob::Reading;
        // Still with the worker: it frees the job when its read returns.
        if (!m_job->state.compare_exchange_strong(reading, SoMfcReadJob::Abandoned))
            delete m_job;
        m_job = nullptr;
    }
    endLoad();
}

void SoMfcDoc::SetScene(SoNode *node)
{
    if (node)
        node->ref();
    if (m_scene)
        m_scene->unref();
    m_scene = node;
}

void SoMfcDoc::SetRoot(SoNode *node)
{
    SetScene(node);
    m_root = node && node->isOfType(SoGroup::getClassTypeId()) ? static_cast<SoGroup *>(node) : nullptr;
}

bool SoMfcDoc::OnNewDocument()
{
    if (!Document::OnNewDocument())
        return false;
    SetRoot(new SoSeparator);
    return true;
}

int SoMfcDoc::activeLoads() { return g_activeLoads; }

void SoMfcDoc::endLoad()
{
    if (!m_loadCounted)
        return;
    m_loadCounted = false;
    --g_activeLoads;
    setReadState();
}

bool SoMfcDoc::OnOpenDocument(const QString &path)
{
    if (m_job)
        return false;
    auto *job = new SoMfcReadJob;
    job->path = path.toStdString();
    // Marked reading before the worker exists, so that a close in between
    // hands the job to the worker rather than freeing it under it.
    job->state.store(SoMfcReadJob::Reading);
    m_job = job;
    if (!m_loadCounted) {
        m_loadCounted = true;
        ++g_activeLoads;
    }
    MwRuntime::errorShown.store(0);
    setReadState();
    std::thread(&SoMfcDoc::ReaderThread, job).detach();
    return true;
}

void SoMfcDoc::ReaderThread(SoMfcReadJob *job)
{
    int next = SoMfcReadJob::Done;
    try {
        job->source = MwReader::openWorldFile(job->path);
    } catch (...) {
        // Out of memory, say.
        next = SoMfcReadJob::Failed;
        // Told to the user with the failed open, which names the file.
        job->failure = kCriticalError;
    }
    int reading = SoMfcReadJob::Reading;
    const bool handedOver = job->state.compare_exchange_strong(reading, next);
    if (!handedOver)
        delete job;   // abandoned: the document is gone
}

bool SoMfcDoc::loadReady() const
{
    return m_job && m_job->state.load() == SoMfcReadJob::Done && m_job->scene;
}

void SoMfcDoc::ContinueLoad(double budgetMs)
{
    SoMfcReadJob *job = m_job;
    if (!job || job->state.load() != SoMfcReadJob::Done || job->scene)
        return;
    try {
        if (!job->parse) {
            if (MwRuntime::importFilter) {
                // Imported formats build library nodes: main thread.
                if (SoNode *imported = MwRuntime::importFilter(job->path.c_str())) {
                    imported->ref();
                    SoNode *scene = MwRuntime::importConverter ? MwRuntime::importConverter(imported) : imported;
                    if (scene && scene->getTypeId() == SoSeparator::getClassTypeId()) {
                        scene->ref();
                        job->scene = scene;
                    } else if (scene) {
                        SoSeparator *sep = new SoSeparator;
                        sep->ref();
                        sep->addChild(scene);
                        job->scene = sep;
                    }
                    imported->unref();
                    if (!job->scene)
                        job->state.store(SoMfcReadJob::Failed);
                    return;
                }
            }
            if (!job->source) {
                job->state.store(SoMfcReadJob::Failed);
                return;
            }
            job->parse = std::make_unique<MwWorldParse>(std::move(job->source), true);
        }
        const MwWorldParse::State s = job->parse->step(budgetMs);
        // The new nodes' delay sensors run between slices: the library's
        // delay queue gets slow when thousands wait in it.
        SoDB::getSensorManager()->processDelayQueue(FALSE);
        if (s == MwWorldParse::Running)
            return;
        SoNode *scene = job->parse->finish();
        job->parse.reset();
        if (!scene) {
            job->state.store(SoMfcReadJob::Failed);
            return;
        }
        if (scene->getTypeId() != SoSeparator::getClassTypeId()) {
            SoSeparator *sep = new SoSeparator;
            sep->addChild(scene);
            scene = sep;
        }
        job->scene = scene;
        job->scene->ref();
    } catch (...) {
        job->parse.reset();
        job->failure = kCriticalError;
        job->state.store(SoMfcReadJob::Failed);
    }
}

void SoMfcDoc::TakeFailedLoad()
{
    if (m_job && m_job->state.load() == SoMfcReadJob::Failed) {
        m_readFailure = QString::fromStdString(m_job->failure);
        m_job->state.store(SoMfcReadJob::Idle);
    }
    endLoad();
}

QString SoMfcDoc::FailedOpenMessage(const QString &path, const QStringList &reported)
{
    // The reader's own words, when they name the file, say it all.
    for (const QString &r : reported)
        if (r.contains(path))
            return reported.join(QLatin1Char('\n'));
    return QStringLiteral("Cannot open ") + path + QLatin1Char('\n') +
           (reported.isEmpty() ? QStringLiteral("Nothing in it could be read.") : reported.join(QLatin1Char('\n')));
}

SoNode *SoMfcDoc::TakeLoadedScene()
{
    if (!loadReady())
        return nullptr;
    SoNode *scene = m_job->scene;
    m_job->scene = nullptr;
    m_job->state.store(SoMfcReadJob::Idle);
    delete m_job;
    m_job = nullptr;
    endLoad();
    return scene;
}

const char *SoMfcDoc::HeaderText()
{
    // Fixed text: saving an unchanged world twice gives the same file.
    return "#VRML V2.0 utf8\r\n"
           "\r\n"
           "# Quorbel Builder 2.0\r\n"
           "# A VRML 2.0 world\r\n"
           "# Edit it with the world editor or any text editor\r\n";
}

bool SoMfcDoc::OnSaveDocument(const QString &path)
{
    // The text goes to the file as it is written, never whole in memory.
    std::vector<SoNode *> nodes;
    for (int i = 0; m_root && i < m_root->getNumChildren(); i++)
        nodes.push_back(m_root->getChild(i));
    const QByteArray file = QFile::encodeName(CurrentFolder::resolve(path));
    // A big world takes a second or more: the windows go on repainting
    // meanwhile, and nothing changes the world.
    SceneHold::Scope hold;
    SceneHold::Slices slices;
    return MwRuntime::writeFile(file.constData(), HeaderText(), nodes.data(), int(nodes.size()), &slices);
}

// --- release --------------------------------------------------------------------------

void SoMfcDoc::ReleaseScene(SoNode *scene)
{
    if (!scene)
        return;
    auto *task = new ReleaseTask;
    task->scene = scene;
    scene->ref();
    g_releases.push_back(task);
    scheduleRelease();
}

void SoMfcDoc::ReleaseInSlices(std::function<bool(double budgetMs)> step)
{
    auto *task = new ReleaseTask;
    task->step = std::move(step);
    g_releases.push_back(task);
    scheduleRelease();
}

void (*SoMfcDoc::afterSceneSlice)() = nullptr;

void SoMfcDoc::ReleaseLast(std::function<void()> work)
{
    auto *task = new ReleaseTask;
    task->step = [work = std::move(work)](double) {
        work();
        return true;
    };
    task->last = true;
    g_releases.push_back(task);
    scheduleRelease();
}

bool SoMfcDoc::ReleasePending() { return !g_releases.empty(); }

void SoMfcDoc::BeginTeardown() { bulkFrees(true); }

void SoMfcDoc::FinishReleases()
{
    while (!g_releases.empty()) {
        // In slices as in the background: each ends by running the sensors
        // it woke, which one long slice would pile up in the delay queue.
        const auto next = nextRelease();
        ReleaseTask *task = *next;
        if (releaseSlice(task, kReleaseSliceMs)) {
            g_releases.erase(next);
            delete task;
        }
    }
    bulkFrees(false);
}

int SoMfcDoc::keptNodeCount() { return keptNodes().getLength(); }
