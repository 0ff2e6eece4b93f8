#include "app/QbBuildDoc.h"
#include "app/KeyFrameHostView.h"
#include "core/MwTypeAnswer.h"
#include "platform/SceneHold.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SbXfBox3f.h>
#include <Inventor/SoDB.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCoordinate4.h>
#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoLight.h>
#include <Inventor/nodes/SoProfile.h>
#include <Inventor/nodes/SoProfileCoordinate2.h>
#include <Inventor/nodes/SoProfileCoordinate3.h>
#include <Inventor/nodes/SoResetTransform.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoTransformation.h>
#include <Inventor/nodes/SoUnits.h>
#include <Inventor/nodes/SoVertexProperty.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <QAbstractItemView>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/PaneBar.h"
#include "app/QbBuildApp.h"
#include "app/QbBuildDocTemplate.h"
#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "app/QbChildFrame.h"
#include "app/QbMainFrame.h"
#include "app/SceneCommands.h"
#include "app/SoMfcDocEnum.h"
#include "app/TreeFieldDialogs.h"
#include "core/KvsRoot.h"
#include "core/MwDataLink.h"
#include "core/MwEditorHooks.h"
#include "core/MwGzip.h"
#include "core/MwPathResolver.h"
#include "core/MwRuntime.h"
#include "nodes/MwTransform.h"
#include "platform/AppGlobals.h"
#include "platform/DirectoryStack.h"
#include "platform/Ui.h"
#include "res/CommandIds.h"
#include "tree/QtTreeControl.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

int QbBuildDoc::untitledSaveCounter = 1;

namespace {

SoSFBool *globalBool(const char *name) { return static_cast<SoSFBool *>(SoDB::getGlobalField(name)); }

bool globalValue(const char *name)
{
    SoSFBool *f = globalBool(name);
    return f && f->getValue();
}

QString fileNameOf(const QString &path)
{
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut >= 0 && cut + 1 < path.size() ? path.mid(cut + 1) : path;
}

QList<QbBuildDoc *> openDocuments()
{
    QList<QbBuildDoc *> docs;
    SoMfcDocEnum all;
    while (Document *d = all.GetNextDoc())
        if (auto *bd = qobject_cast<QbBuildDoc *>(d))
            docs << bd;
    return docs;
}

// A node binds in the views of the document whose tree holds its item.
void bindInViews(SoNode *node) { BindNodeInViews(node); }

std::string documentFolder(const SoNode *node)
{
    for (QbBuildDoc *doc : openDocuments())
        if (!doc->pathName().isEmpty() && doc->ContainsNode(const_cast<SoNode *>(node))) {
            QString folder;
            DirectoryStack::GetFolder(doc->pathName(), folder);
            return folder.toStdString();
        }
    return std::string();
}

void installEngineHooks()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    mwEditorHooks().bindNodeInViews = bindInViews;
    TreeFieldDialogs::installOnce();
    MwPathResolver::setDocumentFolderHook(documentFolder);
}

// What a support file must be for its node to read it.
enum class FileKind { Image, Movie, Sound, World, Script };

// The url fields of the node classes whose files travel with a saved world.
struct SupportFields {
    const char *vrmlType;
    const char *subFolder;
    FileKind kind;
    QList<const char *> fields;
};

const QList<SupportFields> &supportFieldTable()
{
    static const QList<SupportFields> table = {
        {"ImageTexture", "texture/", FileKind::Image, {"url"}},
        {"MovieTexture", "movies/", FileKind::Movie, {"url"}},
        {"Background", "texture/", FileKind::Image, {"topUrl", "bottomUrl", "frontUrl", "backUrl", "leftUrl", "rightUrl"}},
        {"AudioClip", "audio/", FileKind::Sound, {"url"}},
        {"Inline", "", FileKind::World, {"url"}},
        {"Script", "scripts/", FileKind::Script, {"url"}},
    };
    return table;
}

// The file is of the kind, told by its first bytes (a script by its name and
// by holding text).
bool isFileKind(const QString &path, FileKind kind)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(512);
    auto at = [&head](int offset, const char *magic, int size) {
        return head.mid(offset, size) == QByteArray::fromRawData(magic, size);
    };
    const bool riff = at(0, "RIFF", 4);
    switch (kind) {
    case FileKind::Image:
        return at(0, "\x89PNG", 4) || at(0, "\xFF\xD8\xFF", 3) || at(0, "GIF8", 4) || at(0, "BM", 2);
    case FileKind::Movie:
        return at(0, "\0\0\1\xBA", 4) || at(0, "\0\0\1\xB3", 4) || (riff && at(8, "AVI ", 4)) || at(4, "ftyp", 4) ||
               at(4, "moov", 4) || at(4, "mdat", 4) || at(0, "\x1A\x45\xDF\xA3", 4);
    case FileKind::Sound:
        return (riff && at(8, "WAVE", 4)) || at(0, "MThd", 4) || at(0, "ID3", 3) || at(0, "OggS", 4) ||
               at(0, "fLaC", 4) || at(0, "FORM", 4) || (head.size() > 1 && uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xE0) == 0xE0);
    case FileKind::World:
        return at(0, "#VRML", 5) || at(0, "\x1F\x8B", 2);
    case FileKind::Script:
        return path.endsWith(QLatin1String(".js"), Qt::CaseInsensitive) && !head.contains('\0');
    }
    return false;
}

// The plain file at path when it lies inside root's folder tree (through
// links too), else empty.
QString fileInside(const QString &path, const QString &root)
{
    const QString canonicalRoot = root.isEmpty() ? QString() : QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonicalRoot.isEmpty() || canonical.isEmpty() || !canonical.startsWith(canonicalRoot + QLatin1Char('/')) ||
        !QFileInfo(canonical).isFile())
        return QString();
    return canonical;
}

