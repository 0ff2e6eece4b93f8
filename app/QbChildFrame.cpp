/*
 * Builds one document's window: an object tree beside a two-by-two grid of scene panes, sized by
 * preset layouts and driven by a periodic tick. The tick shows read progress, hands the document
 * one slice of loading or attaching work, and passes timer calls on to the viewers once nothing is
 * loading. Activation changes keep the main frame's current document and the MwTestMode field in
 * step with this window. Closing asks the document first, then stops the tick and drops the
 * document pointer, so code that runs from the event loop checks that pointer before using it.
 */
#include "app/QbChildFrame.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "app/QbMainFrame.h"
#include "app/SoMfcDocEnum.h"
#include "app/KeyFrameHostView.h"
#include "kit/SoMfcRenderArea.h"
#include "core/MwRuntime.h"
#include "platform/DirectoryStack.h"
#include "platform/SceneHold.h"
#include "res/Art.h"
#include "res/CommandIds.h"
#include "tree/ObjectTreeWidget.h"

namespace {
// Handle widths: the outer splitter's and the scene rows' add up to the
// fixed margins of the layout table (4 + 3 = 7 with the tree, 3 without).
constexpr int kOuterHandle = 4;
constexpr int kInnerHandle = 3;
// Slice of the parse per tick: short enough to keep the window live.
constexpr double kParseSliceMs = 25.0;

// The cast relies on the global field having been created as an SoSFBool. When no such field
// exists, nothing is set.
void setTestModeField(bool on)
{
    if (auto *f = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode")))
        f->setValue(on);
}

// A missing field reads as false.
bool testModeField()
{
    auto *f = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"));
    return f && f->getValue();
}

// Null when there is no application object or it has no main frame, so callers test the result.
QbMainFrame *theMainFrame()
{
    QbBuildApp *app = QbBuildApp::instance();
    return app ? app->mainFrame() : nullptr;
}
}  // namespace

QbChildFrame::QbChildFrame(QbBuildDoc *doc) : m_doc(doc)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("QbChildFrame"));
    setWindowIcon(qbAppIcon());
    setMinimumSize(0, 0);

    m_outer = new QSplitter(Qt::Horizontal);
    m_outer->setObjectName(QStringLiteral("outerSplitter"));
    m_outer->setHandleWidth(kOuterHandle);
    m_outer->setChildrenCollapsible(true);
    m_tree = new ObjectTreeWidget;
    m_tree->setObjectName(QStringLiteral("TreeView"));
    m_tree->setMinimumSize(0, 0);
    m_tree->resize(200, 200);
    m_outer->addWidget(m_tree);

    m_scene = new QSplitter(Qt::Vertical);
    m_scene->setObjectName(QStringLiteral("sceneSplitter"));
    m_scene->setHandleWidth(kInnerHandle);
    m_scene->setChildrenCollapsible(true);
    m_outer->addWidget(m_scene);
    // Views fill the rows by i / 2: 0 and 1 go in the upper row, 2 and 3 in the lower.
    // ComputeLayout depends on this order to decide which pane a preset shows. The widgets are
    // created without a parent; addWidget and setWidget give them their owners.
    for (int row = 0; row < 2; ++row) {
        m_rows[row] = new QSplitter(Qt::Horizontal);
        m_rows[row]->setHandleWidth(kInnerHandle);
        m_rows[row]->setChildrenCollapsible(true);
        m_scene->addWidget(m_rows[row]);
        // Columns stay aligned across the two rows.
        connect(m_rows[row], &QSplitter::splitterMoved, this, [this, row] {
            // setSizes does not emit splitterMoved, so the two rows do not keep triggering each
            // other.
            m_rows[1 - row]->setSizes(m_rows[row]->sizes());
        });
    }
    for (int i = 0; i < 4; ++i) {
        m_views[i] = new QbBuildView(doc);
        m_views[i]->resize(100, 100);
        m_rows[i / 2]->addWidget(m_views[i]);
    }
    setWidget(m_outer);
    setWindowTitle(doc && !doc->pathName().isEmpty() ? doc->pathName() : QStringLiteral("VRML"));

    if (doc) {
        doc->childFrame = this;
        doc->keyFrameMode = false;
        doc->treeView = m_tree;
        for (int i = 0; i < 4; ++i)
            doc->sceneViews[i] = m_views[i];
    }
    // The interval is shorter than a parse slice, so ticks follow one another closely while a load
    // uses its full slices.
    m_timer = new QTimer(this);
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &QbChildFrame::OnTimer);
    m_timer->start();

    // The signal also reports changes such as maximizing, so only a flip of the active bit counts
    // as gaining or losing focus.
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
                const bool was = oldState.testFlag(Qt::WindowActive);
                const bool is = newState.testFlag(Qt::WindowActive);
                if (is && !was)
                    OnSetFocus();
                else if (was && !is)
                    OnKillFocus();
            });
}

