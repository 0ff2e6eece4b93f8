/*
 * Turns an uncompressed BMP held in memory into a malloc'ed array of RGB or RGBA bytes, bottom row
 * first. The entry point checks the signature and header length, then one BmpLayout is filled in a
 * fixed order: size and depth, then masks, then palette. The order matters because the mask step
 * needs the depth and rejects unsupported ones before the palette step shifts by it. Only when the
 * whole pixel block is known to lie inside the data are rows decoded one by one. A failed check
 * gives a null result.
 */
#include "nodes/MwBmpReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t le16(const unsigned char *p) { return p[0] | (p[1] << 8); }
uint32_t le32(const unsigned char *p)
{
    // The top byte is widened to unsigned before the shift; as an int, a value of 128 or more
    // would run into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Scales a field under `mask` to 0 … 255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            shift++;
        // The mask moved down to bit 0 is also the field's largest value: 0x7C00 gives shift 10
        // and max 31, so a field of 16 becomes 16 * 255 / 31 = 131.
        max = m >> shift;
    }
    unsigned char get(uint32_t v) const
    {
        // An absent mask leaves max at 0, so this return also prevents a division by zero.
        if (!mask)
            return 255;
        // The product is taken in 64 bits because a wide mask times 255 would overflow 32.
        return static_cast<unsigned char>(static_cast<uint64_t>((v & mask) >> shift) * 255 / max);
    }
};

constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
constexpr int kMaxSide = 32767;   // the library's image sides are shorts

// What the headers say of the pixels.
struct BmpLayout {
    int64_t w = 0, hgt = 0;
    int bits = 0;
    uint32_t compression = kRgb, colours = 0;
    int paletteEntry = 4;
    bool topDown = false;
    uint32_t masks[4] = {0, 0, 0, 0};
    bool hasMasks = false;
    const unsigned char *palette = nullptr;
    uint32_t paletteSize = 0;
};

// The size, depth and compression from the info header at h (of
// `headerSize` bytes); FALSE for a header or size not read here.
bool readInfoHeader(const unsigned char *h, uint32_t headerSize, BmpLayout &b)
{
    if (headerSize == 12) {   // the old core header
        b.w = le16(h + 4);
        b.hgt = static_cast<int16_t>(le16(h + 6));
        b.bits = le16(h + 10);
        b.paletteEntry = 3;
    } else {
        if (headerSize < 40)
            return false;
        b.w = static_cast<int32_t>(le32(h + 4));
        b.hgt = static_cast<int32_t>(le32(h + 8));
        b.bits = le16(h + 14);
        b.compression = le32(h + 16);
        b.colours = le32(h + 32);
    }
    // A negative height marks rows stored top first. The 64-bit field lets even the lowest 32-bit
    // value be negated.
    b.topDown = b.hgt < 0;
    if (b.topDown)
        b.hgt = -b.hgt;
    return b.w > 0 && b.hgt > 0 && b.w <= kMaxSide && b.hgt <= kMaxSide;
}

