// A library file open for binary reading or writing: 16-bit little-endian
// words and length-prefixed strings, with the first error remembered.
#pragma once

#include <cstdio>
#include <string>

class LibraryFile {
public:
    LibraryFile() = default;
    ~LibraryFile() { close(); }
    LibraryFile(const LibraryFile &) = delete;
    LibraryFile &operator=(const LibraryFile &) = delete;

    // mode as for fopen; the path is a path on disk.
    bool open(const std::string &diskPath, const char *mode);
    // A new file beside target ("<target>.XXXXXX") for writing; replaced over
    // the target by commit().
    bool openTemporaryBeside(const std::string &diskTarget);
    // Flushes and closes; TRUE when every write reached the file.
    bool close();
    // Closes the temporary file and renames it over its target; on failure
    // (or after an earlier error) the temporary file is deleted and the
    // target left as it was.
    bool commit();
    // Closes and deletes the temporary file.
    void discard();

    bool isOpen() const { return m_file != nullptr; }
    bool failed() const { return m_failed; }
    bool atEnd() const { return m_atEnd; }
    std::FILE *handle() const { return m_file; }

    bool readWord(short &value);
    // Reads one length-prefixed string. A length above 256 gives an empty
    // string and its bytes are skipped, so the next string stays aligned; a
    // length of 0 or below gives an empty string; a text without its zero
    // byte is cut at 255 characters. FALSE at the end of the file.
    bool readString(std::string &text);
    void writeWord(short value);
    // The word strlen + 1 and the text with its zero byte.
    void writeString(const std::string &text);
    void writeBytes(const void *data, size_t size);
    size_t readBytes(void *data, size_t size);

private:
    std::FILE *m_file = nullptr;
    std::string m_tempPath, m_target;
    bool m_failed = false;
    bool m_atEnd = false;
};
