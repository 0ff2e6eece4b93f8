// Shows the scene core's messages as message boxes on the main thread.
#pragma once

#include "core/MwMessageSink.h"
#include "platform/Ui.h"

#include <QString>
#include <functional>

class UiMessageSink : public MwMessageSink {
public:
    void post(const MwMessage &message) override;
    // Asked on the main thread before a message is shown; true keeps the
    // box back (the application tells read messages with the outcome of
    // the open that caused them).
    static std::function<bool(const QString &text)> holdBack;
    // The icon a box of these buttons gets when none is named.
    static MsgIcon defaultIcon(int buttons);
};
