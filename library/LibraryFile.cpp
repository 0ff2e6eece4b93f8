/*
 * Reads and writes the words and strings of a library file over stdio, and replaces a file as a
 * whole through a temporary one. Errors are remembered, not reported at each write: after the
 * first, writeBytes drops further data and close or commit returns FALSE. A temporary file must be
 * ended with commit or discard, since the destructor merely closes it.
 */
#include "library/LibraryFile.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kStringBuffer = 256;
}

bool LibraryFile::open(const std::string &diskPath, const char *mode)
{
    close();
    m_failed = m_atEnd = false;
    m_file = std::fopen(diskPath.c_str(), mode);
    return m_file != nullptr;
}

bool LibraryFile::openTemporaryBeside(const std::string &diskTarget)
{
    close();
    m_failed = m_atEnd = false;
    std::string pattern = diskTarget + ".XXXXXX";
    // The temporary file lies in the target's own folder, hence on the same file system, which the
    // rename in commit needs. mkstemp creates it readable by its owner alone, so the permissions
    // are set below.
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    m_file = fdopen(fd, "wb+");
    if (!m_file) {
        ::close(fd);
        std::remove(pattern.c_str());
        return false;
    }
    // The new file gets the old one's permissions, or the usual ones.
    struct stat st;
    if (::stat(diskTarget.c_str(), &st) == 0) {
        fchmod(fd, st.st_mode & 07777);
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // 0666 & ~022 = 0644.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    m_tempPath = pattern;
    m_target = diskTarget;
    return true;
}

bool LibraryFile::close()
{
    if (!m_file)
        return !m_failed;
    // Buffered data may fail as late as here, on a full disk for example, so success is known only
    // after the flush and the close.
    if (std::fflush(m_file) != 0 || std::ferror(m_file))
        m_failed = true;
    if (std::fclose(m_file) != 0)
        m_failed = true;
    m_file = nullptr;
    return !m_failed;
}

bool LibraryFile::commit()
{
    // close also returns FALSE for an error remembered from an earlier write, so an incomplete
    // file is never renamed over the target.
    const bool ok = close() && !m_tempPath.empty() && std::rename(m_tempPath.c_str(), m_target.c_str()) == 0;
    if (!ok && !m_tempPath.empty())
        std::remove(m_tempPath.c_str());
    m_tempPath.clear();
    return ok;
}

void LibraryFile::discard()
{
    close();
    if (!m_tempPath.empty())
        std::remove(m_tempPath.c_str());
    m_tempPath.clear();
}

size_t LibraryFile::readBytes(void *data, size_t size)
{
    if (!m_file)
        return 0;
    const size_t n = std::fread(data, 1, size, m_file);
    if (n < size) {
        if (std::feof(m_file))
            m_atEnd = true;
        else
            m_failed = true;
    }
    return n;
}

void LibraryFile::writeBytes(const void *data, size_t size)
{
    if (!m_file || m_failed)
        return;
    if (std::fwrite(data, 1, size, m_file) != size)
        m_failed = true;
}

bool LibraryFile::readWord(short &value)
{
    unsigned char b[2];
    if (readBytes(b, 2) != 2)
        return false;
    // The low byte comes first: 34 12 gives 0x1234, and FF FF gives -1.
    value = short(uint16_t(b[0] | (b[1] << 8)));
    return true;
}

void LibraryFile::writeWord(short value)
{
    const uint16_t v = uint16_t(value);
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)};
    writeBytes(b, 2);
}

bool LibraryFile::readString(std::string &text)
{
    text.clear();
    short length = 0;
    if (!readWord(length))
        return false;
    if (length <= 0)
        return true;
    if (length > kStringBuffer) {
        if (std::fseek(m_file, length, SEEK_CUR) != 0) {
            m_failed = true;
            return false;
        }
        return true;
    }
    char buffer[kStringBuffer];
    const size_t n = readBytes(buffer, size_t(length));
    if (n < size_t(length))
        return false;
    const void *zero = std::memchr(buffer, 0, n);
    size_t end = zero ? size_t(static_cast<const char *>(zero) - buffer) : n;
    if (end > kStringBuffer - 1)
        end = kStringBuffer - 1;
    text.assign(buffer, end);
    return true;
}

void LibraryFile::writeString(const std::string &text)
{
    // The stored length includes the zero byte: "abc" becomes 04 00 61 62 63 00.
    writeWord(short(text.size() + 1));
    writeBytes(text.c_str(), text.size() + 1);
}