// Copies source to a new file `file` in folder's sub-folder (made when
// missing): never over an existing file, never through a link at the
// sub-folder or the file.
bool copyNewFile(const QString &source, const QString &folder, const QString &subFolder, const QString &file)
{
    int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0 && !subFolder.isEmpty()) {
        const QByteArray sub = QFile::encodeName(subFolder.endsWith(QLatin1Char('/')) ? subFolder.chopped(1) : subFolder);
        ::mkdirat(dir, sub.constData(), 0755);
        const int inner = ::openat(dir, sub.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = inner;
    }
    if (dir < 0)
        return false;
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    const QByteArray name = QFile::encodeName(file);
    const int out = in >= 0 && ::fstat(in, &st) == 0 && S_ISREG(st.st_mode)
                        ? ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)
                        : -1;
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        ok = n > 0 && ::write(out, buffer, size_t(n)) == n;
    }
    if (out >= 0) {
        ok = ::close(out) == 0 && ok;
        if (!ok)
            ::unlinkat(dir, name.constData(), 0);
    }
    if (in >= 0)
        ::close(in);
    ::close(dir);
    return ok;
}

SoMFString *urlField(SoNode *node, const char *name)
{
    SoField *f = node->getField(SbName(name));
    if (!f)
        if (MwDataLink *link = MwRuntime::getDataLink(node))
            if (MwFieldLink *e = link->findLinkByName(name))
                f = e->field;
    return f && f->isOfType(SoMFString::getClassTypeId()) ? static_cast<SoMFString *>(f) : nullptr;
}

bool isRemoteUrl(const QString &name)
{
    const QString lower = name.toLower();
    for (const char *scheme : {"http:", "https:", "ftp:", "vrmlscript:", "javascript:", "vbscript:", "jscript:"})
        if (lower.contains(QLatin1String(scheme)))
            return true;
    return false;
}

}  // namespace

// --- construction ---------------------------------------------------------------------

QbBuildDoc::QbBuildDoc()
{
    installEngineHooks();
    m_manipValues = new SoTransform;
    m_manipValues->ref();
    if (QbMainFrame *f = mainFrame())
        f->setCurrentDoc(this);
}

QbBuildDoc::~QbBuildDoc()
{
    BeginTeardown();
    detachObjectTree();
    RemoveAllManipulators();
    DeferPick(nullptr);
    ClearUndoStack();
    m_manipValues->unref();
    for (const HiddenNode &h : m_hidden) {
        h.node->unref();
        h.placeholder->unref();
    }
    m_hidden.clear();
    if (m_worldRoot)
        m_worldRoot->unref();
    releaseObjectTree();
}

QbMainFrame *QbBuildDoc::mainFrame() const
{
    QbBuildApp *app = QbBuildApp::instance();
    return app ? app->mainFrame() : nullptr;
}

QAbstractItemView *QbBuildDoc::GetTreeView() const { return treeView.data(); }

QbBuildView *QbBuildDoc::sceneView(int i) const { return i >= 0 && i < 4 ? sceneViews[i].data() : nullptr; }

SoSeparator *QbBuildDoc::root() const
{
    return m_root && m_root->isOfType(SoSeparator::getClassTypeId()) ? static_cast<SoSeparator *>(m_root) : nullptr;
}

void QbBuildDoc::makeWorldRoot()
{
    KvsRoot *world = new KvsRoot;
    world->ref();
    world->policy = SoSelection::SINGLE;
    world->addSelectionCallback(&QbBuildDoc::PickCallback, this);
    world->addDeselectionCallback(&QbBuildDoc::DeselectCallback, this);
    world->addChild(m_root);
    DeferPick(nullptr);
    SetScene(world);
    if (m_worldRoot)
        m_worldRoot->unref();
    m_worldRoot = world;
}

void QbBuildDoc::syncActiveFrame()
{
    QbMainFrame *main = mainFrame();
    if (!main)
        return;
    if (QbChildFrame *active = main->activeChildFrame())
        active->SyncFrame(true);
    main->setCurrentDoc(this);
}

bool QbBuildDoc::OnNewDocument()
{
    if (!SoMfcDoc::OnNewDocument())
        return false;
    untitledWorld = true;
    SoMfcRenderArea::RequestIdleProcessing();
    lightDraggersShown = globalValue("showLightDragger");
    if (QbBuildApp *app = QbBuildApp::instance()) {
        DirectoryStack dirs;
        dirs.Push(app->worldsFolder);
        dirs.Pop();
    }
    makeWorldRoot();
    manipulatorKind = ManipTransformer;
    setRootItemText(QStringLiteral("New World"));
    for (int i = 0; i < 4; ++i)
        if (QbBuildView *v = sceneView(i)) {
            v->SetPaneType(i);
            v->viewer()->SetHeadlight(true);
        }
    ResetPaneCameras();
    OnPickMode();
    syncActiveFrame();
    if (QbMainFrame *main = mainFrame())
        main->SetManipulatorText(QStringLiteral(" "));
    return true;
}

bool QbBuildDoc::OnOpenDocument(const QString &path)
{
    SoMfcRenderArea::RequestIdleProcessing();
    loading = true;
    MwRuntime::bytesRead = 0;
    MwRuntime::fileLength = 0;
    if (QbMainFrame *main = mainFrame())
        main->SetManipulatorText(QStringLiteral(" "));
    m_readPath = path;
    setPathName(path);
    SetTitle(title());
    const bool started = SoMfcDoc::OnOpenDocument(path);
    for (int i = 0; i < 4; ++i)
        if (QbBuildView *v = sceneView(i))
            v->UpdateCursor();   // the wait cursor while the world is read
    return started;
}

// --- attaching a loaded world ----------------------------------------------------------------

namespace {

using AttachClock = std::chrono::steady_clock;

// Top-level nodes above which the world root's bounding box waits for a
// turn of its own (a few milliseconds of reading cached boxes).
constexpr int kRootBoxOwnTurn = 1000;

// A depth-first walk over the library children of a scene that stops when
// its time is up and goes on from there at the next call.
class SceneWalk {
public:
    explicit SceneWalk(SoNode *root)
    {
        if (root)
            stack.push_back({root, -1});
    }

