/*
 * Tells regular local files from everything else and reads one whole into memory; reading goes
 * through open, which leaves the non-blocking open and the type check to openRegular.
 */
#include "core/MwLocalFile.h"

#include <cerrno>
#include <cstring>

bool MwLocalFile::isRegular(const std::string &path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MwLocalFile::isSpecial(const std::string &path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

int MwLocalFile::open(const std::string &path, std::string *why)
{
    const int fd = openRegular(path.c_str());
    if (fd < 0 && why)
        *why = fd == -2 ? "is not a regular file" : std::string("cannot be opened: ") + std::strerror(errno);
    return fd < 0 ? -1 : fd;
}

bool MwLocalFile::read(const std::string &path, std::vector<unsigned char> &data, size_t limit)
{
    data.clear();
    const int fd = open(path);
    if (fd < 0)
        return false;
    struct stat st;
    // The size is checked before memory is taken, so a file over the limit costs no more than the
    // fstat.
    bool ok = ::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) <= limit;
    if (ok) {
        data.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            // A file that shrank since the fstat ends early (n is 0): got stays below the size and
            // the read fails.
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        ok = got == data.size();
    }
    ::close(fd);
    if (!ok)
        data.clear();
    return ok;
}
