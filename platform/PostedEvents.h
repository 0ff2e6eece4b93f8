// The private messages that windows of one feature post to each other.
#pragma once

#include <QEvent>
#include <QtGlobal>

class QObject;

enum : int {
    UserMessageBase = 0x0400,
    MsgKeyFramer3 = UserMessageBase + 3,     // key framer, copied to the key-frame view
    MsgKeyFramer5 = UserMessageBase + 5,     // key framer, copied to the key-frame view
    MsgSliderRow = UserMessageBase + 199,    // a colour-editor slider row to its parent
};

class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(int message, qintptr wParam, qintptr lParam)
        : QEvent(eventType()), message(message), wParam(wParam), lParam(lParam)
    {
    }
    static QEvent::Type eventType();

    const int message;
    const qintptr wParam;
    const qintptr lParam;
};

// Queues the message for target; it arrives as a PostedMessageEvent.
void postMessage(QObject *target, int message, qintptr wParam = 0, qintptr lParam = 0);