    // `enter(node, parent, index)` before a node's children (FALSE: not
    // into them; `parent` nullptr for the root, `index` the node's place
    // among its children), `leave(node)` after them. TRUE when the walk is
    // over.
    template <class Enter, class Leave>
    bool run(double budgetMs, Enter enter, Leave leave)
    {
        const AttachClock::time_point start = AttachClock::now();
        int steps = 0;
        while (!stack.empty()) {
            if (++steps % 32 == 0
                && std::chrono::duration<double, std::milli>(AttachClock::now() - start).count() > budgetMs)
                return false;
            Frame &f = stack.back();
            if (f.next < 0) {
                f.next = 0;
                const Frame *up = stack.size() > 1 ? &stack[stack.size() - 2] : nullptr;
                if (!enter(f.node, up ? up->node : nullptr, up ? up->next - 1 : 0)
                    || !f.node->isOfType(SoGroup::getClassTypeId())) {
                    f.next = INT_MAX;
                    continue;
                }
            }
            SoGroup *g = f.node->isOfType(SoGroup::getClassTypeId()) ? static_cast<SoGroup *>(f.node) : nullptr;
            if (g && f.next < g->SoGroup::getNumChildren()) {
                SoNode *child = g->SoGroup::getChild(f.next++);
                stack.push_back({child, -1});
                continue;
            }
            SoNode *done = f.node;
            stack.pop_back();
            leave(done);
        }
        return true;
    }

    void stop() { stack.clear(); }

private:
    struct Frame {
        SoNode *node;
        int next;   // -1: not entered yet
    };
    std::vector<Frame> stack;
};

bool isLightNode(SoNode *n) { return n->isOfType(SoLight::getClassTypeId()) || MwRuntime::isLight(n); }

// Walks on for about budgetMs looking for a light (`lit` turns TRUE when
// one is met): TRUE when the walk is over.
bool findLight(SceneWalk &w, double budgetMs, bool &lit)
{
    return w.run(
        budgetMs,
        [&](SoNode *n, SoNode *, int) {
            if (isLightNode(n)) {
                lit = true;
                w.stop();
                return false;
            }
            return true;
        },
        [](SoNode *) {});
}

// TRUE when boxing the nodes after `n` under one group is not changed by
// `n`: it keeps to itself what it sets (a separator), sets nothing a box
// reads (a light, a sensor, a material), or is a group of such nodes. The
// world's nodes are all such nodes; a transform or coordinates left in the
// world's root (by code, not by a file) are not.
bool boxesAlone(SoNode *n)
{
    if (n->isOfType(SoSeparator::getClassTypeId()))
        return true;
    if (n->isOfType(SoGroup::getClassTypeId())) {
        auto *g = static_cast<SoGroup *>(n);
        for (int i = 0; i < g->SoGroup::getNumChildren(); ++i)
            if (!boxesAlone(g->SoGroup::getChild(i)))
                return false;
        return true;
    }
    for (SoType t : {SoTransformation::getClassTypeId(), SoCoordinate3::getClassTypeId(), SoCoordinate4::getClassTypeId(),
                     SoVertexProperty::getClassTypeId(), SoProfileCoordinate2::getClassTypeId(),
                     SoProfileCoordinate3::getClassTypeId(), SoProfile::getClassTypeId(), SoFont::getClassTypeId(),
                     SoComplexity::getClassTypeId(), SoUnits::getClassTypeId(), SoCamera::getClassTypeId(),
                     SoResetTransform::getClassTypeId()})
        if (n->isOfType(t))
            return false;
    return true;
}

// The attach's one walk over every node of a world: whether it has a light,
// the bounding boxes of its separators below the world's root (innermost
// first, so that the views' first View All finds them cached), the world's
// own box from its top-level nodes' boxes as they come, and its first
// Viewpoint, Background and Fog (the search's own walk would be a second one
// over every node). The library boxes a separator with thousands of children
// in one step of tens of milliseconds; the top-level boxes add up to the
// same box a turn at a time. When a top-level node may change how the next
// ones are boxed, the root's box is read in a stage of its own (see
// beginAttach).
struct AttachWalk {
    SceneWalk walk;
    SoNode *root;
    BindableSearch &bindables;
    bool &lit;
    int unsearched = 0;   // depth inside a child the bindables' search skips
    int depth = 0;        // of the node entered last: 1 for the root
    SbXfBox3f worldBox;
    bool boxExact = true;

    AttachWalk(SoNode *top, BindableSearch &found, bool &litFlag)
        : walk(top), root(top), bindables(found), lit(litFlag)
    {
    }

    bool run(double budgetMs)
    {
        SoGetBoundingBoxAction box{SbViewportRegion(640, 480)};
        const bool over = walk.run(
            budgetMs,
            [this](SoNode *n, SoNode *parent, int index) {
                depth++;
                if (!lit && isLightNode(n))
                    lit = true;
                if (unsearched > 0 || (parent && !BindableSearch::Follows(parent, index)))
                    unsearched++;
                else
                    bindables.Take(n);
                return true;
            },
            [this, &box](SoNode *n) {
                if (unsearched > 0)
                    unsearched--;
                const bool topLevel = depth-- == 2;
                const bool separator = n != root && n->isOfType(SoSeparator::getClassTypeId());
                if (separator)
                    box.apply(n);
                if (topLevel && boxExact) {
                    if (separator || boxesAlone(n)) {
                        if (!separator)
                            box.apply(n);
                        // (An empty box would spoil the sum.)
                        if (!box.getXfBoundingBox().isEmpty())
                            worldBox.extendBy(box.getXfBoundingBox());
                    } else {
                        boxExact = false;
                    }
                }
            });
        if (over)
            bindables.Finish();
        return over;
    }
};

}  // namespace

