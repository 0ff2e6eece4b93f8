#include "app/QbBuildApp.h"

#include <cstdio>
#include <utility>

#include "kit/SoMfcGLBase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <Inventor/SoInput.h>
#include <Inventor/errors/SoDebugError.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>

#include "app/AboutBox.h"
#include "library/Library.h"
#include "library/ui/LibSelectDlg.h"
#include "app/QbBuildDoc.h"
#include "app/QbChildFrame.h"
#include "editors/IFSPropSheet.h"
#include "app/QbBuildDocTemplate.h"
#include "app/QbMainFrame.h"
#include "app/ShellOpen.h"
#include "app/SplashWindow.h"
#include "app/UiMessageSink.h"
#include "core/MwRuntime.h"
#include "library/LibraryCategories.h"
#include "library/LibraryPaths.h"
#include "platform/AppGlobals.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/SceneHold.h"
#include "platform/Ui.h"
#include "res/CommandIds.h"
#include "res/Strings.h"

int QbBuildApp::shareLists = -1;
int QbBuildApp::documentClosing = 0;
QPointer<QbBuildDoc> QbBuildApp::failedLoadDocument;

namespace {
QbBuildApp *g_app = nullptr;
constexpr int kRecentFiles = 8;

// The arguments that are not switches name the worlds to open; some
// switches start the program without its splash (FALSE then).
bool readArguments(const QStringList &arguments, bool splash, QStringList &files)
{
    for (const QString &a : arguments) {
        if (a.startsWith(QLatin1Char('-'))) {
            const QString sw = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1).toLower();
            if (sw == QLatin1String("p") || sw == QLatin1String("pt") || sw == QLatin1String("dde")
                || sw == QLatin1String("embedding") || sw == QLatin1String("automation")
                || sw == QLatin1String("nologo"))
                splash = false;
            continue;
        }
        files << a;
    }
    return splash;
}

// Why no world can be opened from `full` (named `path` by the user); empty
// when its reading may start (the reading tells what else is wrong).
QString cannotOpen(const QString &path, const QString &full)
{
    return QFileInfo::exists(full) ? QString() : path + QStringLiteral(" does not exist");
}
}  // namespace

FolderLayout FolderLayout::fromBase(const QString &directory)
{
    FolderLayout f;
    f.base = directory;
    if (f.base.endsWith(QLatin1Char('/')) || f.base.endsWith(QLatin1Char('\\')))
        f.base.chop(1);
    f.prefix = f.base + QLatin1Char('/');
    f.texture = f.prefix + QStringLiteral("Texture/");
    f.material = f.prefix + QStringLiteral("Material/");
    f.object = f.prefix + QStringLiteral("Object/");
    f.xform = f.prefix + QStringLiteral("XForm/");
    f.worlds = f.prefix + QStringLiteral("Worlds/");
    return f;
}

QbBuildApp *QbBuildApp::instance() { return g_app; }

QbMainFrame *QbBuildApp::mainFrame() const { return m_mainFrame.data(); }

QbBuildApp::QbBuildApp()
{
    g_app = this;
    textureLibrary = new TextureLibrary;
    materialLibrary = new MaterialLibrary;
    objectLibrary = new ObjectLibrary;
    QbBuildDoc::InstallLibraryServices();
    // The material of paint mode: the program's own Material when it is registered.
    const SoType t = MwRuntime::typeFromVrmlName("Material");
    if (!t.isBad() && t.canCreateInstance())
        paintMaterial = static_cast<SoNode *>(t.createInstance());
    else
        paintMaterial = new SoMaterial;
    paintMaterial->ref();
    theLibraryDrag.Clear();
}

QbBuildApp::~QbBuildApp()
{
    // The pointer goes before the window: events sent while it is destroyed
    // must not reach a frame that is half gone.
    delete std::exchange(m_mainFrame, nullptr).data();
    ShutdownLibraries();
    if (m_filterInstalled && qApp)
        qApp->removeEventFilter(this);
    if (m_sink && MwMessageSink::installed() == m_sink.get())
        MwMessageSink::install(nullptr);
    UiMessageSink::holdBack = nullptr;
    if (SoDebugError::getHandlerCallback() == &QbBuildApp::LogLibraryMessage)
        SoDebugError::setHandlerCallback(m_previousDebugHandler, m_previousDebugData);
    CommandRouter::instance().setChainProvider(nullptr);
    if (g_app == this)
        g_app = nullptr;
}

