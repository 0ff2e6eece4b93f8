// Files that worlds and models name may come from anyone and sit in folders
// others can write: they are read only when they are regular local files,
// and opened in a way that never blocks (a FIFO or a device named by a url
// would otherwise hold the reader for good).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace MwLocalFile {

// TRUE when `path` names a regular file now: the check made before a path
// goes to a library that opens the file itself.
bool isRegular(const std::string &path);
// TRUE when something is at `path` but no regular file (a folder, FIFO,
// device or socket): a url naming it is refused rather than tried.
bool isSpecial(const std::string &path);

// A read-only descriptor of the regular file at `path` (its reads block as
// usual), or -1 with the reason in `why` ("is not a regular file",
// "cannot be opened: " and the system's word). The open itself never waits.
int open(const std::string &path, std::string *why = nullptr);

// The whole of the regular file at `path` when it holds at most `limit`
// bytes; FALSE (and `data` empty) otherwise.
bool read(const std::string &path, std::vector<unsigned char> &data, size_t limit);

}  // namespace MwLocalFile
