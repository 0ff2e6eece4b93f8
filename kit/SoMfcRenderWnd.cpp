/*
 * Turns Qt mouse and key events into scene-library events for a render area that is also the GL
 * client of this widget. Painting sets the area up once, then only refreshes its visibility and
 * renders. One event object of each kind is refilled for each input, so the handlers test
 * m_sendEvents before touching them: EnableEvents creates and frees them together with that flag.
 */
#include "kit/SoMfcRenderWnd.h"

#include "kit/SoMfcEvents.h"
#include "kit/SoMfcRenderArea.h"

#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/events/SoLocation2Event.h>
#include <Inventor/events/SoMouseButtonEvent.h>

#include <QKeyEvent>
#include <QMouseEvent>

SoMfcRenderWnd::SoMfcRenderWnd(QWidget *parent, bool sendEvents)
    : SoMfcGLWidget(parent), m_area(std::make_unique<SoMfcRenderArea>())
{
    setClient(m_area.get());
    setFocusPolicy(Qt::ClickFocus);
    EnableEvents(sendEvents);
}

SoMfcRenderWnd::~SoMfcRenderWnd()
{
    // The context goes while the widget and its area both exist. The client pointer is cleared
    // next, because the members, the area among them, are destroyed before the base class
    // destructor runs.
    m_area->DeleteContext();
    setClient(nullptr);
}

void SoMfcRenderWnd::EnableEvents(bool on)
{
    m_sendEvents = on;
    setMouseTracking(on);
    if (on) {
        if (!m_location)
            m_location = std::make_unique<SoLocation2Event>();
        if (!m_button)
            m_button = std::make_unique<SoMouseButtonEvent>();
        if (!m_key)
            m_key = std::make_unique<SoKeyboardEvent>();
    } else {
        m_location.reset();
        m_button.reset();
        m_key.reset();
    }
}

void SoMfcRenderWnd::paintFrame()
{
    if (!m_contextCreated) {
        m_area->Create(this);
        m_area->InitGL();
        // The area works in device pixels: a widget 300 wide at a ratio of 1.5 gives 450.
        const qreal dpr = devicePixelRatioF();
        m_area->Resize(qRound(width() * dpr), qRound(height() * dpr));
        m_contextCreated = true;
    }
    m_area->VisibilityChanged();
    m_area->Render();
}

static int buttonIndex(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 0;
    case Qt::RightButton: return 2;
    default: return -1;   // the middle button is not handled
    }
}

SbVec2s SoMfcRenderWnd::scenePosition(const QPointF &pos) const
{
    if (m_area->window() == this)
        return m_area->ToScenePosition(pos);
    // Until the area draws in this window, only y is flipped, with no pixel ratio: at height 200,
    // y 0 becomes 199 and y 199 becomes 0.
    return SbVec2s(short(pos.x()), short(height() - 1 - int(pos.y())));
}

void SoMfcRenderWnd::sendButton(QMouseEvent *event, bool down)
{
    const int index = buttonIndex(event->button());
    if (!m_sendEvents || index < 0) {
        // An ignored event is offered to the parent widget by Qt.
        event->ignore();
        return;
    }
    soMfcFillButtonEvent(m_button.get(), index, down, scenePosition(event->position()), event->modifiers());
    m_area->ProcessEvent(m_button.get());
}

void SoMfcRenderWnd::mousePressEvent(QMouseEvent *event) { sendButton(event, true); }

void SoMfcRenderWnd::mouseReleaseEvent(QMouseEvent *event) { sendButton(event, false); }

void SoMfcRenderWnd::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the left button's second press counts as a press.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Qt delivers this in place of the second press, so sending it as one keeps the left button's
    // presses and releases paired.
    sendButton(event, true);
}

void SoMfcRenderWnd::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_sendEvents) {
        event->ignore();
        return;
    }
    soMfcFillLocationEvent(m_location.get(), scenePosition(event->position()), event->modifiers());
    m_area->ProcessEvent(m_location.get());
}

void SoMfcRenderWnd::sendKey(QKeyEvent *event, bool down)
{
    if (!m_sendEvents) {
        event->ignore();
        return;
    }
    if (soMfcFillKeyEvent(m_key.get(), soMfcVirtualKey(event->key(), event->modifiers()), down, event->modifiers()))
        m_area->ProcessEvent(m_key.get());
}

void SoMfcRenderWnd::keyPressEvent(QKeyEvent *event) { sendKey(event, true); }

void SoMfcRenderWnd::keyReleaseEvent(QKeyEvent *event) { sendKey(event, false); }