LibSelectDlg *QbBuildApp::selectDialog(int category)
{
    // Hidden until a library command shows it: the window without a world
    // does without the three.
    const auto make = [category](LibSelectDlg *&dlg, Library *library) {
        if (!dlg && library)
            dlg = new LibSelectDlg(short(category), library, nullptr);
        return dlg;
    };
    switch (category) {
    case LibCatMaterial: return make(materialSelectDlg, materialLibrary);
    case LibCatObject: return make(objectSelectDlg, objectLibrary);
    case LibCatTexture: return make(textureSelectDlg, textureLibrary);
    default: return nullptr;
    }
}

bool QbBuildApp::InitInstance(const StartOptions &options)
{
    // The profile file: already chosen by Profile::app() (QBBUILD2.INI).
    Profile &profile = Profile::app();

    // The face-set editor looks for other users of a face set's points in
    // the scene of the active view.
    IFSPropSheet::activeViewScene = []() -> SoNode * {
        QbBuildApp *app = QbBuildApp::instance();
        QbMainFrame *frame = app ? app->mainFrame() : nullptr;
        QbChildFrame *child = frame ? frame->activeChildFrame() : nullptr;
        QbBuildDoc *doc = child ? child->document() : nullptr;
        return doc ? doc->root() : nullptr;
    };

    // Colour depth.
    int depth = options.screenDepth;
    if (depth < 0)
        depth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->depth() : 24;
    bitsPerPixel = depth;
    if (bitsPerPixel < 8) {
        showMessage(QStringLiteral("Windows must be in 256-color mode or higher to use this product."),
                    MsgIcon::Stop);
        return false;
    }

    QStringList files;
    const bool splash = readArguments(options.arguments, options.showSplash, files);
    // Worlds opened from the desktop while an editor runs go to that editor,
    // every one of them: it opens them or says which it could not.
    QString shellName;
    if (options.shellOpen) {
        shellName = ShellOpen::serverName(profile.path());
        QStringList full;
        for (const QString &f : files)
            full << CurrentFolder::resolve(f);
        if (!full.isEmpty() && ShellOpen::handOff(shellName, full)) {
            m_handedOff = true;
            return false;
        }
    }
    SplashWindow::EnableSplash(splash);

    InstallMessageSinks();

    docManager.profile = &profile;
    docManager.recentFiles() = RecentFileList(kRecentFiles);
    docManager.recentFiles().load(profile);

    shareLists = profile.getInt(QStringLiteral("Main Window"), QStringLiteral("ShareList"), -1);
    // The 3-D windows record there whether they share display lists.
    SoMfcGLBase::setShareListsSetting(&shareLists);
    // The GL objects of the last closed 3-D windows are freed after the
    // worlds being released, which free their own meanwhile.
    SoMfcGLBase::deferFreeingObjects = &SoMfcDoc::ReleaseLast;
    SoMfcDoc::afterSceneSlice = &SoMfcGLBase::FreeDroppedObjects;

    SetLibraryFolders(profile);

    docTemplate = new QbBuildDocTemplate;
    docManager.AddDocTemplate(docTemplate);

    qApp->installEventFilter(this);
    m_filterInstalled = true;

    m_mainFrame = new QbMainFrame(this);
    if (!m_mainFrame->OnCreate()) {
        delete std::exchange(m_mainFrame, nullptr).data();
        return false;
    }
    m_mainFrame->setAcceptDrops(true);
    if (options.shellOpen)
        ListenForShellOpens(shellName);

    // The worlds named are opened first: a world window taken in once the
    // main window has been made would lose the maximised state it is about
    // to be shown with.
    OpenDocumentFiles(files);
    if (options.showWindow) {
        m_mainFrame->showPlaced();
        SoMfcGLBase::PrepareGL(m_mainFrame);
    }

    SoInput::addDirectoryLast(folderPrefix.toLocal8Bit().constData());

    LibraryCategories categories;
    categories.Save();

    textureLibrary->Read();
    materialLibrary->Read();
    objectLibrary->Read();
    RequestIdleProcessing();
    return true;
}

void QbBuildApp::InstallMessageSinks()
{
    // Messages of the scene core are shown on this thread.
    m_sink = std::make_unique<UiMessageSink>();
    MwMessageSink::install(m_sink.get());
    UiMessageSink::holdBack = [this](const QString &text) { return holdReadMessage(text); };
    // The library's own warnings (a texture it cannot load) go to error.log
    // with the read problems, not to the terminal.
    m_previousDebugHandler = SoDebugError::getHandlerCallback();
    m_previousDebugData = SoDebugError::getHandlerData();
    SoDebugError::setHandlerCallback(&QbBuildApp::LogLibraryMessage, nullptr);
}

