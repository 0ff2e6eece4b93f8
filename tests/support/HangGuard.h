// How long a test waits for what the screen, a window or a file shows
// before it counts the program as hung. A guard, not a speed asked of the
// program: a machine with every core busy may take many seconds over one
// step. Well under ctest's limit for a whole test binary.
#pragma once

namespace qbtest {

constexpr int kHangGuardMs = 60000;

}  // namespace qbtest
