/*
 * Keeps the limits for one script run in static state: the constructor saves the current state and
 * starts a new one, and the destructor puts the old one back, so nested guards must end in reverse
 * order.
 */
#include "script/VsRunGuard.h"

VsRunState VsRunGuard::s_state;
std::int64_t VsRunGuard::s_budget = 50000000;

VsRunGuard::VsRunGuard() : m_saved(s_state)
{
    s_state = VsRunState();
    s_state.stackBase = static_cast<const char *>(__builtin_frame_address(0));
}

VsRunGuard::~VsRunGuard() { s_state = m_saved; }

static std::size_t stackUsedFrom(const char *base)
{
    auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    auto top = reinterpret_cast<std::uintptr_t>(base);
    return top > here ? top - here : 0;
}

std::size_t VsRunGuard::stackUsed() { return s_state.stackBase ? stackUsedFrom(s_state.stackBase) : 0; }

bool VsRunGuard::enterCall()
{
    // Counted even when the call is refused, so leaveCall() balances either outcome.
    ++s_state.depth;
    if (s_state.stopReason)
        return false;
    if (s_state.depth > MaxDepth
        || stackUsed() > MaxStackBytes) {
        s_state.stopReason = 1;
        return false;
    }
    return step();
}
