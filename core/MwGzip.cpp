/*
 * Compresses files to gzip and expands gzip data, in memory, piece by piece or from file to file.
 * gzip_file is the file entry point: it resets the shared settings, then either hands over to
 * compress or finds the input, expands it through mwGunzip and writes the result beside it.
 * Expansion goes through MwGunzipStream, which takes input in pieces of any division and passes
 * text to a sink; mwGunzipEach runs it over one block and mwGunzip adds a size limit. A stream
 * needs its feed calls in order, then finish, which tells whether the data ended properly.
 */
#include "core/MwGzip.h"
#include "core/MwWritePause.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Settings {
    const char *programName;
    int level;
    bool textMode;
};
// Zero until gzip_reset_settings fills it, which gzip_file does at the start of each call, so a
// change made beforehand does not last into the call.
Settings g_settings;

// No entry is the ending of another, so their order does not affect which one matches.
const char *const kSuffixes[] = {".gz", ".z", ".taz", ".tgz", "-gz", ".wrl", ".wrz", "-z", "_z"};

bool endsWithNoCase(const std::string &s, const char *suffix)
{
    const size_t n = std::strlen(suffix);
    if (s.size() <= n)
        return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    // At least one character other than '/' before the suffix.
    return s[s.size() - n - 1] != '/';
}

// The expanded name of `path`, or empty when it has no recognised suffix.
std::string expandedName(const std::string &path)
{
    for (const char *suffix : kSuffixes) {
        if (!endsWithNoCase(path, suffix))
            continue;
        // "a/world.wrz" gives "a/world", while "a/set.tgz" gives "a/set.tar".
        std::string base = path.substr(0, path.size() - std::strlen(suffix));
        if (std::strcmp(suffix, ".tgz") == 0 || std::strcmp(suffix, ".taz") == 0)
            base += ".tar";
        return base;
    }
    return std::string();
}

bool isRegularFile(const std::string &path, struct stat *st)
{
    return ::stat(path.c_str(), st) == 0 && S_ISREG(st->st_mode);
}

// Reads a file whole, a megabyte at a time, with `pause` stepped between.
bool readWhole(const std::string &path, std::string &data, MwWritePause *pause = nullptr)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    data.clear();
    constexpr size_t kChunk = size_t(1) << 20;
    // Room for the last, empty read too: growing the string past its room
    // would copy the whole file at once.
    struct stat st;
    // For a file of 2.5 MiB the last, empty read resizes the string to 3.5 MiB, which is just the
    // room reserved here.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        data.reserve(static_cast<size_t>(st.st_size) + kChunk);
    bool ok = true;
    for (;;) {
        const size_t at = data.size();
        data.resize(at + kChunk);
        const ssize_t n = ::read(fd, &data[at], kChunk);
        // Cuts the string back to what was really read; after an interrupted read that is nothing,
        // so the retry starts at the same place.
        data.resize(at + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Zero bytes means the end of the file, and a negative count means a read error.
            ok = n == 0;
            break;
        }
        if (pause)
            pause->stepCoarse();
    }
    ::close(fd);
    return ok;
}

void report(const std::string &input, const char *text)
{
    std::fprintf(stderr, "\n%s: %s: %s\n", g_settings.programName, input.c_str(), text);
}

// Opens `output` as a new file in `f`; FALSE (reported) when it cannot be
// made.
bool createNew(const std::string &output, std::ofstream &f)
{
    ::unlink(output.c_str());
    // The old name has been unlinked, so this makes a separate file: a process that has the
    // earlier one open keeps its contents.
    f.open(output, std::ios::binary | std::ios::trunc);
    if (!f)
        report(output, "cannot create");
    return bool(f);
}

// Writes `size` bytes as a new `output`. FALSE when it cannot be made
// (reported) or written in full (removed).
bool writeWhole(const std::string &output, const char *bytes, size_t size)
{
    std::ofstream f;
    if (!createNew(output, f))
        return false;
    f.write(bytes, static_cast<std::streamsize>(size));
    // Closing flushes the buffered bytes, so a full disk may show only now; the check has to come
    // after it.
    f.close();
    if (!f) {
        ::unlink(output.c_str());
        return false;
    }
    return true;
}

