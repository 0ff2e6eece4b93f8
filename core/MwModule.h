// Modules of the program's own (large libraries kept out of the start-up),
// loaded on first use.
#pragma once

namespace MwModule {

// Opens the module at `builtPath` (where the build put it) or, failing that,
// the file `fileName` beside the running program; nullptr when neither opens.
void *open(const char *builtPath, const char *fileName);

}  // namespace MwModule