// Also reached when the frame is destroyed without closeEvent. After an accepted close, m_doc is
// already null and no load is abandoned here.
QbChildFrame::~QbChildFrame()
{
    StopTimer();
    // The sub-window's own destructor still reports a change of state, when
    // this frame is gone.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr);
    // Without its frame's tick a load cannot finish.
    if (m_doc)
        m_doc->AbandonLoad();
}

QbBuildDoc *QbChildFrame::document() const { return m_doc.data(); }

void QbChildFrame::StopTimer()
{
    if (m_timer)
        m_timer->stop();
}

// --- layout -----------------------------------------------------------------------------

PaneLayoutSizes QbChildFrame::ComputeLayout(int w, int h, bool hidden, int layout)
{
    auto nn = [](int v) { return std::max(0, v); };
    PaneLayoutSizes s;
    const int third = nn(w - 7) / 3;
    s.treeColumn = hidden ? 0 : third;
    const int side = hidden ? nn(w - 3) : 2 * third;
    const int full = nn(h - 3);
    switch (layout) {
    case LayoutEqualize:
        s.row0 = s.row1 = nn(h - 15) / 2;
        s.column0 = s.column1 = hidden ? nn(w - 3) / 2 : third;
        break;
    case LayoutMain: s.row0 = full; s.column0 = side; break;
    case LayoutTopBottom: s.row0 = full; s.column1 = side; break;
    case LayoutLeftRight: s.row1 = full; s.column0 = side; break;
    case LayoutFrontBack: s.row1 = full; s.column1 = side; break;
    default: break;
    }
    return s;
}

// Measures the outer splitter, not the frame with its title bar and borders. Without a splitter
// the size is invalid (-1 by -1), which ComputeLayout clamps to 0.
QSize QbChildFrame::clientSize() const { return m_outer ? m_outer->size() : QSize(); }

// The outer split goes first because it settles the width that the scene rows then share.
void QbChildFrame::Relayout()
{
    ResizeTreePane();
    LayoutScenePanes();
}

void QbChildFrame::ResizeTreePane()
{
    if (!m_outer)
        return;
    const QSize c = clientSize();
    const PaneLayoutSizes s = ComputeLayout(c.width(), c.height(), treeHidden, paneLayout);
    m_tree->setVisible(!treeHidden);
    // For a width of 907 the tree gets 300 and the scene 907 - 300 - 4 = 603, which is two columns
    // of 300 and the inner handle of 3.
    m_outer->setSizes({s.treeColumn, std::max(0, c.width() - s.treeColumn - (treeHidden ? 0 : kOuterHandle))});
    SoMfcRenderArea::RequestIdleProcessing();
}

void QbChildFrame::LayoutScenePanes()
{
    if (!m_scene)
        return;
    const QSize c = clientSize();
    const PaneLayoutSizes s = ComputeLayout(c.width(), c.height(), treeHidden, paneLayout);
    m_scene->setSizes({s.row0, s.row1});
    for (QSplitter *row : m_rows)
        row->setSizes({s.column0, s.column1});
    if (m_doc) {
        SoMfcRenderArea::RequestIdleProcessing();
        m_doc->InvalidateSceneViews();
    }
}

void QbChildFrame::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    SoMfcRenderArea::RequestIdleProcessing();
    // Deferred to the event loop because the outer splitter may not have its new geometry yet, and
    // clientSize reads it. Passing this as context cancels the call if the frame is destroyed
    // first. The preset is applied again on every such resize, so sizes dragged by hand are lost.
    if (m_outer && m_scene)
        QTimer::singleShot(0, this, [this] { Relayout(); });
}

// --- the tick -----------------------------------------------------------------------------

void QbChildFrame::OnTimer()
{
    QbMainFrame *main = theMainFrame();
    if (main) {
        if (MwRuntime::readState.load() != 0) {
            const int len = MwRuntime::fileLength.load();
            // 512 bytes of 2048 give 25; a length of 0 gives 0 instead of a division by zero.
            const double pct = len > 0 ? 100.0 * MwRuntime::bytesRead.load() / len : 0.0;
            if (int(pct) != main->progressPercent) {
                main->progressPercent = std::clamp(int(pct), 0, 100);
                main->SetStatusMessage(QStringLiteral("Processing: "));
            }
            main->SetStatusMessage(QStringLiteral("Processing: "));
            main->loadShown = true;
        } else if (main->progressPercent != 0 || main->loadShown) {
            // The read is over (even one that never got past 0%).
            main->progressPercent = 0;
            main->loadShown = false;
            main->SetStatusMessage(QStringLiteral("Press F1 for Help"));
        }
    }
    QbBuildDoc *doc = m_doc.data();
    // Reads, attaches and sensors wait while a world is being written.
    if (!doc || SceneHold::held())
        return;
    // A tick parses or attaches, never both: each keeps to its slice.
    if (doc->loadReady() || doc->attaching())
        doc->ContinueAttach(kParseSliceMs);
    else
        doc->ContinueLoad(kParseSliceMs);
    // The document is recorded before the event is posted, so it is in place when the filter sees
    // that event. The event queue owns the posted event.
    if (doc->readState() == SoMfcReadJob::Failed) {
        doc->TakeFailedLoad();
        QbBuildApp::failedLoadDocument = doc;
        // The application's filter closes it with the next event it sees.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    if (!doc->loading) {
        // Every child's tick serves the views of all documents.
        if (QbBuildApp::instance()) {
            SoMfcDocEnum docs;
            // Id 0 is not the flying timer's, so each viewer passes the call to its render area.
            while (Document *d = docs.GetNextDoc())
                if (auto *bd = qobject_cast<QbBuildDoc *>(d))
                    for (int i = 0; i < 4; ++i)
                        if (QbBuildView *v = bd->sceneView(i))
                            v->viewer()->OnTimer(0);
        } else {
            for (QbBuildView *v : m_views)
                v->viewer()->OnTimer(0);
        }
    }
}