int compress(const std::string &input, const std::string &output, const char *storedName, MwWritePause *pause)
{
    struct stat st;
    if (!isRegularFile(input, &st)) {
        report(input, "No such file or directory");
        return 1;
    }
    std::string data;
    if (!readWhole(input, data, pause)) {
        report(input, "cannot read");
        return 1;
    }
    if (g_settings.textMode) {   // CR LF pairs become LF, in place
        // `kept` never passes i, so no byte is overwritten before it is read. "a\r\nb" shrinks
        // from 4 bytes to 3, and a CR without a LF after it stays.
        size_t kept = 0;
        for (size_t i = 0; i < data.size(); i++) {
            if (!(data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n'))
                data[kept++] = data[i];
            if (pause && i % (size_t(1) << 20) == 0)
                pause->stepCoarse();
        }
        data.resize(kept);
    }

    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&zs, g_settings.level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return 1;
    const size_t slash = input.find_last_of('/');
    // Without a stored name the last part of the path is used: "a/b/w.wrl" is stored as "w.wrl".
    std::string base = storedName ? std::string(storedName)
                       : slash == std::string::npos ? input : input.substr(slash + 1);
    gz_header header{};
    header.name = reinterpret_cast<Bytef *>(&base[0]);
    header.time = static_cast<uLong>(st.st_mtime);
    header.os = 3;
    // zlib keeps the pointer and reads the header during deflate, so `header` and `base` must
    // outlive the loop below.
    deflateSetHeader(&zs, &header);

    // The compressed world goes to the file as it comes, in pieces of
    // about a millisecond's work each with a pause between: no buffer the
    // size of the world is filled (and its pages touched) first.
    std::ofstream f;
    if (!createNew(output, f)) {
        deflateEnd(&zs);
        return 1;
    }
    constexpr size_t kPiece = 64 * 1024;
    std::vector<char> piece(kPiece);
    size_t at = 0;
    int rc;
    do {
        const size_t n = std::min(kPiece, data.size() - at);
        zs.next_in = reinterpret_cast<Bytef *>(data.data() + at);
        zs.avail_in = static_cast<uInt>(n);
        at += n;
        // The piece that reaches the end carries Z_FINISH. 150000 bytes go in as 65536, 65536 and
        // 18928, the last one finishing; empty data still gets one finishing pass and so gives a
        // valid file.
        const int flush = at == data.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = reinterpret_cast<Bytef *>(piece.data());
            zs.avail_out = static_cast<uInt>(kPiece);
            rc = deflate(&zs, flush);
            f.write(piece.data(), static_cast<std::streamsize>(kPiece - zs.avail_out));
        } while (rc == Z_OK && zs.avail_out == 0);
        if (pause && at < data.size())
            pause->stepCoarse();
    } while (at < data.size() && (rc == Z_OK || rc == Z_BUF_ERROR) && f);
    deflateEnd(&zs);
    f.close();
    // Only Z_STREAM_END shows that the trailer was produced, and only the closed stream shows that
    // it was written. A partial output is removed.
    if (rc != Z_STREAM_END || !f) {
        ::unlink(output.c_str());
        if (!f)
            report(output, "write error");
        else
            report(input, "compression failed");
        return 1;
    }
    return 0;
}

}  // namespace

void gzip_reset_settings()
{
    g_settings.programName = "QbBuild.exe";
    g_settings.level = 6;
    g_settings.textMode = true;
}

bool mwIsGzipData(const char *data, size_t size)
{
    // The size is tested first, so data shorter than two bytes is not read.
    return size >= 2 && static_cast<unsigned char>(data[0]) == 0x1f && static_cast<unsigned char>(data[1]) == 0x8b;
}

std::string mwSizeText(size_t bytes)
{
    static const char *const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    std::string unit = "bytes";
    for (const char *u : kUnits) {
        // Divides only while nothing is lost: 536870912 becomes "512 MiB", but 1536 stays "1536
        // bytes".
        if (bytes == 0 || bytes % 1024 != 0)
            break;
        bytes /= 1024;
        unit = u;
    }
    return std::to_string(bytes) + " " + unit;
}

bool mwGunzip(const char *data, size_t size, std::string &out, std::string *error, size_t limit)
{
    out.clear();
    const bool ok = mwGunzipEach(
        data, size,
        [&out, limit](const char *piece, size_t n) {
            // out.size() never exceeds the limit, so the subtraction cannot wrap, as adding n to
            // the size could. With a limit of 100 and 60 bytes held, a piece of 50 is refused
            // because only 40 fit.
            if (n > limit - out.size())
                return false;
            out.append(piece, n);
            return true;
        },
        error);
    // An empty error after a failure means that the sink above refused a piece; feed sets a text
    // for bad data.
    if (!ok && error && error->empty())
        *error = "expands to more than " + mwSizeText(limit) + " of text, the most a world may hold";
    return ok;
}

struct MwGunzipStream::Member {
    z_stream zs{};
    std::vector<char> chunk = std::vector<char>(1 << 16);
    // Runs on every way out of a member, including a failed inflateInit2, where inflateEnd finds
    // no state and does nothing.
    ~Member() { inflateEnd(&zs); }
};

// Defined here because destroying member_ needs the complete Member type.
MwGunzipStream::MwGunzipStream() = default;
MwGunzipStream::~MwGunzipStream() = default;