bool QbBuildDoc::beginAttach()
{
    SoNode *scene = TakeLoadedScene();
    if (!scene)
        return false;
    SetRoot(scene);
    scene->unref();
    makeWorldRoot();
    manipulatorKind = ManipTransformer;
    lightDraggersShown = false;
    setRootItemText(fileNameOf(pathName()));

    // Whether the world has a light of its own (else the views light it),
    // its separators' bounding boxes and its bindables, in one walk.
    m_attachLit = false;
    m_attachStages.push_back([](QbBuildDoc &d, double budgetMs) {
        if (!d.m_attachWalk) {
            d.m_attachBindables = std::make_shared<BindableSearch>(d.GetScene());
            d.m_attachWalk = std::make_shared<AttachWalk>(d.m_root, *d.m_attachBindables, d.m_attachLit);
        }
        auto *walk = static_cast<AttachWalk *>(d.m_attachWalk.get());
        if (!walk->run(budgetMs))
            return false;
        if (walk->boxExact)
            d.m_attachBox = std::make_shared<SbXfBox3f>(walk->worldBox);
        d.m_attachWalk.reset();
        return true;
    });
    // Without the walk's box, the root's box reads the cached box of every
    // top-level node, in one step (the library fills a separator's cache in
    // one traversal): with many of them, at the start of a turn, not after
    // the walk's last slice.
    auto waited = std::make_shared<bool>(false);
    m_attachStages.push_back([waited](QbBuildDoc &d, double) {
        SoSeparator *top = d.root();
        if (!top || d.m_attachBox)
            return true;
        if (!*waited && top->getNumChildren() > kRootBoxOwnTurn) {
            *waited = true;
            return false;
        }
        SoGetBoundingBoxAction box{SbViewportRegion(640, 480)};
        box.apply(top);
        return true;
    });
    for (int i = 0; i < 4; ++i)
        m_attachStages.push_back([i](QbBuildDoc &d, double) {
            if (QbBuildView *v = d.sceneView(i)) {
                v->SetPaneType(i, d.m_attachBindables.get());
                if (!d.m_attachLit)
                    v->viewer()->SetHeadlight(true);
            }
            return true;
        });
    m_attachStages.push_back([](QbBuildDoc &d, double) {
        d.m_attachBindables.reset();
        const auto worldBox = [&d](const SbXfBox3f *box) {
            for (int i = 0; i < 4; ++i)
                if (QbBuildView *v = d.sceneView(i))
                    v->viewer()->SetWorldBox(box);
        };
        worldBox(d.m_attachBox.get());
        d.ResetPaneCameras();
        if (QbBuildView *main = d.GetMainView()) {
            main->viewer()->PlacePaneCamera();
            main->viewer()->ViewAll();
            main->viewer()->SaveHomePosition();
        }
        for (int i = 1; i < 4; ++i)
            if (QbBuildView *v = d.sceneView(i))
                if (v->viewer()->GetCamera()) {
                    v->viewer()->ViewAll();
                    v->viewer()->SaveHomePosition();
                }
        worldBox(nullptr);
        d.m_attachBox.reset();
        return true;
    });
    m_attachStages.push_back([](QbBuildDoc &d, double budgetMs) {
        d.loading = false;
        if (SoSFBool *f = globalBool("showLightDragger"))
            d.lightDraggersShown = f->getValue();
        d.OnSceneEdited();
        d.RestoreHiddenNodes();
        d.BuildObjectTree(fileNameOf(d.pathName()), budgetMs);
        // A fresh world starts in Pick mode.
        d.SetViewerMode(ModePick);
        d.viewerMode = ModePick;
        if (QbMainFrame *main = d.mainFrame())
            main->SetModeText(QStringLiteral("PICK"));
        d.syncActiveFrame();
        return true;
    });
    return true;
}

bool QbBuildDoc::ContinueAttach(double budgetMs)
{
    if (m_attachStages.empty() && !beginAttach())
        return false;
    // At least one stage runs in each call.
    const AttachClock::time_point start = AttachClock::now();
    double left = budgetMs;
    while (!m_attachStages.empty()) {
        // The stage stays listed while it runs: it may look at attaching().
        const AttachStage stage = m_attachStages.front();
        if (!stage(*this, std::max(left, 0.0)))
            return false;
        m_attachStages.pop_front();
        left = budgetMs - std::chrono::duration<double, std::milli>(AttachClock::now() - start).count();
        if (left <= 0)
            return m_attachStages.empty();
    }
    return true;
}

bool QbBuildDoc::AttachLoadedScene()
{
    if (m_attachStages.empty() && !beginAttach())
        return false;
    while (!ContinueAttach(1e9)) {
    }
    return true;
}

// --- saving ---------------------------------------------------------------------------------

namespace {
// Why a save failed, as a line under the message.
QString saveFailureReason(int error)
{
    if (error == ELOOP)
        return QStringLiteral("\nThe name is a link that another user made.");
    return error ? QStringLiteral("\n") + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.') : QString();
}
}  // namespace

bool QbBuildDoc::OnSaveDocument(const QString &path)
{
    // Key-frame mode keeps "MwTestMode" on so that its ROUTEs carry the keyed
    // values to the nodes; it is no test run to end, and the Time Bar goes on
    // moving the world after the save.
    if (globalValue("MwTestMode") && !keyFrameMode)
        OnTestMode();
    SoSensorManager *sm = SoDB::getSensorManager();
    sm->processTimerQueue();
    sm->processImmediateQueue();
    sm->processDelayQueue(FALSE);
    SoMfcRenderArea::RequestIdleProcessing();
    int error = 0;
    bool ok;
    {
        // The walk for support files and the writing let the loop turn; the
        // hidden nodes stand in the world meanwhile, and nothing else may
        // change it or draw it.
        SceneHold::Scope hold;
        RestoreHiddenNodes();
        const QList<SupportCopy> copies = CopySupportFiles(path);
        setRootItemText(fileNameOf(path));
        ok = SoMfcDoc::OnSaveDocument(path);
        error = errno;
        FinishSupportCopies(copies, ok);
        ReplaceHiddenNodes();
    }
    if (!ok) {
        // Nothing was written: the old file, the changes and their undo stay.
        showMessage(QStringLiteral("Unable to save the file ") + path + saveFailureReason(error),
                    MsgIcon::Exclamation);
        return false;
    }
    ClearUndoStack();
    setModifiedFlag(false);
    return true;
}

QList<QbBuildDoc::SupportCopy> QbBuildDoc::CopySupportFiles(const QString &newPath)
{
    QString dest;
    DirectoryStack::GetFolder(CurrentFolder::resolve(newPath), dest, true);
    QString texture;
    if (QbBuildApp *app = QbBuildApp::instance())
        texture = app->textureFolder;
    DirectoryStack dirs;
    dirs.PushCurrent();
    dirs.Push(dest);
    dirs.Pop();
    QList<SupportCopy> copies = CopyNodeSupportFiles(dest, texture, m_root);
    dirs.Pop();
    return copies;
}

void QbBuildDoc::FinishSupportCopies(const QList<SupportCopy> &copies, bool saved)
{
    if (!saved) {
        for (const SupportCopy &c : copies) {
            MwRuntime::enableNotify(c.node, FALSE);
            c.url->set1Value(0, SbString(c.oldUrl.constData()));
            MwRuntime::enableNotify(c.node, TRUE);
        }
        return;
    }
    if (std::none_of(copies.begin(), copies.end(), [](const SupportCopy &c) { return !c.source.isEmpty(); }))
        return;
    // A big movie takes a while to copy: the copies touch only files, and
    // the window turns meanwhile.
    SceneHold::Slices slices;
    mwRunBeside([&copies] {
        for (const SupportCopy &c : copies)
            if (!c.source.isEmpty())
                copyNewFile(c.source, c.folder, c.subFolder, c.file);
    }, &slices);
}