// --- focus ---------------------------------------------------------------------------------

void QbChildFrame::SyncFrame(bool force)
{
    QbBuildDoc *doc = m_doc.data();
    if (!doc)
        return;
    doc->frameActive = true;
    QbMainFrame *main = theMainFrame();
    if (!main)
        return;
    if (!force && main->currentDoc() == doc)
        return;
    main->setCurrentDoc(doc);
    if (doc->keyFrameMode) {
        setTestModeField(true);
        main->SetKeyFrameView(doc->keyFrameView);
        main->ShowNodeBars(false);
    } else {
        setTestModeField(false);
        main->ExitKeyFrameMode();
    }
}

void QbChildFrame::OnSetFocus()
{
    QbBuildDoc *doc = m_doc.data();
    if (!doc)
        return;
    // The active world's folder becomes current (an untitled world's is the
    // base folder's "Worlds").
    QString folder;
    if (!doc->pathName().isEmpty())
        DirectoryStack::GetFolder(doc->pathName(), folder);
    else if (QbBuildApp *app = QbBuildApp::instance(); app && doc->untitledWorld)
        folder = app->worldsFolder;
    if (!folder.isEmpty()) {
        DirectoryStack dirs;
        dirs.Push(folder);
        dirs.Pop();
    }
    // Must precede the next line, which reads the field that this call may change.
    SyncFrame(false);
    *doc->testStateWord() = testModeField() ? 5 : 0;
}

void QbChildFrame::OnKillFocus()
{
    QbMainFrame *main = theMainFrame();
    QbBuildDoc *current = main ? main->currentDoc() : nullptr;
    if (!current)
        return;
    // With the time bar showing, a key-frame document stays active and keeps its manipulator when
    // focus leaves.
    if (current->keyFrameMode && main->timeBar() && !main->timeBar()->isHidden())
        return;
    current->frameActive = false;
    if (m_doc)
        *m_doc->testStateWord() = 0;
    // Acts on the main frame's current document, which need not be this frame's own.
    current->SuspendManipulator();
}

// Both refusals come before anything is torn down, so an ignored close leaves the frame and its
// tick working. Afterwards the links are cut in both directions before OnCloseDocument runs; the
// local pointer keeps the document reachable for that call.
void QbChildFrame::closeEvent(QCloseEvent *event)
{
    QbBuildDoc *doc = m_doc.data();
    if (doc && !doc->CanCloseFrame()) {
        event->ignore();
        return;
    }
    if (doc && !doc->SaveModified()) {
        event->ignore();
        return;
    }
    if (doc && doc->keyFrameMode)
        if (QbMainFrame *main = theMainFrame())
            main->ExitKeyFrameMode();
    StopTimer();
    m_doc = nullptr;
    if (doc) {
        doc->childFrame = nullptr;
        doc->OnCloseDocument();
    }
    QMdiSubWindow::closeEvent(event);
}

// --- commands ----------------------------------------------------------------------------

bool QbChildFrame::handlesCommand(int id) const
{
    return id == CmdNodeTreeView || (id >= CmdEqualizeViews && id <= CmdFrontBackView);
}

bool QbChildFrame::onCommand(int id)
{
    if (id == CmdNodeTreeView) {
        treeHidden = !treeHidden;
        Relayout();
        return true;
    }
    if (id >= CmdEqualizeViews && id <= CmdFrontBackView) {
        // The layout value is the command's offset from CmdEqualizeViews, so the command ids must
        // stay consecutive and in the order of the layout values. The tree column does not depend
        // on the preset, so only the scene panes are laid out.
        paneLayout = id - CmdEqualizeViews;
        LayoutScenePanes();
        return true;
    }
    return false;
}

bool QbChildFrame::onUpdate(int id, CmdUi &ui)
{
    if (id == CmdNodeTreeView) {
        ui.Enable(true);
        ui.SetCheck(!treeHidden);
        return true;
    }
    if (id >= CmdEqualizeViews && id <= CmdFrontBackView) {
        ui.Enable(true);
        ui.SetCheck(paneLayout == id - CmdEqualizeViews);
        return true;
    }
    return false;
}
