// Files that worlds and models name may come from anyone and sit in folders
// others can write: they are read only when they are regular local files,
// and opened in a way that never blocks (a FIFO or a device named by a url
// would otherwise hold the reader for good).
#pragma once

#include <cstddef>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace MwLocalFile {

// A read-only descriptor of the regular file at `path` (its reads block as
// usual); -1 when it cannot be opened (errno says why), -2 when it is no
// regular file. The open itself never waits (without O_NONBLOCK the open of
// a FIFO waits for a writer). Inline for the modules, which link no core
// library.
inline int openRegular(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -2;
    }
    return fd;
}

// TRUE when `path` names a regular file now: the check made before a path
// goes to a library that opens the file itself.
bool isRegular(const std::string &path);
// TRUE when something is at `path` but no regular file (a folder, FIFO,
// device or socket): a url naming it is refused rather than tried.
bool isSpecial(const std::string &path);

// The same, -1 on failure with the reason in `why` ("is not a regular
// file", "cannot be opened: " and the system's word).
int open(const std::string &path, std::string *why = nullptr);

// The whole of the regular file at `path` when it holds at most `limit`
// bytes; FALSE (and `data` empty) otherwise.
bool read(const std::string &path, std::vector<unsigned char> &data, size_t limit);

}  // namespace MwLocalFile
