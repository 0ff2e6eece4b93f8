/*
 * Links an ExtrusionScene to a Qt render window. The scene exists only after SetExtrusion, so that
 * call has to come before Create, which builds it, hands its root to the render area and starts
 * the timer. From then on mouse and resize events go down to the scene, while its two callbacks
 * come back up as a repaint and a signal. The editing commands share one path through apply, which
 * picks the tool first and then lets the scene run a small function on a curve.
 */
#include "editors/ExtrusionWindow.h"

#include <Inventor/nodes/SoSeparator.h>

#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

#include "kit/SoMfcRenderArea.h"
#include "editors/ExtrusionCurves.h"
#include "res/Art.h"

// The timer is a child of the window, so Qt deletes it with the window; it stays idle until Create
// starts it.
ExtrusionWindow::ExtrusionWindow(ExtrusionScene::Kind kind, QWidget *parent)
    : SoMfcRenderWnd(parent), m_kind(kind), m_tick(new QTimer(this))
{
    setToolTip(QStringLiteral("ExtrusionWindow"));
    connect(m_tick, &QTimer::timeout, this, [this] {
        if (GetRenderArea())
            GetRenderArea()->OnTimer();
    });
}

// m_scene is destroyed after this body but before the base class, so the render area has to let go
// of the scene's root here.
ExtrusionWindow::~ExtrusionWindow()
{
    if (GetRenderArea())
        GetRenderArea()->SetSceneGraph(nullptr);
}

void ExtrusionWindow::SetExtrusion(MwExtrusion *node)
{
    // The callbacks are set once, with the scene; a later call only changes the node and keeps
    // them.
    if (!m_scene) {
        m_scene = std::make_unique<ExtrusionScene>(m_kind, node);
        m_scene->redraw = [this] { update(); };
        m_scene->spinePointSelected = [this](int index) { emit spinePointSelected(index); };
    } else {
        m_scene->SetExtrusion(node);
        update();
    }
}

SbViewportRegion ExtrusionWindow::region() const
{
    // A widget without width or height still gives a viewport of at least one pixel: 0 x 120
    // becomes 1 x 120, which keeps the aspect ratio finite.
    return SbViewportRegion(short(std::max(1, width())), short(std::max(1, height())));
}

bool ExtrusionWindow::Create(const QRect &rect, QWidget *parent, int id)
{
    // Tested before anything is changed, so a refused call leaves parent, name and geometry as
    // they were.
    if (!m_scene || !m_scene->node())
        return false;
    setParent(parent);
    setObjectName(QString::number(id));
    setGeometry(rect);
    EnableEvents(true);
    // Comes after setGeometry, because region() reads the widget's current size.
    m_scene->Build(region());
    GetRenderArea()->SetSceneGraph(m_scene->root());
    GetRenderArea()->SetAutoRedraw(true);
    m_tick->start(10);
    updateCursor();
    return true;
}

void ExtrusionWindow::resizeEvent(QResizeEvent *e)
{
    SoMfcRenderWnd::resizeEvent(e);
    // A resize can arrive before SetExtrusion has made the scene.
    if (m_scene)
        m_scene->SetViewport(region());
}

void ExtrusionWindow::updateCursor()
{
    // A negative id gives the cursor back to the parent widget, 0 is the plain arrow and a
    // positive id is looked up with qbCursor.
    const int id = m_scene ? m_scene->CursorId() : 0;
    if (id < 0)
        unsetCursor();
    else
        setCursor(id ? qbCursor(id) : QCursor(Qt::ArrowCursor));
}

void ExtrusionWindow::mousePressEvent(QMouseEvent *e)
{
    // Returns without calling ignore(), so Qt counts the event as handled and does not offer it to
    // the parent.
    if (!m_scene || m_scene->mode() == ExtrusionScene::ModeInert)
        return;
    if (e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        m_scene->LeftDown(p.x(), p.y());
    }
    updateCursor();
    SoMfcRenderWnd::mousePressEvent(e);
}

void ExtrusionWindow::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_scene || m_scene->mode() == ExtrusionScene::ModeInert)
        return;
    const QPoint p = e->position().toPoint();
    // The right button acts on release only; its press never reaches the scene.
    if (e->button() == Qt::LeftButton)
        m_scene->LeftUp(p.x(), p.y());
    else if (e->button() == Qt::RightButton)
        m_scene->RightUp(p.x(), p.y());
    updateCursor();
    SoMfcRenderWnd::mouseReleaseEvent(e);
}

void ExtrusionWindow::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_scene || m_scene->mode() == ExtrusionScene::ModeInert)
        return;
    const QPoint p = e->position().toPoint();
    m_scene->MouseMove(p.x(), p.y());
    SoMfcRenderWnd::mouseMoveEvent(e);
}

void ExtrusionWindow::setMode(int mode)
{
    if (!m_scene)
        return;
    m_scene->SetMode(mode);
    updateCursor();
}

void ExtrusionWindow::apply(int mode, const std::function<void(ExtrusionCurve &)> &command, bool startsAfresh)
{
    if (!m_scene)
        return;
    // A negative mode keeps the current tool. Otherwise the tool is set first, so the command runs
    // with its own mode already active.
    if (mode >= 0)
        setMode(mode);
    m_scene->Apply(command, startsAfresh);
}

void ExtrusionWindow::ConnectEnds()
{
    apply(ExtrusionScene::ModeConnect, [](ExtrusionCurve &c) { c.CloseCurve(); });
}

void ExtrusionWindow::InsertVertex()
{
    apply(ExtrusionScene::ModeInsert, [](ExtrusionCurve &c) { c.InsertMidpoints(); });
}

void ExtrusionWindow::RemoveEveryOtherVertex()
{
    apply(ExtrusionScene::ModeRemoveOther, [](ExtrusionCurve &c) { c.RemoveEveryOtherPoint(); });
}

void ExtrusionWindow::DeleteCurrentPoint()
{
    apply(ExtrusionScene::ModeDelete, [](ExtrusionCurve &c) { c.DeleteCurrentPoint(); });
}

// The shape commands keep the tool (-1) and pass startsAfresh as true, unlike the commands above
// that alter the existing curve.
void ExtrusionWindow::MakeTriangle() { apply(-1, [](ExtrusionCurve &c) { c.MakeTriangle(); }, true); }
void ExtrusionWindow::MakeSquare() { apply(-1, [](ExtrusionCurve &c) { c.MakeSquare(); }, true); }
void ExtrusionWindow::MakeDefaultCircle() { apply(-1, [](ExtrusionCurve &c) { c.MakeDefaultCircle(); }, true); }
void ExtrusionWindow::MakeDefaultSemicircle() { apply(-1, [](ExtrusionCurve &c) { c.MakeDefaultSemicircle(); }, true); }
void ExtrusionWindow::MakeLine() { apply(-1, [](ExtrusionCurve &c) { c.MakeLine(); }, true); }

void ExtrusionWindow::UndoChanges()
{
    if (m_scene)
        m_scene->UndoChanges();
}

void ExtrusionWindow::ViewAll()
{
    if (m_scene)
        m_scene->ViewAll();
}

void ExtrusionWindow::RebuildDisplay()
{
    if (!m_scene)
        return;
    m_scene->RebuildDisplay();
    update();
}
