#include "nodes/MwGifReader.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Images above this many pixels are refused before anything is allocated:
// the 16-bit sides of a descriptor allow 4 G pixels, far beyond any texture.
constexpr std::size_t kMaxGifPixels = std::size_t(1) << 26;

constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

// ---------------------------------------------------------------------------
// Byte stream over the caller's buffer.

class GifStream {
public:
    GifStream(const unsigned char *data, int size) : m_data(data), m_size(data ? size : 0) {}

    int getc()
    {
        if (m_size > 0 && m_pos < m_size && !m_error)
            return m_data[m_pos++];
        m_error = true;
        return -1;
    }

    bool atEnd() const { return m_size <= 0 || m_pos >= m_size || m_error; }

    // Moves n bytes on; at most to the end of the data.
    void skip(int n) { m_pos = n < m_size - m_pos ? m_pos + n : m_size; }

    // Copies count items of itemSize bytes; returns the number of whole items copied.
    int read(unsigned char *buffer, int itemSize, int count)
    {
        int total = itemSize * count;
        int copied = 0;
        while (copied < total) {
            int c = getc();
            if (c < 0)
                break;
            buffer[copied++] = static_cast<unsigned char>(c);
        }
        return itemSize > 0 ? copied / itemSize : 0;
    }

private:
    const unsigned char *m_data;
    int m_size;
    int m_pos = 0;
    bool m_error = false;
};

// ---------------------------------------------------------------------------
// Variable-width codes from the data sub-blocks of an image.

class GifCodeReader {
public:
    explicit GifCodeReader(GifStream &stream) : m_stream(stream) {}

    void setWidth(int bits) { m_width = bits; }

    // Next code, least significant bit first; -1 when the data have ended.
    int readCode()
    {
        int code = 0;
        for (int bit = 0; bit < m_width; ++bit) {
            m_mask <<= 1;
            if (m_mask > 128) {
                m_mask = 1;
                int b = nextByte();
                if (b < 0)
                    return -1;
                m_byte = b;
            }
            if (m_byte & m_mask)
                code |= 1 << bit;
        }
        return code;
    }

private:
    // Next byte of the current sub-block, reading the next sub-block when it is
    // used up; -1 at the block terminator or the end of the data, and for good
    // after that, so that nothing past the image data is taken as codes. A last
    // sub-block cut short by the end of the data still gives what it holds.
    int nextByte()
    {
        if (m_blockPos >= m_blockLength) {
            int length = m_ended ? -1 : m_stream.getc();
            if (length < 1) {
                m_ended = true;
                return -1;
            }
            m_blockLength = m_stream.read(m_block, 1, length);
            m_blockPos = 0;
            if (m_blockLength < length)
                m_ended = true;
            if (m_blockLength == 0)
                return -1;
        }
        return m_block[m_blockPos++];
    }

    GifStream &m_stream;
    unsigned char m_block[255];
    int m_blockLength = 0;
    int m_blockPos = 0;
    int m_width = 0;
    int m_byte = 0;
    int m_mask = 128;
    bool m_ended = false;
};

// ---------------------------------------------------------------------------
// LZW decoder of one image.

class GifLzwDecoder {
public:
    GifLzwDecoder(GifStream &stream, int minCodeSize)
        : m_reader(stream), m_minCodeSize(minCodeSize), m_clearCode(1 << minCodeSize),
          m_endCode(m_clearCode + 1), m_firstFree(m_clearCode + 2)
    {}

    static bool validCodeSize(int minCodeSize) { return minCodeSize >= 1 && minCodeSize <= 8; }

    // True once the data have ended (or were damaged) and no pixel is left.
    bool exhausted() const { return m_finished && m_stackFill == 0; }

    void restart()
    {
        reset();
        int code;
        do {
            code = m_reader.readCode();
        } while (code == m_clearCode);
        if (code < 0 || code == m_endCode) {
            finish();
            return;
        }
        if (code > m_clearCode) {   // no string is defined yet
            finish();
            return;
        }
        m_oldCode = code;
        m_firstPixel = code;
        push(code);
    }

