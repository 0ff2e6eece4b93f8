// The scene engine never opens a window. Everything it has to tell the user
// (the texts the editor shows in message boxes) goes through this sink. Posting
// never blocks; the editor shows the messages on its main thread, tests record
// them.
#pragma once

#include <string>

struct MwMessage {
    std::string text;
    std::string caption;
    int buttons = 0;   // 0: a single OK button
};

class MwMessageSink {
public:
    virtual ~MwMessageSink() = default;
    virtual void post(const MwMessage &message) = 0;

    // Installs the process-wide sink (nullptr: messages go to stderr).
    // The sink must outlive its installation; it may be called from any thread.
    static void install(MwMessageSink *sink);
    static MwMessageSink *installed();

    static void postMessage(const std::string &text, const std::string &caption = std::string(),
                            int buttons = 0);
};