QList<QbBuildDoc::SupportCopy> QbBuildDoc::CopyNodeSupportFiles(const QString &destFolder, const QString &textureFolder,
                                                                SoNode *rootGroup)
{
    QList<SupportCopy> copies;
    QbMainFrame *main = mainFrame();
    auto status = [main](const QString &text) {
        if (main)
            main->SetStatusMessage(text);
    };
    status(QStringLiteral("Finished Copying Scene  Support Files. "));
    if (!rootGroup)
        return copies;
    SceneHold::Slices slices;
    SbPList nodes;
    MwDataLink::collectNodesUnder(rootGroup, nodes, &slices);
    // Which entry of the table a class comes under (0: none), worked out once
    // a class: a big world has many nodes.
    const QList<SupportFields> &table = supportFieldTable();
    std::vector<signed char> entryOfType;
    const auto entryOf = [&table, &entryOfType](const SoNode *node) {
        return mwAnswerOncePerType(entryOfType, node->getTypeId(), [&table](SoType type) {
            for (int e = 0; e < table.size(); e++) {
                const SoType t = MwRuntime::typeFromVrmlName(table[e].vrmlType);
                if (!t.isBad() && type.isDerivedFrom(t))
                    return e + 1;
            }
            return 0;
        });
    };
    QString oldFolder;
    {
        const QString p = pathName();
        const int cut = std::max(p.lastIndexOf(QLatin1Char('/')), p.lastIndexOf(QLatin1Char('\\')));
        oldFolder = cut >= 0 ? p.left(cut + 1) : p;
    }
    QString dest = destFolder;
    if (!dest.isEmpty() && !dest.endsWith(QLatin1Char('/')))
        dest += QLatin1Char('/');
    QString texFolder = textureFolder;
    if (!texFolder.isEmpty() && !texFolder.endsWith(QLatin1Char('/')))
        texFolder += QLatin1Char('/');

    QSet<QString> planned;
    for (int n = 0; n < nodes.getLength(); n++) {
        SoNode *node = static_cast<SoNode *>(nodes[n]);
        slices.step();
        if (const int e = entryOf(node)) {
            const SupportFields &entry = table[e - 1];
            for (const char *fieldName : entry.fields) {
                SoMFString *url = urlField(node, fieldName);
                if (!url || url->getNum() == 0)
                    continue;
                const QByteArray oldUrl = url->getValues(0)[0].getString();
                const QString name = QString::fromUtf8(oldUrl);
                if (name.isEmpty() || isRemoteUrl(name))
                    continue;
                QString written = name;
                written.replace(QLatin1Char('\\'), QLatin1Char('/'));
                const QString file = fileNameOf(written);
                if (file.contains(QLatin1Char('/')) || file == QLatin1String(".") || file == QLatin1String(".."))
                    continue;
                const QString sub = QLatin1String(entry.subFolder);
                const QString relative = sub + file;
                const QString target = dest + relative;
                const QString oldTree = QString(oldFolder).replace(QLatin1Char('\\'), QLatin1Char('/'));
                const QString oldLocation = QDir::isAbsolutePath(written) ? written : oldTree + written;
                status(QStringLiteral("Copying Support File: ") + file + QStringLiteral(" To: ") + destFolder);
                // Into a real sub-folder only, never one that is a link.
                const QFileInfo subInfo(dest + sub.chopped(sub.isEmpty() ? 0 : 1));
                if (!sub.isEmpty() && (subInfo.isSymLink() || (subInfo.exists() && !subInfo.isDir())))
                    continue;
                SupportCopy copy{node, url, oldUrl, QString(), dest, sub, file};
                const QFileInfo targetInfo(target);
                if (planned.contains(target)) {
                    // Another node's copy brings it.
                } else if (targetInfo.isSymLink() || targetInfo.exists()) {
                    // A file there already is named as it is; a link or a folder is left alone.
                    if (targetInfo.isSymLink() || !targetInfo.isFile())
                        continue;
                } else {
                    // From the texture folder, the world's old folder tree or
                    // the new one: only a file its node can read.
                    for (const auto &[path, root] : {std::pair{texFolder + file, texFolder}, std::pair{oldLocation, oldTree},
                                                     std::pair{QDir::isAbsolutePath(written) ? written : dest + written, dest}}) {
                        const QString found = fileInside(path, root);
                        if (!found.isEmpty() && isFileKind(found, entry.kind)) {
                            copy.source = found;
                            break;
                        }
                    }
                    // A file found nowhere keeps its url: the world still names it.
                    if (copy.source.isEmpty())
                        continue;
                    planned.insert(target);
                }
                MwRuntime::enableNotify(node, FALSE);
                url->set1Value(0, SbString(relative.toUtf8().constData()));
                MwRuntime::enableNotify(node, TRUE);
                copies << copy;
            }
        }
    }
    status(QStringLiteral("Finished Copying Scene Support Files."));
    return copies;
}

namespace {
// A save dialog with the template's filter list for plain or compressed worlds.
FileDialogRequest saveRequest(const QString &title, const QString &fileName, bool gzip)
{
    FileDialogRequest r;
    r.save = true;
    r.title = title;
    r.fileName = fileName;
    r.overwritePrompt = true;
    if (QbBuildApp *app = QbBuildApp::instance())
        if (app->docTemplate)
            app->docTemplate->BuildSaveFilter(r, gzip);
    return r;
}

// The name a compressed world records for itself: the chosen file's name
// without the compression suffix (".wrz" stands for ".wrl.gz").
QString storedWorldName(const QString &chosen)
{
    QString name = QFileInfo(chosen).fileName();
    if (name.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive))
        name.chop(3);
    else if (name.endsWith(QLatin1String(".wrz"), Qt::CaseInsensitive))
        name = name.left(name.size() - 4) + QStringLiteral(".wrl");
    return name;
}
}  // namespace

void QbBuildDoc::OnFileSave()
{
    if (loading)
        return;
    if (!pathName().isEmpty()) {
        OnSaveDocument(pathName());
        return;
    }
    if (SaveAsChosenName(QStringLiteral("vrml%1.wrl").arg(untitledSaveCounter)))
        ++untitledSaveCounter;
}