    // Fills line with the next pixels, at most length of them; returns how
    // many it filled. Pixels cut off at the end of a line start the next one.
    int readLine(unsigned char *line, int length)
    {
        int filled = drain(line, 0, length);
        while (filled < length && !m_finished) {
            int code = m_reader.readCode();
            if (code < 0 || code == m_endCode) {
                finish();
                break;
            }
            if (code == m_clearCode) {
                restart();
                filled = drain(line, filled, length);
                continue;
            }
            if (code > m_nextFree) {
                finish();
                break;
            }
            int c = code;
            if (code == m_nextFree) {   // the old string followed by its own first pixel
                push(m_firstPixel);
                c = m_oldCode;
            }
            while (c >= m_firstFree && !m_finished) {
                push(m_suffix[c]);
                c = m_prefix[c];
            }
            if (m_finished)
                break;
            push(c);
            // A full table stays as it is until the encoder sends a clear code.
            if (m_nextFree < kTableSize) {
                m_suffix[m_nextFree] = static_cast<unsigned char>(c);
                m_prefix[m_nextFree] = static_cast<std::uint16_t>(m_oldCode);
                ++m_nextFree;
                if (m_nextFree >= m_limit && m_width < kMaxCodeBits) {
                    ++m_width;
                    m_limit <<= 1;
                    m_reader.setWidth(m_width);
                }
            }
            m_firstPixel = c;
            m_oldCode = code;
            filled = drain(line, filled, length);
        }
        return filled;
    }

private:
    void reset()
    {
        m_width = m_minCodeSize + 1;
        m_limit = 1 << m_width;
        m_nextFree = m_firstFree;
        m_reader.setWidth(m_width);
        for (int i = 0; i < m_clearCode; ++i) {
            m_suffix[i] = static_cast<unsigned char>(i);
            m_prefix[i] = 0;
        }
    }

    void push(int pixel)
    {
        if (m_stackFill >= kTableSize) {
            finish();
            return;
        }
        m_stack[m_stackFill++] = static_cast<unsigned char>(pixel);
    }

    int drain(unsigned char *line, int filled, int length)
    {
        while (m_stackFill > 0 && filled < length)
            line[filled++] = m_stack[--m_stackFill];
        return filled;
    }

    // Damaged or ended data: nothing more is decoded.
    void finish() { m_finished = true; }

    GifCodeReader m_reader;
    int m_minCodeSize;
    int m_clearCode;
    int m_endCode;
    int m_firstFree;
    int m_width = 0;
    int m_limit = 0;
    int m_nextFree = 0;
    int m_oldCode = 0;
    int m_firstPixel = 0;
    bool m_finished = false;
    std::array<std::uint16_t, kTableSize> m_prefix{};
    std::array<unsigned char, kTableSize> m_suffix{};
    std::array<unsigned char, kTableSize> m_stack{};
    int m_stackFill = 0;
};

// ---------------------------------------------------------------------------
// One read.

struct GifColorTable {
    bool present = false;
    int count = 0;
    // Always 256 entries; those beyond count stay black.
    std::array<unsigned char, 256 * 3> rgb{};
};

struct GifRead {
    explicit GifRead(const unsigned char *data, int size) : stream(data, size) {}

    GifStream stream;
    bool transparent = false;
    int transparentIndex = 0;
    GifColorTable globalTable;
    GifColorTable localTable;
    unsigned char *pixels = nullptr;   // the output, owned until it is handed out
    int components = 3;
    int width = 0;
    int height = 0;
    int interlacePass = 0;
    int interlaceRow = -8;
    const char *error = nullptr;

    bool gifError(const char *message)
    {
        error = message;
        std::free(pixels);
        pixels = nullptr;
        return false;
    }

    bool readColorTable(GifColorTable &table, int packed, const char *readError)
    {
        table.present = true;
        table.count = 1 << ((packed & 7) + 1);
        for (int i = 0; i < table.count * 3; ++i) {
            int c = stream.getc();
            table.rgb[i] = static_cast<unsigned char>(c < 0 ? 0 : c);
        }
        if (stream.atEnd())
            return gifError(readError);
        return true;
    }

    void skipGifSubBlocks()
    {
        for (;;) {
            int n = stream.getc();
            if (n <= 0)
                return;
            stream.skip(n);
        }
    }

    bool readGifExtension()
    {
        unsigned char header[13];
        int label = stream.getc();
        switch (label) {
        case 0x01:   // plain text
            if (stream.read(header, 1, 13) != 13)
                return gifError("Error reading GIF text extension");
            break;
        case 0xF9:   // graphic control
            if (stream.read(header, 1, 5) != 5)
                return gifError("Error reading GIF control extension");
            if (header[1] & 1) {
                transparent = true;
                transparentIndex = header[4];
            }
            break;
        case 0xFE:   // comment
            break;
        case 0xFF:   // application
            if (stream.read(header, 1, 12) != 12)
                return gifError("Error reading GIF application extension");
            break;
        default:     // unknown extensions are passed over
            break;
        }
        skipGifSubBlocks();
        return true;
    }

    int nextInterlacedRow()
    {
        static const int step[4] = {8, 8, 4, 2};
        static const int start[4] = {0, 4, 2, 1};
        interlaceRow += step[interlacePass];
        while (interlaceRow >= height && interlacePass < 3) {
            ++interlacePass;
            interlaceRow = start[interlacePass];
        }
        return interlaceRow;
    }

