/*
 * Hands each message to the one installed sink, or prints its text to stderr when there is none.
 */
#include "core/MwMessageSink.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<MwMessageSink *> g_sink{nullptr};
}

void MwMessageSink::install(MwMessageSink *sink) { g_sink.store(sink); }

MwMessageSink *MwMessageSink::installed() { return g_sink.load(); }

void MwMessageSink::postMessage(const std::string &text, const std::string &caption, int buttons)
{
    MwMessage m;
    m.text = text;
    m.caption = caption;
    m.buttons = buttons;
    // Loaded once, so the sink tested is the sink called.
    if (MwMessageSink *s = g_sink.load())
        s->post(m);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}
