// Modules of the program's own (large libraries kept out of the start-up),
// loaded on first use.
#pragma once

namespace MwModule {

// The folder below the program's own where the program's modules are
// installed: PREFIX/bin/qbbuild loads PREFIX/lib/qbbuild/<module>.
constexpr const char *kInstallFolder = "../lib/qbbuild/";

// Opens the module `fileName` from beside the running program or, failing
// that, from the install folder above; nullptr when neither opens. No other
// place is looked in: a path fixed at build time names a folder that on
// another machine may be anyone's.
void *open(const char *fileName);

}  // namespace MwModule
