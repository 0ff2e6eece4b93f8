// Shared helpers for the engine tests: the scene library and the scene core
// are started once for the whole test binary, and every message the core
// posts is recorded.
#pragma once

#include "core/MwMessageSink.h"

#include <string>
#include <vector>

class SoNode;
class SoSeparator;

namespace qbtest {

// Starts the scene library and the scene core and records messages (the test
// mains call it once).
void startEngine();

// Messages posted since the last clearMessages().
std::vector<MwMessage> messages();
void clearMessages();

// Parses VRML 2.0 text; the result is referenced (unref it) or nullptr.
SoSeparator *parse(const std::string &text);
// The first top-level node of a parsed text, referenced, or nullptr.
SoNode *parseOne(const std::string &text);
// Writes one node as VRML 2.0 text.
std::string write(SoNode *node);
// The text with every run of blanks and line breaks as one blank.
std::string flat(const std::string &text);
// Writes the children of a world's root group in order, as a save writes
// them (no header).
std::string writeChildren(SoNode *root);
// Runs the library's timer and delay queues once.
void drainSensors();

std::string readFile(const std::string &path);
// A fresh empty folder under the system's temporary folder.
std::string makeTempFolder();

// What a shell command prints on its standard output.
std::string commandOutput(const std::string &command);

// The shared corpus's folder: QB_CORPUS in the environment, else the one
// beside the checkout.
std::string corpusFolder();
// The world files of the shared corpus (".wrl", ".wrz", ".gz"), relative to
// corpusFolder(), in the order of its index. The corpus belongs to every
// test run: without it (empty) the calling test has failed, saying where
// the corpus was looked for.
std::vector<std::string> corpusWorlds();

}  // namespace qbtest
