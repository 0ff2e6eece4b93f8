// Shows the scene core's messages as message boxes on the main thread.
#pragma once

#include "core/MwMessageSink.h"
#include "platform/Ui.h"

class UiMessageSink : public MwMessageSink {
public:
    void post(const MwMessage &message) override;
    // The icon a box of these buttons gets when none is named.
    static MsgIcon defaultIcon(int buttons);
};
