// gzip compression and expansion of world files.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class MwWritePause;

// The most text a world may hold, plain or expanded: the largest real worlds
// hold a few hundred megabytes, while a small compressed file could expand
// into all the memory there is.
constexpr size_t kMwMaxWorldText = size_t(1) << 30;
// A size as the user reads it: "1 GiB", "64 MiB", "512 KiB", else bytes.
std::string mwSizeText(size_t bytes);

// Compresses (expand == 0) `inputPath` into `outputPath`, or expands it
// (expand != 0) into the file named like it without its compressed suffix,
// whose name is then copied into `outputPath` (which needs room for it and
// may be the same buffer as `inputPath`). Returns 0 on success and when an
// input to expand has no recognised suffix (nothing is done), 1 on error.
// A compressed file records `storedName` as its original name when given
// (a world written to a scratch file first), else the input's file name.
// `pause`, when given, is stepped between pieces of the compression.
int gzip_file(const char *inputPath, char *outputPath, int expand, const char *storedName = nullptr,
              MwWritePause *pause = nullptr);

// Puts the fixed settings in force (level 6, stored name and time, ...).
void gzip_reset_settings();

// TRUE when `data` starts with the gzip magic bytes.
bool mwIsGzipData(const char *data, size_t size);

// Expands gzip data (every member) in memory. FALSE on corrupt data, with a
// reason in `error`, and when the expansion passes `limit` bytes.
bool mwGunzip(const char *data, size_t size, std::string &out, std::string *error = nullptr,
              size_t limit = kMwMaxWorldText);
// The same, handing the expanded data to `sink` piece by piece (so that it
// need not be held whole); `sink` returns false to stop, which the result
// reports as a failure without a reason.
bool mwGunzipEach(const char *data, size_t size, const std::function<bool(const char *, size_t)> &sink,
                  std::string *error = nullptr);

// Expands gzip data fed in pieces (every member, as mwGunzipEach), so that
// neither the compressed data nor its expansion need be held whole.
class MwGunzipStream {
public:
    using Sink = std::function<bool(const char *, size_t)>;
    MwGunzipStream();
    ~MwGunzipStream();
    MwGunzipStream(const MwGunzipStream &) = delete;
    MwGunzipStream &operator=(const MwGunzipStream &) = delete;
    // Expands the next `size` bytes, handing the expansion to `sink`. FALSE
    // on corrupt data (error() says why) and when `sink` returns false
    // (error() is empty).
    bool feed(const char *data, size_t size, const Sink &sink);
    // After the last piece: FALSE when the data ends inside a member or held
    // no gzip data at all (error() says why).
    bool finish();
    const std::string &error() const { return error_; }

private:
    struct Member;
    std::unique_ptr<Member> member_;   // the member being expanded, if any
    std::string magic_;                // the first bytes of the next member
    bool anyMember_ = false;
    bool trailing_ = false;            // data after the last member, ignored
    std::string error_;
};