// Returns true when the piece is used up or the rest is ignored, and false on bad data or a
// refusal by the sink. Between members it gathers two magic bytes in magic_, which may arrive in
// separate calls; within one it inflates into the member's chunk.
bool MwGunzipStream::feed(const char *data, size_t size, const Sink &sink)
{
    while (size > 0 && !trailing_) {
        if (!member_) {
            // A member begins with the magic bytes; anything else after the
            // last member is left alone.
            while (magic_.size() < 2 && size > 0) {
                magic_ += *data++;
                size--;
            }
            if (magic_.size() < 2)
                return true;
            if (!mwIsGzipData(magic_.data(), magic_.size())) {
                trailing_ = true;
                return true;
            }
            member_ = std::make_unique<Member>();
            if (inflateInit2(&member_->zs, 15 + 16) != Z_OK) {
                member_.reset();
                error_ = "cannot start expansion";
                return false;
            }
            anyMember_ = true;
            // The magic bytes belong to the member but have left `data`, so they are fed to the
            // new inflater first. With member_ set, the inner call goes straight to inflating and
            // does not recurse further. magic_ is emptied for the next member.
            const std::string magic = std::move(magic_);
            magic_.clear();
            if (!feed(magic.data(), magic.size(), sink))
                return false;
            continue;
        }
        z_stream &zs = member_->zs;
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        zs.avail_in = static_cast<uInt>(size);
        int rc = Z_OK;
        for (;;) {
            zs.next_out = reinterpret_cast<Bytef *>(member_->chunk.data());
            zs.avail_out = static_cast<uInt>(member_->chunk.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            const size_t produced = member_->chunk.size() - zs.avail_out;
            // Output is delivered before rc is examined, so the last bytes of a member are not
            // lost.
            if (produced > 0 && !sink(member_->chunk.data(), produced)) {
                // The empty text marks a refusal by the sink, which mwGunzip relies on.
                error_.clear();
                return false;
            }
            if (rc == Z_STREAM_END)
                break;
            // Spare output room shows that zlib holds nothing back. With a full chunk, more text
            // may be waiting even though the input is used up, so the loop goes round again.
            if ((rc == Z_OK || rc == Z_BUF_ERROR) && zs.avail_in == 0 && zs.avail_out != 0)
                return true;   // the member goes on in the next piece
            if (rc != Z_OK) {
                error_ = "invalid compressed data";
                return false;
            }
        }
        // What inflate left over lies after this member: if it ends 40 bytes into a piece of 100,
        // the other 60 are checked for a new magic.
        const size_t used = size - zs.avail_in;
        member_.reset();
        data += used;
        size -= used;
    }
    return true;
}

bool MwGunzipStream::finish()
{
    // A member is dropped at its end, so one still present was cut short.
    if (member_) {
        error_ = "unexpected end of compressed data";
        return false;
    }
    // Covers empty input and a single byte still waiting in magic_.
    if (!anyMember_) {
        error_ = "not in gzip format";
        return false;
    }
    return true;
}

bool mwGunzipEach(const char *data, size_t size, const std::function<bool(const char *, size_t)> &sink,
                  std::string *error)
{
    MwGunzipStream stream;
    // finish is skipped after a failed feed; otherwise the member left open would replace feed's
    // error with "unexpected end".
    const bool ok = stream.feed(data, size, sink) && stream.finish();
    if (!ok && error)
        *error = stream.error();
    return ok;
}

// Returns 0 on success and 1 on failure. When compressing, outputPath names the file to write;
// when expanding, it receives the name of the file made.
int gzip_file(const char *inputPath, char *outputPath, int expand, const char *storedName, MwWritePause *pause)
{
    gzip_reset_settings();
    if (!inputPath || !outputPath)
        return 1;
    std::string input = inputPath;
    if (!expand)
        return compress(input, outputPath, storedName, pause);

    struct stat st;
    if (!isRegularFile(input, &st)) {
        bool found = false;
        // Only a name without a recognised suffix is tried with one added, so "world" may find
        // "world.gz". The stat data then describes the file found, whose permissions the output
        // takes on.
        if (expandedName(input).empty()) {
            for (const char *s : {".gz", ".z", "-z", ".Z"}) {
                if (isRegularFile(input + s, &st)) {
                    input += s;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            report(input, "No such file or directory");
            return 1;
        }
    }
    const std::string output = expandedName(input);
    // A file without a recognised suffix is left as it is, and outputPath is not written.
    if (output.empty())
        return 0;

    std::string data, text, why;
    if (!readWhole(input, data)) {
        report(input, "cannot read");
        return 1;
    }
    if (!mwIsGzipData(data.data(), data.size())) {
        report(input, "not in gzip format");
        return 1;
    }
    if (!mwGunzip(data.data(), data.size(), text, &why)) {
        report(input, why.c_str());
        return 1;
    }
    if (!writeWhole(output, text.data(), text.size()))
        return 1;
    ::chmod(output.c_str(), st.st_mode & 07777);
    std::memcpy(outputPath, output.c_str(), output.size() + 1);
    return 0;
}