bool QbBuildDoc::SaveAsChosenName(const QString &proposed)
{
    const QString chosen = UiService::get().fileDialog(saveRequest(QStringLiteral("Save As"), proposed, false));
    if (chosen.isEmpty())
        return false;
    const QString full = CurrentFolder::resolve(chosen);
    if (OnSaveDocument(full)) {
        setPathName(full);
        SetTitle(title());
        if (QbBuildApp *app = QbBuildApp::instance())
            app->docManager.addToRecentFileList(full);
    }
    return true;
}

void QbBuildDoc::OnFileSaveAsGzip()
{
    if (loading)
        return;
    QString proposed = pathName().isEmpty() ? QStringLiteral("vrml%1.wrl.gz").arg(untitledSaveCounter) : pathName();
    if (!proposed.contains(QLatin1String(".gz")) && !proposed.contains(QLatin1String(".GZ"))
        && !proposed.contains(QLatin1String(".wrz")) && !proposed.contains(QLatin1String(".WRZ")))
        proposed += QStringLiteral(".gz");
    const QString chosenName = UiService::get().fileDialog(saveRequest(QStringLiteral("Save As Gzip"), proposed, true));
    if (chosenName.isEmpty())
        return;
    const QString chosen = CurrentFolder::resolve(chosenName);
    QString folder;
    DirectoryStack::GetFolder(chosen, folder);
    if (folder.isEmpty())
        folder = CurrentFolder::get() + QLatin1Char('/');

    // Unique temporary names beside the chosen file: nothing of the user's
    // is ever overwritten but the chosen file, and that only once the
    // compressed world exists.
    auto reserve = [&folder](const char *suffix) {
        QTemporaryFile f(folder + QStringLiteral(".qbsave-XXXXXX") + QLatin1String(suffix));
        f.setAutoRemove(false);
        return f.open() ? f.fileName() : QString();
    };
    const QString tempWorld = reserve(".wrl");
    const QString tempGz = reserve(".gz");
    const bool written = !tempWorld.isEmpty() && !tempGz.isEmpty() && OnSaveDocument(tempWorld);
    bool ok = written;
    int error = 0;
    {
        // The window goes on repainting while the file is compressed and
        // put in place.
        SceneHold::Scope hold;
        SceneHold::Slices slices;
        const QByteArray world = QFile::encodeName(tempWorld), gz = QFile::encodeName(tempGz);
        if (ok) {
            QByteArray out = gz;
            errno = 0;
            ok = gzip_file(world.constData(), out.data(), 0, QFile::encodeName(storedWorldName(chosen)).constData(),
                           &slices) == 0
                 && QFileInfo(tempGz).size() > 0;
            error = errno;
        }
        // The compressed world replaces the chosen file in one step: the old
        // file stays whole until then. Replacing a big file and removing the
        // scratch copy of the world take the file system a while.
        const QByteArray target = QFile::encodeName(chosen);
        mwRunBeside([&] {
            bool placed = false;
            if (ok) {
                placed = std::rename(gz.constData(), target.constData()) == 0;
                ok = placed;
                if (!placed)
                    error = errno;
            }
            if (!world.isEmpty())
                ::unlink(world.constData());
            if (!gz.isEmpty() && !placed)
                ::unlink(gz.constData());
        }, &slices);
    }
    if (written && !ok) {
        // Nothing was saved after all: the world keeps its changes.
        setModifiedFlag(true);
        showMessage(QStringLiteral("Unable to save the file ") + chosen + saveFailureReason(error), MsgIcon::Exclamation);
    }
    setRootItemText(pathName().isEmpty() ? QStringLiteral("New World") : fileNameOf(pathName()));
}

void QbBuildDoc::SetTitle(const QString &title)
{
    const QString path = pathName();
    m_shownTitle = !title.isEmpty() && path.contains(title) ? path : title;
    if (childFrame)
        childFrame->setWindowTitle(m_shownTitle.isEmpty() ? QStringLiteral("VRML") : m_shownTitle);
}

bool QbBuildDoc::SaveModified()
{
    if (!isModified())
        return true;
    const int saved = ViewSuspendCount;
    ViewSuspendCount = 99;
    const QString name = pathName().isEmpty() ? QStringLiteral("VRML") : title();
    const int answer = showMessage(QStringLiteral("Save changes to %1?").arg(name),
                                   MsgIcon::Exclamation, MsgYesNoCancel);
    if (answer == IdYes)
        OnFileSave();
    ViewSuspendCount = saved;
    if (answer == IdCancel)
        return false;
    // A save that did not happen keeps the document open.
    return answer == IdNo || !isModified();
}

void QbBuildDoc::ClearUndoStack()
{
    qDeleteAll(undoStack);
    undoStack.clear();
}

// --- closing ---------------------------------------------------------------------------------

void QbBuildDoc::OnCloseDocument()
{
    QbBuildApp::documentClosing = 1;
    if (m_worldRoot)
        m_worldRoot->deselectAll();
    CloseLibraryPalettes();
    RemoveAllManipulators();
    ClearUndoStack();
    QbMainFrame *main = mainFrame();
    if (main) {
        if (main->currentDoc() == this)
            main->setCurrentDoc(nullptr);
        if (keyFrameView && main->keyFrameView == keyFrameView)
            main->keyFrameView = nullptr;
    }
    if (SoSFBool *f = globalBool("showLightDragger"))
        f->setValue(FALSE);
    lightDraggersShown = false;
    if (viewerMode == ModeColor)
        CloseColorPainter();
    if (keyFrameMode && main)
        main->ExitKeyFrameMode();
    if (main)
        main->SetManipulatorText(QStringLiteral(" "));
    // A read still under way is left to its thread, which frees the job.
    AbandonLoad();
    m_attachStages.clear();
    m_attachWalk.reset();
    m_attachBindables.reset();
    m_attachBox.reset();
    if (childFrame) {
        QbChildFrame *frame = childFrame.data();
        childFrame = nullptr;
        frame->StopTimer();
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->hide();
        frame->deleteLater();
    }
    QbBuildApp::documentClosing = 0;
    Document::OnCloseDocument();
}

// --- test mode and viewer modes ----------------------------------------------------------------

