// A plain GL child window with one render area: its context is made on the
// first paint, and while events are enabled its mouse and key input goes to
// the scene as scene-library events.
#pragma once

#include <Inventor/SbVec2s.h>

#include "kit/SoMfcGLBase.h"

#include <memory>

class SoKeyboardEvent;
class SoLocation2Event;
class SoMouseButtonEvent;
class SoMfcRenderArea;

class SoMfcRenderWnd : public SoMfcGLWidget {
public:
    explicit SoMfcRenderWnd(QWidget *parent = nullptr, bool sendEvents = false);
    ~SoMfcRenderWnd() override;

    // FALSE drops the event objects; a later TRUE makes fresh ones.
    void EnableEvents(bool on);
    bool EventsEnabled() const { return m_sendEvents; }
    SoMfcRenderArea *GetRenderArea() const { return m_area.get(); }
    bool ContextCreated() const { return m_contextCreated; }

protected:
    void paintFrame() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void sendButton(QMouseEvent *event, bool down);
    // A window position in the scene's window coordinates (through the
    // area once it draws in this window).
    SbVec2s scenePosition(const QPointF &pos) const;
    void sendKey(QKeyEvent *event, bool down);

    std::unique_ptr<SoMfcRenderArea> m_area;
    bool m_sendEvents = false;
    bool m_contextCreated = false;
    std::unique_ptr<SoLocation2Event> m_location;
    std::unique_ptr<SoMouseButtonEvent> m_button;
    std::unique_ptr<SoKeyboardEvent> m_key;
};