void QbBuildApp::SetLibraryFolders(Profile &profile)
{
    const FolderLayout folders = FolderLayout::fromBase(
        profile.getString(QStringLiteral("Application"), QStringLiteral("Directory"),
                          CurrentFolder::get()));
    baseFolder = folders.base;
    folderPrefix = folders.prefix;
    textureFolder = folders.texture;
    materialFolder = folders.material;
    objectFolder = folders.object;
    xformFolder = folders.xform;
    worldsFolder = folders.worlds;
    LibraryPaths::setFolders(baseFolder.toStdString(), textureFolder.toStdString(),
                             materialFolder.toStdString(), objectFolder.toStdString(),
                             xformFolder.toStdString());
}

void QbBuildApp::ListenForShellOpens(const QString &shellName)
{
    m_shellOpen = new ShellOpen(this);
    m_shellOpen->openFiles = [this](const QStringList &paths) {
        OpenDocumentFiles(paths);
        if (m_mainFrame) {
            if (m_mainFrame->isMinimized())
                m_mainFrame->showNormal();
            m_mainFrame->raise();
            m_mainFrame->activateWindow();
        }
    };
    if (shellName.isEmpty())
        std::fputs("qbbuild: the runtime folder is not private to this user: a world opened from the desktop "
                   "starts another editor.\n",
                   stderr);
    m_shellOpen->listen(shellName);
}

int QbBuildApp::ExitInstance()
{
    Profile::app().writeInt(QStringLiteral("Quorbel Builder 2.0"), QStringLiteral("Beta Version"),
                            barStateStamp);
    return 0;
}

Document *QbBuildApp::OpenDocumentFile(const QString &path)
{
    const QString full = CurrentFolder::resolve(path);
    const QString refused = cannotOpen(path, full);
    if (!refused.isEmpty()) {
        showMessage(refused, MsgIcon::Exclamation);
        return nullptr;
    }
    QString folder;
    DirectoryStack::GetFolder(full, folder);
    CurrentFolder::set(folder);
    return docManager.OpenDocumentFile(full);
}

void QbBuildApp::OpenDocumentFiles(const QStringList &paths)
{
    QStringList refused;
    for (const QString &path : paths) {
        const QString why = cannotOpen(path, CurrentFolder::resolve(path));
        if (why.isEmpty())
            OpenDocumentFile(path);
        else
            refused << why;
    }
    if (!refused.isEmpty())
        showMessage(refused.join(QLatin1Char('\n')), MsgIcon::Exclamation);
}

void QbBuildApp::OnOpenRecentFile(int index)
{
    const QStringList &entries = docManager.recentFiles().entries();
    if (index < 0 || index >= entries.size())
        return;
    if (!OpenDocumentFile(entries[index]))
        docManager.removeFromRecentFileList(index);
}

FileDialogRequest QbBuildApp::BuildOpenRequest() const
{
    FileDialogRequest r;
    r.save = false;
    r.fileMustExist = true;
    r.title = qbString(StrOpenTitle);
    if (docTemplate)
        docTemplate->BuildOpenFilter(r);
    return r;
}

void QbBuildApp::OnFileOpen()
{
    // The dialog does not change the current folder.
    const QString chosen = UiService::get().fileDialog(BuildOpenRequest());
    if (!chosen.isEmpty())
        OpenDocumentFile(chosen);
}

void QbBuildApp::OnFileNew() { docManager.NewDocument(); }

void QbBuildApp::OnAppAbout()
{
    ViewSuspendCount = 1;
    AboutBox box(m_mainFrame);
    UiService::get().runModal(&box);
    ViewSuspendCount = 0;
    if (m_mainFrame)
        m_mainFrame->update();
}

void QbBuildApp::ShutdownLibraries()
{
    if (textureLibrary) textureLibrary->items.DeleteAll();
    if (materialLibrary) materialLibrary->items.DeleteAll();
    if (objectLibrary) objectLibrary->items.DeleteAll();
    delete textureLibrary;
    delete materialLibrary;
    delete objectLibrary;
    textureLibrary = nullptr;
    materialLibrary = nullptr;
    objectLibrary = nullptr;
    delete textureSelectDlg;
    delete materialSelectDlg;
    delete objectSelectDlg;
    textureSelectDlg = materialSelectDlg = objectSelectDlg = nullptr;
    if (paintMaterial) {
        paintMaterial->unref();
        paintMaterial = nullptr;
    }
}