void QbBuildDoc::OnTestMode()
{
    if (SoSFBool *f = globalBool("MwTestMode")) {
        if (f->getValue()) {
            m_testState = 0;
            f->setValue(FALSE);
            ResumeManipulator();
        } else {
            m_testState = 5;
            f->setValue(TRUE);
            SuspendManipulator();
        }
    }
    SoMfcRenderArea::RequestIdleProcessing();
    InvalidateSceneViews();
}

void QbBuildDoc::runModeCommand(int mode)
{
    SoMfcRenderArea::RequestIdleProcessing();
    if (viewerMode == mode)
        return;
    if (mode != ModePick)
        SuspendManipulator();
    CloseColorPainter();
    SetViewerMode(mode);
    viewerMode = mode;
    static const char *const kTexts[] = {"MODEL", "NAVIGATION", "PAN", "PICK"};
    if (QbMainFrame *main = mainFrame())
        main->SetModeText(QLatin1String(kTexts[mode]));
}

void QbBuildDoc::SetViewerMode(int mode)
{
    for (int i = 0; i < 4; ++i) {
        QbBuildView *v = sceneView(i);
        if (!v)
            continue;
        QbBuildViewer *viewer = v->viewer();
        if (mode >= ModeModel && mode <= ModePan) {
            viewer->SetViewerMode(mode);
            viewer->SetViewing(true);
        } else if (mode == ModePick) {
            viewer->SetViewerMode(mode);
            viewer->SetViewing(false);
        } else if (mode == ModeColor || mode == ModeAcquireColor) {
            viewer->SetViewerMode(mode);
        }
        // The mode's cursor only: a mode change puts no manipulator back.
        viewer->SetModeCursor();
    }
}

void QbBuildDoc::ResetPaneCameras()
{
    for (int i = 0; i < 4; ++i)
        if (QbBuildView *v = sceneView(i)) {
            v->viewer()->PlacePaneCamera();
            // The bars show the headlights the panes start with.
            if (PaneBar *bar = v->paneBar())
                bar->Refresh();
        }
}

void QbBuildDoc::InvalidateSceneViews()
{
    for (int i = 0; i < 4; ++i)
        if (QbBuildView *v = sceneView(i)) {
            v->update();
            if (QWidget *gl = v->glWindow())
                gl->update();
        }
}

void QbBuildDoc::BindNode(SoNode *node)
{
    for (int i = 0; i < 4; ++i)
        if (QbBuildView *v = sceneView(i))
            v->viewer()->BindNode(node);
    InvalidateSceneViews();
}

void QbBuildDoc::ShowBindableNode(SoNode *node, bool shown)
{
    for (int i = 0; i < 4; ++i)
        if (QbBuildView *v = sceneView(i))
            v->viewer()->ShowBindable(node, shown);
    InvalidateSceneViews();
}

bool QbBuildDoc::HasLight(SoNode *node)
{
    bool lit = false;
    SceneWalk walk(node);
    findLight(walk, 1e12, lit);
    return lit;
}

namespace {

// The child indices from root down to the first light in the order of
// HasLight's walk; FALSE when there is none.
bool findLightPath(SoNode *root, std::vector<int> &path)
{
    path.clear();
    if (!root)
        return false;
    if (isLightNode(root))
        return true;
    if (!root->isOfType(SoGroup::getClassTypeId()))
        return false;
    std::vector<SoGroup *> groups{static_cast<SoGroup *>(root)};
    path.push_back(-1);
    while (!groups.empty()) {
        SoGroup *g = groups.back();
        const int next = ++path.back();
        if (next >= g->SoGroup::getNumChildren()) {
            groups.pop_back();
            path.pop_back();
            continue;
        }
        SoNode *child = g->SoGroup::getChild(next);
        if (isLightNode(child))
            return true;
        if (child->isOfType(SoGroup::getClassTypeId())) {
            groups.push_back(static_cast<SoGroup *>(child));
            path.push_back(-1);
        }
    }
    return false;
}

// TRUE when the indices still lead from root to a light. Only nodes reached
// from root are looked at.
bool lightPathHolds(SoNode *root, const std::vector<int> &path)
{
    SoNode *n = root;
    for (int i : path) {
        if (!n || !n->isOfType(SoGroup::getClassTypeId()))
            return false;
        SoGroup *g = static_cast<SoGroup *>(n);
        if (i < 0 || i >= g->SoGroup::getNumChildren())
            return false;
        n = g->SoGroup::getChild(i);
    }
    return n && isLightNode(n);
}

}  // namespace

bool QbBuildDoc::WorldHasLight()
{
    SoNode *root = this->root();
    if (!root)
        return false;
    LightCache &c = m_light;
    const uint64_t id = root->getNodeId();
    const int alive = MwRuntime::lightsAlive();
    if (c.known && c.root == root && c.nodeId == id && c.edits == m_sceneEdits && c.alive == alive)
        return c.lit;
    const bool wasLit = c.known && c.root == root && c.lit;
    c.known = true;
    c.root = root;
    c.nodeId = id;
    c.edits = m_sceneEdits;
    c.alive = alive;
    // The world's lights are light nodes of ours (the reader, the importer
    // and the editor make no others): when none is alive there is nothing to
    // look for.
    if (alive <= 0) {
        c.lit = false;
        c.path.clear();
        return false;
    }
    if (wasLit && lightPathHolds(root, c.path))
        return true;
    c.lit = findLightPath(root, c.path);
    return c.lit;
}

bool QbBuildDoc::ContainsNode(SoNode *node) const
{
    if (!node || !m_root)
        return false;
    if (node == m_root)
        return true;
    SoSearchAction search;
    search.setNode(node);
    search.setSearchingAll(TRUE);
    search.apply(m_root);
    return search.getPath() != nullptr;
}

bool QbBuildDoc::hasShapeNode() const
{
    if (!m_root)
        return false;
    SoType shape = MwRuntime::typeFromVrmlName("Shape");
    if (shape.isBad())
        return false;
    SoSearchAction search;
    search.setType(shape, TRUE);
    search.setInterest(SoSearchAction::FIRST);
    search.setSearchingAll(TRUE);
    search.apply(m_root);
    return search.getPath() != nullptr;
}

// --- hidden nodes -----------------------------------------------------------------------------

