// The program's current folder. Relative paths (texture urls, "error.log",
// library files) are resolved against it; the process's own working
// directory is never changed.
#pragma once

#include <string>

namespace MwCurrentFolder {
// The folder (without a trailing separator, except for "/").
std::string get();
void set(const std::string &folder);
// `path` unchanged when absolute, else joined to the current folder.
std::string resolve(const std::string &path);
}  // namespace MwCurrentFolder