bool QbBuildApp::handlesCommand(int id) const
{
    return id == CmdFileOpen || id == CmdFileNew || id == CmdAppAbout || id == CmdAppExit
        || (id >= CmdFileMru1 && id < CmdFileMru1 + kRecentFiles
            && id - CmdFileMru1 < docManager.recentFiles().entries().size());
}

bool QbBuildApp::onCommand(int id)
{
    switch (id) {
    case CmdFileOpen: OnFileOpen(); return true;
    case CmdFileNew: OnFileNew(); return true;
    case CmdAppAbout: OnAppAbout(); return true;
    case CmdAppExit:
        if (m_mainFrame)
            m_mainFrame->close();
        return true;
    default: break;
    }
    if (id >= CmdFileMru1 && id < CmdFileMru1 + kRecentFiles) {
        OnOpenRecentFile(id - CmdFileMru1);
        return true;
    }
    return false;
}

bool QbBuildApp::eventFilter(QObject *watched, QEvent *event)
{
    return PreTranslateMessage(watched, event);
}

namespace {
bool isInputEvent(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}
}

bool QbBuildApp::PreTranslateMessage(QObject *target, QEvent *event)
{
    if (SplashWindow::FilterMessage(event))
        return true;
    if (documentClosing && isInputEvent(event->type()))
        return true;
    if (m_mainFrame)
        m_mainFrame->forwardKeyFramerMessage(target, event);
    if (QbBuildDoc *doc = failedLoadDocument.data()) {
        failedLoadDocument = nullptr;
        // Closed from the event loop, not from inside another object's event.
        QPointer<QbBuildDoc> guard(doc);
        ++m_failedClosesPending;
        QMetaObject::invokeMethod(this, [this, guard] {
            // Not while a world is being written: the close releases a world.
            SceneHold::whenFree([this, guard] {
                --m_failedClosesPending;
                if (guard)
                    closeFailedDocument(guard.data());
            });
        }, Qt::QueuedConnection);
    }
    return false;
}

void QbBuildApp::closeFailedDocument(QbBuildDoc *doc)
{
    const QString path = doc->readJobPath();
    // One box names the file and says why; what the read reported is part of it.
    QStringList reported = m_heldReadMessages;
    m_heldReadMessages.clear();
    if (!doc->readFailure().isEmpty())
        reported.prepend(doc->readFailure());
    reported.removeDuplicates();
    doc->OnCloseDocument();
    // Only the entry of the failed file itself leaves the list.
    if (!path.isEmpty())
        docManager.removeRecentPath(path);
    if (m_mainFrame)
        m_mainFrame->EndLoadStatus();
    showMessage(SoMfcDoc::FailedOpenMessage(path, reported));
}

void QbBuildApp::LogLibraryMessage(const SoError *error, void *)
{
    if (!error)
        return;
    std::string text = error->getDebugString().getString();
    // The library's name gives way to the log's own word, as for parse errors.
    if (text.compare(0, 4, "Coin") == 0)
        text.replace(0, 4, "Parsing:");
    // Its messages may quote a world's urls: one line each.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    MwRuntime::appendToErrorLog(MwRuntime::logText(text));
}

bool QbBuildApp::holdReadMessage(const QString &text)
{
    if (SoMfcDoc::activeLoads() == 0 && !failedLoadDocument && m_failedClosesPending == 0)
        return false;
    m_heldReadMessages << text;
    if (!m_heldMessageTimer) {
        m_heldMessageTimer = new QTimer(this);
        m_heldMessageTimer->setInterval(50);
        connect(m_heldMessageTimer, &QTimer::timeout, this, &QbBuildApp::showHeldReadMessages);
    }
    m_heldMessageTimer->start();
    return true;
}

void QbBuildApp::showHeldReadMessages()
{
    if (SoMfcDoc::activeLoads() != 0 || failedLoadDocument || m_failedClosesPending != 0)
        return;
    m_heldMessageTimer->stop();
    const QStringList messages = m_heldReadMessages;
    m_heldReadMessages.clear();
    for (const QString &text : messages)
        showMessage(text);
}
