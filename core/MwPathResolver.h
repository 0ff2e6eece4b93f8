// Resolves the urls that worlds name (textures, inlines, sounds, scripts).
// A relative path is taken relative to the folder of the world being read
// (the reader keeps a per-thread stack of base folders while it reads), or,
// outside a read, to the folder of the node's document (a hook the editor
// fills), then looked up in the scene library's search list. The process's
// working directory is never changed.
#pragma once

#include <string>

class SoNode;

namespace MwPathResolver {

// The full path of `url`, or the url itself when nothing was found
// (callers then fail to open it). "file:" prefixes are removed.
std::string resolve(const std::string &url, const SoNode *node = nullptr);

// Base folders of the worlds being read on this thread.
void pushBaseFolder(const std::string &folder);
void popBaseFolder();
std::string currentBaseFolder();   // empty outside a read

// The folder of the document that holds `node` (empty when unknown).
using DocumentFolderFn = std::string (*)(const SoNode *node);
void setDocumentFolderHook(DocumentFolderFn fn);

// RAII helper for readers.
struct BaseFolderScope {
    explicit BaseFolderScope(const std::string &worldPath);
    ~BaseFolderScope();
    // The folder part of a path (the current folder for a bare name).
    static std::string folderOf(const std::string &path);
};

}  // namespace MwPathResolver
