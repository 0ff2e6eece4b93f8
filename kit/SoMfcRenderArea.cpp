#include "kit/SoMfcRenderArea.h"

#include "platform/Commands.h"

#include <Inventor/SbTime.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoSceneManager.h>
#include <Inventor/sensors/SoSensorManager.h>

namespace {
bool idleRequested = false;
}

SoMfcRenderArea::SoMfcRenderArea() : SoMfcGLBase(false), m_sceneManager(new SoSceneManager)
{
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
    m_sceneManager->setWindowSize(SbVec2s(short(width), short(height)));
    return true;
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
