// How long work on a world (its writing, a walk of its nodes) lets the
// caller's event loop turn.
#pragma once

#include <atomic>
#include <functional>

class MwWritePause {
public:
    virtual ~MwWritePause() = default;
    // Called often (every node, every few pieces of text): the caller may
    // turn its loop there, so long as nothing changes the nodes meanwhile.
    virtual void step() = 0;
    // Called between coarse pieces of work (a few milliseconds each): the
    // caller's loop turns now if it has not for a while.
    virtual void stepCoarse() = 0;
    // Returns once `done` is true. Another thread sets it, then calls wake().
    virtual void waitFor(const std::atomic<bool> &done) = 0;
    // Safe from any thread.
    virtual void wake() = 0;
};

// Runs `work` on a thread of its own while `pause` waits for it (the
// caller's loop turns meanwhile); in the calling thread without a pause or
// without a thread to be had. For system calls that may take a while and
// touch no node: replacing or removing a big file.
void mwRunBeside(const std::function<void()> &work, MwWritePause *pause);
