// Values that the editor's documents and views hand down to the nodes that
// draw textures and play media.
#pragma once

#include <atomic>

namespace MwDocumentState {

// Display-list sharing mode of the 3-D views: read once from the profile at
// start-up (-1 when the profile has no value), set to 1 by every view whose
// rendering context shares display lists with the others. When it holds 3 at
// the construction of a texture node, texture objects are switched off for
// the rest of the run.
inline std::atomic<int> shareListMode{-1};

// A document's run-mode word: an int the document owns, 5 while the document
// is in test mode and 0 otherwise. A node that plays media keeps a pointer to
// the word of its own document; the node's tree item sets that pointer when it
// builds the node's field items and clears it (NULL) when it goes away.
enum RunMode : int { kRunModeEdit = 0, kRunModeTest = 5 };

// TRUE when `runMode` points at a word that says test mode.
inline bool inTestMode(const int *runMode) { return runMode && *runMode == kRunModeTest; }

}  // namespace MwDocumentState
