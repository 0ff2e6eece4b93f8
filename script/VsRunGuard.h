// Limits that keep a runaway script from taking the program down: a bound on
// nested function activations, a bound on native stack use and an execution
// budget (loop iterations plus function calls) for one call from outside.
#pragma once

#include <cstddef>
#include <cstdint>

struct VsRunState {
    const char *stackBase = nullptr;
    std::int64_t steps = 0;
    int depth = 0;
    int stopReason = 0;   // 0 running, 1 nested too deeply, 2 ran too long
};

class VsRunGuard {
public:
    enum { MaxDepth = 1000 };
    // Deepest expression the parser accepts, as deep as its own stack lets
    // prefix operators nest (a chain of 200,000 `+` would otherwise recurse
    // 200,000 levels when it is evaluated and released).
    enum { MaxExpressionDepth = 5000 };
    static constexpr std::size_t MaxStackBytes = 2u << 20;

    // Starts a run for one call from outside; restores the previous run state
    // (a nested run from a sensor callback) when it ends.
    VsRunGuard();
    ~VsRunGuard();
    VsRunGuard(const VsRunGuard &) = delete;
    VsRunGuard &operator=(const VsRunGuard &) = delete;

    int stopReason() const { return s_state.stopReason; }

    static bool stopped() { return s_state.stopReason != 0; }
    // Counts one step (a loop iteration or a call); false when the run must stop.
    static bool step()
    {
        if (++s_state.steps > s_budget) {
            if (!s_state.stopReason)
                s_state.stopReason = 2;
            return false;
        }
        return s_state.stopReason == 0;
    }
    static bool enterCall();
    static void leaveCall() { --s_state.depth; }
    static std::size_t stackUsed();

    static std::int64_t budget() { return s_budget; }
    static void setBudget(std::int64_t steps) { s_budget = steps; }

private:
    VsRunState m_saved;
    static VsRunState s_state;
    static std::int64_t s_budget;
};
