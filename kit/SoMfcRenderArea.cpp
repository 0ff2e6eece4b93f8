#include "kit/SoMfcRenderArea.h"

#include "platform/Commands.h"

#include <Inventor/SbTime.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoSceneManager.h>
#include <Inventor/actions/SoHandleEventAction.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <cmath>

namespace {
bool idleRequested = false;
}

SoMfcRenderArea::SoMfcRenderArea() : SoMfcGLBase(false), m_sceneManager(new SoSceneManager)
{
    // "realTime" moves on the library's own clock only. A scene manager
    // would also set it on every render: with a time sensor running, each
    // paint then changes the scene again and the panes paint on every tick.
    SoSceneManager::enableRealTimeUpdate(FALSE);
    // The library's own clock ticks 12 times a second, which shows animations
    // in visible steps; 30 a second plays them smoothly at about half a core.
    SoDB::setRealTimeInterval(SbTime(1.0 / 30.0));
    m_sceneManager->setRenderCallback(&SoMfcRenderArea::RenderCallback, this);
}

SoMfcRenderArea::~SoMfcRenderArea()
{
    m_sceneManager->deactivate();
    // Drop the scene while a context of its group may still be listed.
    m_sceneManager->setSceneGraph(nullptr);
    delete m_sceneManager;
}

void SoMfcRenderArea::OnContextReady() { m_sceneManager->getGLRenderAction()->setCacheContext(cacheContext()); }

void SoMfcRenderArea::updateActivation()
{
    if (autoRedraw && m_visible)
        m_sceneManager->activate();
    else
        m_sceneManager->deactivate();
}

void SoMfcRenderArea::SetSceneGraph(SoNode *node)
{
    m_sceneManager->deactivate();
    m_sceneManager->setSceneGraph(node);
    if (IsVisible() && autoRedraw) {
        m_sceneManager->activate();
        m_sceneManager->scheduleRedraw();
    }
}

SoNode *SoMfcRenderArea::GetSceneGraph() { return m_sceneManager->getSceneGraph(); }

void SoMfcRenderArea::ScheduleRedraw() { Redraw(); }

void SoMfcRenderArea::RenderScene() { m_sceneManager->render(clearBeforeRender, TRUE); }

void SoMfcRenderArea::ProcessEvent(const SoEvent *event) { m_sceneManager->processEvent(event); }

bool SoMfcRenderArea::OnTimer(int)
{
    SoSensorManager *sm = SoDB::getSensorManager();
    bool ran = false;
    SbTime due;
    if (sm->isTimerSensorPending(due) && due <= SbTime::getTimeOfDay()) {
        sm->processTimerQueue();
        ran = true;
    }
    // The library does not run its delay queue from the timer queue.
    if (sm->isDelaySensorPending()) {
        sm->processDelayQueue(TRUE);
        ran = true;
    }
    return ran;
}

void SoMfcRenderArea::VisibilityChanged()
{
    const bool visible = IsVisible();
    if (visible == m_visible)
        return;
    m_visible = visible;
    updateActivation();
}

void SoMfcRenderArea::SetAutoRedraw(bool on)
{
    if (on == autoRedraw)
        return;
    autoRedraw = on;
    updateActivation();
}

void SoMfcRenderArea::SetTransparencyType(SoGLRenderAction::TransparencyType type)
{
    m_sceneManager->getGLRenderAction()->setTransparencyType(type);
    m_sceneManager->scheduleRedraw();
}

void SoMfcRenderArea::RequestIdleProcessing() { idleRequested = true; }

bool SoMfcRenderArea::IdleProcessingRequested() { return idleRequested; }

bool SoMfcRenderArea::OnSize(int width, int height)
{
    // The scene manager sizes its render action only: its event action
    // would keep picking in a window of the default size.
    m_sceneManager->setWindowSize(SbVec2s(short(width), short(height)));
    m_sceneManager->getHandleEventAction()->setViewportRegion(GetViewportRegion());
    return true;
}

const SbViewportRegion &SoMfcRenderArea::GetViewportRegion() const
{
    return m_sceneManager->getGLRenderAction()->getViewportRegion();
}

SbVec2s SoMfcRenderArea::ToScenePosition(const QPointF &windowPos) const
{
    // The window's own height when there is one (its drawing area is sized
    // from it); without a window, the size the area was given.
    const qreal dpr = window() ? window()->devicePixelRatioF() : 1.0;
    const int height = window() ? surfaceHeight() : GetViewportRegion().getWindowSize()[1];
    const int x = int(std::floor(windowPos.x() * dpr));
    const int y = height - 1 - int(std::floor(windowPos.y() * dpr));
    return SbVec2s(short(x), short(y));
}

bool SoMfcRenderArea::OnInitGL()
{
    m_sceneManager->reinitialize();
    m_sceneManager->setRGBMode(TRUE);
    return true;
}

bool SoMfcRenderArea::OnDraw()
{
    if (IsVisible())
        RenderScene();
    return true;
}

void SoMfcRenderArea::RenderCallback(void *userData, SoSceneManager *)
{
    auto *area = static_cast<SoMfcRenderArea *>(userData);
    if (idleRequested)
        CommandRouter::instance().updateAll();
    idleRequested = false;
    area->Redraw();
}