void QbBuildDoc::RestoreHiddenNodes()
{
    for (const HiddenNode &h : m_hidden)
        swapHiddenNode(h, false);
}

void QbBuildDoc::ReplaceHiddenNodes()
{
    for (int i = int(m_hidden.size()) - 1; i >= 0; --i) {
        // An entry whose item was deleted meanwhile goes (its node left with it).
        if (!hiddenItemAlive(m_hidden[i]))
            dropHiddenNode(i);
        else
            swapHiddenNode(m_hidden[i], true);
    }
}

// --- commands -----------------------------------------------------------------------------------

bool QbBuildDoc::handlesCommand(int id) const
{
    switch (id) {
    case CmdEditUndo:
    case CmdEditDelete:
    case CmdExpandAllChildren:
    case CmdCollapseAllChildren:
    case CmdFileSave:
    case CmdFileSaveAs:
    case CmdFileSaveAsGzip:
    case CmdTestMode:
    case CmdKeyFrameMode:
    case CmdModeModel:
    case CmdModeNavigation:
    case CmdModePan:
    case CmdModePick:
    case CmdViewpoints:
    case CmdManipUniversal:
    case CmdManipCenterBall:
    case CmdManipBoundingBox:
    case CmdManipHandleBox:
    case CmdManipPositionBall:
    case CmdManipTrackBall:
    case CmdManipTabBox:
    case CmdEditCopy:
    case CmdEditCut:
    case CmdEditPaste:
    case CmdEditItem:
        return true;
    default:
        return isInsertCommand(id) || handlesLibraryCommand(id) || SceneCommands::Handles(id);
    }
}

bool QbBuildDoc::waitsForTheTree(int id)
{
    return id == CmdEditUndo || id == CmdEditCopy || id == CmdEditCut || id == CmdEditPaste ||
           id == CmdEditDelete || isInsertCommand(id);
}

bool QbBuildDoc::onCommand(int id)
{
    if (waitsForTheTree(id) &&
        objectTree()->PutOffUntilBuilt([doc = QPointer<QbBuildDoc>(this), id] {
            if (doc)
                doc->onCommand(id);
        }))
        return true;
    // In key-frame mode the Time Bar's time line sees every command first.
    if (keyFrameMode && keyFrameView && keyFrameView->OnKeyFrameCommand(id))
        return true;
    if (treeCommand(id) || manipulatorCommand(id) || insertCommand(id) || clipboardCommand(id) || libraryCommand(id))
        return true;
    switch (id) {
    case CmdFileSave: OnFileSave(); return true;
    case CmdFileSaveAs: {
        if (loading)
            return true;
        SaveAsChosenName(pathName().isEmpty() ? QStringLiteral("vrml%1.wrl").arg(untitledSaveCounter) : pathName());
        return true;
    }
    case CmdFileSaveAsGzip: OnFileSaveAsGzip(); return true;
    case CmdTestMode: OnTestMode(); return true;
    case CmdKeyFrameMode:
        SoMfcRenderArea::RequestIdleProcessing();
        if (QbMainFrame *main = mainFrame())
            main->OnKeyFrameMode();
        return true;
    case CmdModeModel: OnModelMode(); return true;
    case CmdModeNavigation: OnNavigationMode(); return true;
    case CmdModePan: OnPanMode(); return true;
    case CmdModePick: OnPickMode(); return true;
    case CmdViewpoints: OnViewpoints(); return true;
    default: return sceneCommand(id);
    }
}

bool QbBuildDoc::onUpdate(int id, CmdUi &ui)
{
    // Key-frame mode: the Time Bar's commands and the Edit commands it takes.
    bool kfEnabled = false;
    if (keyFrameMode && keyFrameView && keyFrameView->OnKeyFrameUpdate(id, kfEnabled)) {
        ui.Enable(kfEnabled);
        return true;
    }
    // Meanwhile the tree's selection is the build's: such a command is
    // offered, and whether it can do anything is decided when it runs.
    if (waitsForTheTree(id) && objectTree()->workWaits() && !loading) {
        ui.Enable(true);
        return true;
    }
    if (treeUpdate(id, ui) || manipulatorUpdate(id, ui) || insertUpdate(id, ui) || clipboardUpdate(id, ui) ||
        libraryUpdate(id, ui))
        return true;
    switch (id) {
    case CmdFileNew:
    case CmdFileOpen:
    case CmdFileClose:
    case CmdFileSave:
    case CmdFileSaveAs:
    case CmdViewpoints:
        ui.Enable(!loading);
        return true;
    case CmdTestMode: {
        if (viewerMode == ModeColor) {
            ui.Enable(false);
            return true;
        }
        SoSFBool *f = globalBool("MwTestMode");
        m_testState = (f && !f->getValue() && !loading) ? 0 : 5;
        ui.SetCheck(f && f->getValue() && !loading);
        if (loading) {
            ui.Enable(false);
            return true;
        }
        if (keyFrameMode) {
            ui.Enable(false);
            m_testState = 0;
        }
        // The main frame decides enable state and mark as well.
        ui.ContinueRouting();
        return true;
    }
    case CmdKeyFrameMode:
        if (viewerMode == ModeColor && !loading) {
            ui.Enable(false);
            return true;
        }
        // The main frame decides.
        ui.ContinueRouting();
        return true;
    case CmdModeModel:
    case CmdModeNavigation:
    case CmdModePan:
    case CmdModePick:
    case CmdModeColor: {
        if (loading) {
            ui.Enable(false);
            return true;
        }
        const int mode = id == CmdModeModel ? ModeModel
                         : id == CmdModeNavigation ? ModeNavigation
                         : id == CmdModePan ? ModePan
                         : id == CmdModePick ? ModePick : ModeColor;
        ui.Enable(id != CmdModeColor || keyFrameMode || !globalValue("MwTestMode"));
        ui.SetCheck(viewerMode == mode);
        if (viewerMode == mode)
            if (QbMainFrame *main = mainFrame()) {
                if (QbBuildView *v = GetMainView())
                    main->SetSpeedText(v->viewer()->GetSpeed());
                static const char *const kTexts[] = {"MODEL", "NAVIGATION", "PAN", "PICK", "COLOR"};
                if (mode != ModePick || !manipulatorDragged)
                    main->SetModeText(QLatin1String(kTexts[mode]));
            }
        return true;
    }
    default:
        return sceneUpdate(id, ui);
    }
}
