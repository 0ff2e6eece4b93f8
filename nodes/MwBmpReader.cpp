#include "nodes/MwBmpReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t le16(const unsigned char *p) { return p[0] | (p[1] << 8); }
uint32_t le32(const unsigned char *p)
{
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
        max = m >> shift;
    }
    unsigned char get(uint32_t v) const
    {
        if (!mask)
            return 255;
        return static_cast<unsigned char>(static_cast<uint64_t>((v & mask) >> shift) * 255 / max);
    }
};

constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
constexpr int kMaxSide = 32767;   // the library's image sides are shorts

}  // namespace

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

    int64_t w, hgt;
    int bits;
    uint32_t compression = kRgb, colours = 0;
    int paletteEntry = 4;
    if (headerSize == 12) {   // the old core header
        w = le16(h + 4);
        hgt = static_cast<int16_t>(le16(h + 6));
        bits = le16(h + 10);
        paletteEntry = 3;
    } else {
        if (headerSize < 40)
            return nullptr;
        w = static_cast<int32_t>(le32(h + 4));
        hgt = static_cast<int32_t>(le32(h + 8));
        bits = le16(h + 14);
        compression = le32(h + 16);
        colours = le32(h + 32);
    }
    const bool topDown = hgt < 0;
    if (topDown)
        hgt = -hgt;
    if (w <= 0 || hgt <= 0 || w > kMaxSide || hgt > kMaxSide)
        return nullptr;

    // Bit-field masks: in the header (version 2 and later) or right after it.
    uint32_t masks[4] = {0, 0, 0, 0};
    bool hasMasks = false;
    if (compression == kBitFields || compression == kAlphaBitFields) {
        if (bits != 16 && bits != 32)
            return nullptr;
        const int n = compression == kAlphaBitFields ? 4 : 3;
        const unsigned char *m = h + 40;
        if (headerSize < 40 + 4u * n && 14 + 40 + 4u * n > size)
            return nullptr;
        for (int i = 0; i < n; i++)
            masks[i] = le32(m + 4 * i);
        if (headerSize >= 56)
            masks[3] = le32(h + 52);
        hasMasks = true;
    } else if (compression != kRgb) {
        return nullptr;   // run-length and embedded JPEG/PNG data are not read here
    }

    if (bits == 16 && !hasMasks) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        hasMasks = true;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;

    // The palette follows the header.
    const unsigned char *palette = nullptr;
    uint32_t paletteSize = 0;
    if (bits <= 8) {
        paletteSize = colours ? colours : (1u << bits);
        if (paletteSize > 256)
            paletteSize = 256;
        uint64_t start = 14 + static_cast<uint64_t>(headerSize) +
                         (compression == kBitFields && headerSize == 40 ? 12 : 0);
        const uint64_t avail = start < size ? (size - start) / paletteEntry : 0;
        if (avail < paletteSize)
            paletteSize = static_cast<uint32_t>(avail);
        palette = data + start;
    }

    const uint64_t rowBytes = ((static_cast<uint64_t>(w) * bits + 31) / 32) * 4;
    if (pixelOffset > size || rowBytes * hgt > size - pixelOffset)
        return nullptr;

    const bool alpha = hasMasks && masks[3] != 0;
    const int nc = alpha ? 4 : 3;
    unsigned char *out = static_cast<unsigned char *>(malloc(static_cast<size_t>(w) * hgt * nc));
    if (!out)
        return nullptr;
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alphaChannel(masks[3]);

    for (int64_t y = 0; y < hgt; y++) {
        const unsigned char *row = data + pixelOffset + rowBytes * y;
        const int64_t outRow = topDown ? hgt - 1 - y : y;
        unsigned char *o = out + static_cast<size_t>(outRow) * w * nc;
        for (int64_t x = 0; x < w; x++, o += nc) {
            if (bits <= 8) {
                const int perByte = 8 / bits;
                const int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
                const uint32_t index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
                if (index < paletteSize) {
                    const unsigned char *p = palette + index * paletteEntry;
                    o[0] = p[2], o[1] = p[1], o[2] = p[0];
                } else {
                    o[0] = o[1] = o[2] = 0;
                }
            } else if (bits == 24) {
                const unsigned char *p = row + x * 3;
                o[0] = p[2], o[1] = p[1], o[2] = p[0];
            } else if (!hasMasks) {   // 32 bits without masks: blue, green, red, unused
                const unsigned char *p = row + x * 4;
                o[0] = p[2], o[1] = p[1], o[2] = p[0];
            } else {
                const uint32_t v = bits == 16 ? le16(row + x * 2) : le32(row + x * 4);
                o[0] = red.get(v), o[1] = green.get(v), o[2] = blue.get(v);
                if (alpha)
                    o[3] = alphaChannel.get(v);
            }
        }
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(hgt);
    *components = nc;
    return out;
}
