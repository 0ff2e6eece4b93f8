/*
 * Wraps a message and its two parameters in an event, which Qt's queue then owns; a null target
 * gets none.
 */
#include "platform/PostedEvents.h"

#include <QCoreApplication>

QEvent::Type PostedMessageEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void postMessage(QObject *target, int message, qintptr wParam, qintptr lParam)
{
    if (target)
        QCoreApplication::postEvent(target, new PostedMessageEvent(message, wParam, lParam));
}
