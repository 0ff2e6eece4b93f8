/*
 * Queues each message to the application object's thread, so post returns before the box appears,
 * even when called on that thread. Without an application object the message is dropped.
 */
#include "app/UiMessageSink.h"

#include <QCoreApplication>
#include <QMetaObject>

std::function<bool(const QString &)> UiMessageSink::holdBack;

MsgIcon UiMessageSink::defaultIcon(int buttons)
{
    return buttons == MsgYesNo || buttons == MsgYesNoCancel ? MsgIcon::Question
                                                            : MsgIcon::Exclamation;
}

void UiMessageSink::post(const MwMessage &message)
{
    const QString text = QString::fromStdString(message.text);
    const QString caption = QString::fromStdString(message.caption);
    const int buttons = message.buttons;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [text, caption, buttons] {
        // Only plain OK messages can be held back; those offering a choice are shown without
        // asking holdBack.
        if (buttons == MsgOk && holdBack && holdBack(text))
            return;
        showMessage(text, defaultIcon(buttons), buttons, caption);
    }, Qt::QueuedConnection);
}