// Bit-field masks: in the header (version 2 and later) or right after it;
// 16-bit pixels without them are 5-5-5. FALSE for a compression or depth
// not read here.
bool readMasks(const unsigned char *h, uint32_t headerSize, size_t size, BmpLayout &b)
{
    if (b.compression == kBitFields || b.compression == kAlphaBitFields) {
        if (b.bits != 16 && b.bits != 32)
            return false;
        const int n = b.compression == kAlphaBitFields ? 4 : 3;
        const unsigned char *m = h + 40;
        // The masks start at the same offset either way. Those inside the header are already
        // covered by the caller's length check; those after a 40-byte header need the file to
        // reach byte 66 for three masks or 70 for four.
        if (headerSize < 40 + 4u * n && 14 + 40 + 4u * n > size)
            return false;
        for (int i = 0; i < n; i++)
            b.masks[i] = le32(m + 4 * i);
        // A header this long has room for an alpha mask even when the compression names only
        // three; zero there means no alpha.
        if (headerSize >= 56)
            b.masks[3] = le32(h + 52);
        b.hasMasks = true;
    } else if (b.compression != kRgb) {
        return false;   // run-length and embedded JPEG/PNG data are not read here
    }

    if (b.bits == 16 && !b.hasMasks) {
        b.masks[0] = 0x7C00, b.masks[1] = 0x03E0, b.masks[2] = 0x001F;
        b.hasMasks = true;
    }
    const int bits = b.bits;
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The palette follows the header; only its entries inside the data count.
void findPalette(const unsigned char *data, size_t size, uint32_t headerSize, BmpLayout &b)
{
    if (b.bits > 8)
        return;
    // A colour count of zero means the full range for the depth, for example 16 entries at 4 bits.
    b.paletteSize = b.colours ? b.colours : (1u << b.bits);
    if (b.paletteSize > 256)
        b.paletteSize = 256;
    uint64_t start = 14 + static_cast<uint64_t>(headerSize) +
                     (b.compression == kBitFields && headerSize == 40 ? 12 : 0);
    const uint64_t avail = start < size ? (size - start) / b.paletteEntry : 0;
    if (avail < b.paletteSize)
        b.paletteSize = static_cast<uint32_t>(avail);
    b.palette = data + start;
}

// One row of pixels as red, green, blue (and alpha with an alpha mask).
void decodeRow(const BmpLayout &b, const unsigned char *row, unsigned char *o, int nc)
{
    const Channel red(b.masks[0]), green(b.masks[1]), blue(b.masks[2]), alphaChannel(b.masks[3]);
    const int bits = b.bits;
    for (int64_t x = 0; x < b.w; x++, o += nc) {
        if (bits <= 8) {
            const int perByte = 8 / bits;
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0.
            const int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
            const uint32_t index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
            if (index < b.paletteSize) {
                const unsigned char *p = b.palette + index * b.paletteEntry;
                o[0] = p[2], o[1] = p[1], o[2] = p[0];
            } else {
                // An index past the entries present gives black instead of a read beyond the
                // palette.
                o[0] = o[1] = o[2] = 0;
            }
        } else if (bits == 24) {
            const unsigned char *p = row + x * 3;
            o[0] = p[2], o[1] = p[1], o[2] = p[0];
        } else if (!b.hasMasks) {   // 32 bits without masks: blue, green, red, unused
            const unsigned char *p = row + x * 4;
            o[0] = p[2], o[1] = p[1], o[2] = p[0];
        } else {
            const uint32_t v = bits == 16 ? le16(row + x * 2) : le32(row + x * 4);
            o[0] = red.get(v), o[1] = green.get(v), o[2] = blue.get(v);
            if (nc == 4)
                o[3] = alphaChannel.get(v);
        }
    }
}

}  // namespace

// The caller owns the result and releases it with free(). The three outputs are written only on
// success.
unsigned char *readBmpImage(const unsigned char *data, size_t size, int *width, int *height,
                            int *components)
{
    if (!data || size < 26 || data[0] != 'B' || data[1] != 'M')
        return nullptr;
    const uint32_t pixelOffset = le32(data + 10);
    const uint32_t headerSize = le32(data + 14);
    if (headerSize < 12 || 14 + static_cast<uint64_t>(headerSize) > size)
        return nullptr;
    const unsigned char *h = data + 14;

    BmpLayout b;
    if (!readInfoHeader(h, headerSize, b) || !readMasks(h, headerSize, size, b))
        return nullptr;
    findPalette(data, size, headerSize, b);

    // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, stored in 16 bytes.
    const uint64_t rowBytes = ((static_cast<uint64_t>(b.w) * b.bits + 31) / 32) * 4;
    // The offset is tested first so that the subtraction cannot wrap.
    if (pixelOffset > size || rowBytes * b.hgt > size - pixelOffset)
        return nullptr;

    const bool alpha = b.hasMasks && b.masks[3] != 0;
    const int nc = alpha ? 4 : 3;
    unsigned char *out = static_cast<unsigned char *>(malloc(static_cast<size_t>(b.w) * b.hgt * nc));
    if (!out)
        return nullptr;
    for (int64_t y = 0; y < b.hgt; y++) {
        // With three rows stored top first, file row 0 goes to output row 2.
        const int64_t outRow = b.topDown ? b.hgt - 1 - y : y;
        decodeRow(b, data + pixelOffset + rowBytes * y, out + static_cast<size_t>(outRow) * b.w * nc, nc);
    }
    *width = static_cast<int>(b.w);
    *height = static_cast<int>(b.hgt);
    *components = nc;
    return out;
}