    // Converts the first `count` indices of a decoded line into output row `row`.
    void putRow(int row, const unsigned char *line, int count, unsigned flags)
    {
        if (row < 0 || row >= height)
            return;
        if (flags & kGifBottomUp)
            row = height - 1 - row;
        const GifColorTable &table = localTable.present ? localTable : globalTable;
        const bool bgr = flags & kGifBgrOrder;
        unsigned char *out = pixels + std::size_t(row) * std::size_t(width) * std::size_t(components);
        for (int x = 0; x < count; ++x, out += components) {
            const int i = line[x];
            const unsigned char *rgb = &table.rgb[std::size_t(i) * 3];
            out[0] = rgb[bgr ? 2 : 0];
            out[1] = rgb[1];
            out[2] = rgb[bgr ? 0 : 2];
            if (components == 4)
                out[3] = i == transparentIndex ? 255 : 0;
        }
    }

    // Decodes the image straight into a zero-filled output: rows that the
    // data never reach cost neither time nor touched memory.
    bool readGifImageBlock(unsigned flags, bool wantAlpha)
    {
        unsigned char d[9];
        if (stream.read(d, 1, 9) != 9)
            return gifError("Error reading GIF image descriptor");
        width = d[4] | (d[5] << 8);
        height = d[6] | (d[7] << 8);
        int packed = d[8];

        if ((packed & 0x80) && !readColorTable(localTable, packed, "Error reading local color table"))
            return false;

        if (std::size_t(width) * std::size_t(height) > kMaxGifPixels)
            return gifError("Insufficient memory to load image");
        components = transparent && wantAlpha ? 4 : 3;
        const std::size_t bytes = std::size_t(width) * std::size_t(height) * std::size_t(components);
        pixels = static_cast<unsigned char *>(std::calloc(bytes > 0 ? bytes : 1, 1));
        if (!pixels)
            return gifError(components == 4 ? " cannot allocate output RGBa buffer \n"
                                            : " cannot allocate output RGB buffer \n");
        if (bytes == 0)
            return true;   // a side of 0: there is nothing to decode

        int minCodeSize = stream.getc();
        if (!GifLzwDecoder::validCodeSize(minCodeSize))
            return true;   // no usable image data: every pixel stays undecoded

        std::vector<unsigned char> line(std::size_t(width), 0);
        auto decoder = std::make_unique<GifLzwDecoder>(stream, minCodeSize);
        decoder->restart();
        const bool interlaced = packed & 0x40;
        for (int r = 0; r < height && !decoder->exhausted(); ++r) {
            int decoded = decoder->readLine(line.data(), width);
            putRow(interlaced ? nextInterlacedRow() : r, line.data(), decoded, flags);
        }
        return true;
    }

    bool readGifStream(unsigned flags, bool wantAlpha)
    {
        unsigned char header[7];
        if (stream.read(header, 1, 6) != 6)
            return gifError("Error reading GIF header");
        if (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0)
            return gifError("File is not a valid GIF file");

        if (stream.read(header, 1, 7) != 7)
            return gifError("Error reading GIF screen descriptor");
        int packed = header[4];
        if ((packed & 0x80) && !readColorTable(globalTable, packed, "Error reading global color table"))
            return false;

        for (;;) {
            int c = stream.getc();
            switch (c) {
            case 0x2C:
                return readGifImageBlock(flags, wantAlpha);
            case 0x21:
                if (!readGifExtension())
                    return false;
                break;
            case 0:
            case -1:
                return true;
            case 0x3B:
                return gifError("Unexpected GIF trailer");
            default:
                return gifError("Unknown or invalid construct");
            }
        }
    }

    unsigned char *decodeGifToPixels(unsigned flags, bool wantAlpha)
    {
        if (!readGifStream(flags, wantAlpha))
            return nullptr;
        if (!pixels) {   // the stream ended before an image: a valid 0 x 0 result
            components = transparent && wantAlpha ? 4 : 3;
            pixels = static_cast<unsigned char *>(std::malloc(1));
            if (!pixels)
                gifError(" cannot allocate output RGB buffer \n");
        }
        unsigned char *out = pixels;
        pixels = nullptr;
        return out;
    }

    ~GifRead() { std::free(pixels); }
};

}   // namespace

unsigned char *readGifImage(const unsigned char *data, int size, int *width, int *height,
                            unsigned flags, SbBool wantAlpha, int *components,
                            const char **error)
{
    GifRead read(data, size);
    unsigned char *pixels = nullptr;
    try {
        pixels = read.decodeGifToPixels(flags, wantAlpha != FALSE);
    } catch (const std::bad_alloc &) {
        read.gifError("Insufficient memory to load image");
    }
    if (error)
        *error = pixels ? nullptr : read.error;
    if (!pixels)
        return nullptr;
    if (width)
        *width = read.width;
    if (height)
        *height = read.height;
    if (components)
        *components = read.components;
    return pixels;
}
