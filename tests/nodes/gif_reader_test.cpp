/*
 * Tests the GIF reader against streams built in memory by a small writer and LZW encoder, so the
 * expected pixels are known exactly. A test chains GifWriter calls, which append bytes in the
 * order of the calls, passes the result to decode, and compares the pixels with palette lookups
 * from expectedRgb. The writer does not validate what it is given, which lets the same code build
 * well-formed, truncated and contradictory streams. Damaged image data are expected to give a
 * picture whose missing pixels are zero, while a broken header or block structure gives an error.
 * The last test reads real files and compares sizes with Inventor's own image loader.
 */
#include "nodes/MwGifReader.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbImage.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using Rgb = std::vector<unsigned char>;   // red, green, blue per entry

// ---------------------------------------------------------------------------
// A small GIF writer for the tests.

// Packs codes of the given widths least significant bit first.
class BitPacker {
public:
    // Codes run across byte borders, and a new byte is started when the bit position is back at 0.
    // The three-bit codes 4, 1, 0, 5 give the bytes 0x0C and 0x0A; the unused high bits of the
    // last byte stay zero.
    void put(int code, int width)
    {
        for (int i = 0; i < width; ++i) {
            if (m_bit == 0)
                m_bytes.push_back(0);
            if (code & (1 << i))
                m_bytes.back() |= static_cast<unsigned char>(1 << m_bit);
            m_bit = (m_bit + 1) & 7;
        }
    }
    const Bytes &bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
    int m_bit = 0;
};

// LZW-compresses indices. The code width follows the decoder's table, which
// runs one entry behind the encoder's. With clearWhenFull false the encoder
// keeps sending codes from a full table and never clears it.
Bytes lzwEncode(const Bytes &indices, int minCodeSize, bool clearWhenFull = true)
{
    // The literals come first, then clear and end, then the table. With a minimum size of 2 the
    // clear code is 4, the end code 5 and the first free entry 6, sent at three bits.
    const int clear = 1 << minCodeSize, end = clear + 1;
    BitPacker out;
    // Maps a known string's code and the index that follows it to the code of the longer string.
    std::map<std::pair<int, int>, int> dict;
    int encNext = clear + 2, decNext = clear + 2, width = minCodeSize + 1;
    bool firstAfterClear = true;
    auto restart = [&] {
        dict.clear();
        encNext = decNext = clear + 2;
        width = minCodeSize + 1;
        firstAfterClear = true;
    };
    // The first code after a clear adds no entry in the decoder, so it is not counted. With a
    // minimum size of 2, decNext goes from 6 to 7 on the second code and to 8 on the third, so the
    // fourth is sent with four bits. Counting by encNext would widen one code too early.
    auto emit = [&](int code) {
        out.put(code, width);
        if (!firstAfterClear && decNext < 4096 && ++decNext == (1 << width) && width < 12)
            ++width;
        firstAfterClear = false;
    };
    // Clear and end codes bypass emit because they add nothing to the decoder's table.
    out.put(clear, width);
    if (!indices.empty()) {
        int cur = indices[0];
        for (std::size_t i = 1; i < indices.size(); ++i) {
            int k = indices[i];
            // The string grows as long as it is in the table. The first index that breaks it
            // causes the known part to be sent and starts the next string.
            auto it = dict.find({cur, k});
            if (it != dict.end()) {
                cur = it->second;
                continue;
            }
            emit(cur);
            if (encNext < 4096) {
                dict[{cur, k}] = encNext++;
            } else if (clearWhenFull) {
                // The clear code must go out at the current width, before restart puts the width
                // back; the decoder still reads with the wide setting at this point.
                out.put(clear, width);
                restart();
            }
            cur = k;
        }
        // The loop sends a string when the next index breaks it, so the last one is still pending
        // here.
        emit(cur);
    }
    out.put(end, width);
    return out.bytes();
}

// Each block has a length byte and carries at most 255 bytes, and a zero length ends the chain.
// 600 bytes become blocks of 255, 255 and 90; empty data leave just the terminator.
void appendSubBlocks(Bytes &gif, const Bytes &data)
{
    for (std::size_t i = 0; i < data.size(); i += 255) {
        std::size_t n = std::min<std::size_t>(255, data.size() - i);
        gif.push_back(static_cast<unsigned char>(n));
        gif.insert(gif.end(), data.begin() + i, data.begin() + i + n);
    }
    gif.push_back(0);
}

// Low byte first: 300 is written as 0x2C, 0x01.
void put16(Bytes &b, int v)
{
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

// Size bits of a packed byte for a table of n entries (n a power of two, 2 to 256).
int tableBits(std::size_t entries)
{
    // The format stores the exponent less one, so 2 entries give 0, 4 give 1 and 256 give 7.
    int bits = 0;
    while ((std::size_t(2) << bits) < entries)
        ++bits;
    return bits;
}

struct GifWriter {
    Bytes b;

    // Continues from bytes prepared earlier, so several streams can share one head and differ in
    // their image data.
    explicit GifWriter(Bytes start) : b(std::move(start)) {}

    explicit GifWriter(const char *signature = "GIF89a", int width = 0, int height = 0,
                       const Rgb &globalTable = {})
    {
        // Exactly six characters are taken, without the terminating zero, so a signature must have
        // at least that length. With the seven bytes that follow, the fixed part is 13 bytes long.
        b.insert(b.end(), signature, signature + 6);
        put16(b, width);
        put16(b, height);
        b.push_back(globalTable.empty() ? 0 : static_cast<unsigned char>(0x80 | tableBits(globalTable.size() / 3)));
        b.push_back(0);
        b.push_back(0);
        b.insert(b.end(), globalTable.begin(), globalTable.end());
    }

    // The header is written as it stands and must contain its own length byte where the extension
    // has one. The data then follow as sub-blocks, and empty data still supply the terminator that
    // closes the extension.
    GifWriter &extension(int label, const Bytes &header, const Bytes &data)
    {
        b.push_back(0x21);
        b.push_back(static_cast<unsigned char>(label));
        b.insert(b.end(), header.begin(), header.end());
        appendSubBlocks(b, data);
        return *this;
    }

    GifWriter &transparency(int index, bool flag = true)
    {
        // The lowest flag bit says whether the index in the last byte counts as transparent.
        // Clearing it while keeping the index lets a test tell the two apart.
        return extension(0xF9, {4, static_cast<unsigned char>(flag ? 1 : 0), 0, 0, static_cast<unsigned char>(index)}, {});
    }

    GifWriter &descriptor(int width, int height, bool interlaced = false, const Rgb &localTable = {})
    {
        b.push_back(0x2C);
        put16(b, 0);
        put16(b, 0);
        put16(b, width);
        put16(b, height);
        // Bit 0x40 marks interlacing and 0x80 a local table, with the size in the low bits: an
        // interlaced image with eight local colours gets 0xC2.
        int packed = interlaced ? 0x40 : 0;
        if (!localTable.empty())
            packed |= 0x80 | tableBits(localTable.size() / 3);
        b.push_back(static_cast<unsigned char>(packed));
        b.insert(b.end(), localTable.begin(), localTable.end());
        return *this;
    }

    // Takes finished code bytes together with a freely chosen minimum size, so the two can be made
    // to disagree.
    GifWriter &codes(int minCodeSize, const Bytes &codeBytes)
    {
        b.push_back(static_cast<unsigned char>(minCodeSize));
        appendSubBlocks(b, codeBytes);
        return *this;
    }

    // Descriptor and LZW data of an image whose rows are given in stored order.
    GifWriter &image(int width, int height, const Bytes &indices, int minCodeSize = 2,
                     bool interlaced = false, const Rgb &localTable = {})
    {
        descriptor(width, height, interlaced, localTable);
        return codes(minCodeSize, lzwEncode(indices, minCodeSize));
    }

    GifWriter &trailer()
    {
        b.push_back(0x3B);
        return *this;
    }
};

// ---------------------------------------------------------------------------
// Reading.

struct Decoded {
    // The sizes start at -1, a value no image can have, so a test can see whether the reader wrote
    // to them.
    bool ok = false;
    std::string error;
    int width = -1, height = -1, components = -1;
    Bytes pixels;
};

Decoded decode(const Bytes &gif, unsigned flags = 0, bool wantAlpha = false)
{
    Decoded d;
    // A placeholder that should not survive the call: on success the tests expect no message, on
    // failure a particular one.
    const char *error = "not set";
    unsigned char *p = readGifImage(gif.data(), int(gif.size()), &d.width, &d.height, flags,
                                    wantAlpha ? TRUE : FALSE, &d.components, &error);
    // Success is judged by the pointer alone, so an image without pixels must still come back as
    // non-null.
    d.ok = p != nullptr;
    d.error = error ? error : "";
    if (p) {
        // The product is formed in size_t, as large images could exceed an int. The pixels are
        // copied so that the reader's malloc block can be freed right here.
        d.pixels.assign(p, p + std::size_t(d.width) * d.height * d.components);
        std::free(p);
    }
    return d;
}

// A palette of distinct colours, none black: entry i is (i + 1, 2i + 3, 250 - i).
Rgb palette(int entries)
{
    Rgb t;
    // With 256 entries the values wrap: entry 255 becomes (0, 1, 251), which is still not black.
    // That matters because black stands for pixels that were not decoded.
    for (int i = 0; i < entries; ++i) {
        t.push_back(static_cast<unsigned char>(i + 1));
        t.push_back(static_cast<unsigned char>(2 * i + 3));
        t.push_back(static_cast<unsigned char>(250 - i));
    }
    return t;
}

Bytes expectedRgb(const Rgb &table, const Bytes &indices)
{
    // Every index must lie inside the table, since the lookup does no checking. Indices beyond the
    // table are compared with zeros by the tests themselves.
    Bytes out;
    for (unsigned char i : indices)
        out.insert(out.end(), table.begin() + 3 * i, table.begin() + 3 * i + 3);
    return out;
}

Bytes randomIndices(std::size_t n, int colours, unsigned seed)
{
    // The fixed seed makes each run see the same indices, so a failure can be repeated.
    std::mt19937 rng(seed);
    Bytes v(n);
    for (auto &x : v)
        x = static_cast<unsigned char>(rng() % colours);
    return v;
}

// Two different indices in falling order, so swapped or repeated pixels cannot go unnoticed.
const Bytes kTwoByOne = {1, 0};

// ---------------------------------------------------------------------------

TEST(GifReaderStream, SignaturesAndStructure)
{
    const Rgb pal = palette(4);
    auto valid = [&](const char *sig) { return GifWriter(sig, 2, 1, pal).image(2, 1, kTwoByOne).trailer().b; };
    Bytes trailerFirst = GifWriter("GIF89a", 2, 1, pal).trailer().b;
    Bytes strayByte = GifWriter("GIF89a", 2, 1, pal).b;
    strayByte.push_back('x');
    const Bytes whole = valid("GIF89a");
    // Ten bytes hold the signature and four of the seven descriptor bytes. The next case keeps all
    // 13 and five of the twelve table bytes.
    const Bytes shortScreen(whole.begin(), whole.begin() + 10);
    const Bytes shortTable(whole.begin(), whole.begin() + 13 + 5);
    Bytes shortDescriptor = GifWriter("GIF89a", 2, 1, pal).b;
    // The image separator is followed by three of the nine bytes a descriptor needs.
    shortDescriptor.insert(shortDescriptor.end(), {0x2C, 0, 0, 0});

    struct Case {
        const char *name;
        Bytes gif;
        const char *error;   // nullptr: the image decodes
    } cases[] = {
        {"GIF87a", valid("GIF87a"), nullptr},
        {"GIF89a", valid("GIF89a"), nullptr},
        {"lower case", valid("gif89a"), "File is not a valid GIF file"},
        {"GIF88a", valid("GIF88a"), "File is not a valid GIF file"},
        {"short header", Bytes{'G', 'I', 'F'}, "Error reading GIF header"},
        {"short screen", shortScreen, "Error reading GIF screen descriptor"},
        {"short table", shortTable, "Error reading global color table"},
        {"trailer first", trailerFirst, "Unexpected GIF trailer"},
        {"stray byte", strayByte, "Unknown or invalid construct"},
        {"short descriptor", shortDescriptor, "Error reading GIF image descriptor"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(c.gif);
        if (c.error) {
            EXPECT_FALSE(d.ok);
            EXPECT_EQ(d.error, c.error);
            EXPECT_EQ(d.width, -1) << "outputs untouched on failure";
        } else {
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.error, "");
            EXPECT_EQ(d.pixels, expectedRgb(pal, kTwoByOne));
        }
    }
    // Without data there is nothing to read, and the null output pointers must not be written
    // through.
    EXPECT_EQ(readGifImage(nullptr, 0, nullptr, nullptr, 0, FALSE, nullptr), nullptr);
}

TEST(GifReaderStream, StreamWithoutImageGivesEmptyResult)
{
    // A stream that simply stops after the screen descriptor is not an error, unlike one with a
    // trailer in that place. The result is non-null with both sides 0, not the 5 x 5 of the
    // screen.
    Bytes endsAfterScreen = GifWriter("GIF89a", 5, 5).b;
    Bytes zeroBlock = GifWriter("GIF87a", 5, 5, palette(2)).b;
    // A zero byte where a block should begin counts as the end of the stream.
    zeroBlock.push_back(0);
    for (const Bytes &gif : {endsAfterScreen, zeroBlock}) {
        Decoded d = decode(gif, 0, true);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.width, 0);
        EXPECT_EQ(d.height, 0);
        EXPECT_EQ(d.components, 3);
    }
}

TEST(GifReaderStream, ExtensionsOfAnyLengthAreSkipped)
{
    const Rgb pal = palette(4);
    // Long enough to need four sub-blocks: three of 255 bytes and one of 235.
    Bytes longText(1000, 'c');
    // The full block of 0x2C bytes looks like a row of image separators, so a reader that searched
    // for the next image instead of following the lengths would stop inside the comment. The plain
    // text header is a length byte of 12 and twelve bytes more.
    struct Case {
        const char *name;
        int label;
        Bytes header;
        Bytes data;
    } cases[] = {
        {"empty comment", 0xFE, {}, {}},
        {"long comment", 0xFE, {}, longText},
        {"comment of one full block", 0xFE, {}, Bytes(255, 0x2C)},
        {"application", 0xFF, {11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}, {1, 0, 0}},
        {"plain text", 0x01, Bytes(13, 12), Bytes{'h', 'i'}},
        {"unknown label", 0x77, {}, longText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A second, short comment follows each extension under test, so the reader has to stand
        // exactly behind the first one to find the image.
        Decoded d = decode(GifWriter("GIF89a", 2, 1, pal)
                               .extension(c.label, c.header, c.data)
                               .extension(0xFE, {}, {'x'})
                               .image(2, 1, kTwoByOne)
                               .trailer()
                               .b);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.pixels, expectedRgb(pal, kTwoByOne));
    }
}

// ---------------------------------------------------------------------------

TEST(GifReaderDecoding, HandPackedCodes)
{
    // clear, 1, 0, end with three-bit codes (minimum code size 2).
    BitPacker codes;
    // These codes do not come from lzwEncode, so a mistake shared by encoder and reader cannot
    // hide here. The table does not grow far enough for a fourth bit.
    for (int c : {4, 1, 0, 5})
        codes.put(c, 3);
    const Rgb pal = palette(4);
    Decoded d = decode(GifWriter("GIF89a", 2, 1, pal).descriptor(2, 1).codes(2, codes.bytes()).trailer().b);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.width, 2);
    EXPECT_EQ(d.height, 1);
    EXPECT_EQ(d.components, 3);
    EXPECT_EQ(d.pixels, expectedRgb(pal, kTwoByOne));
}

TEST(GifReaderDecoding, InterlacedRowOrder)
{
    // Four passes start at rows 0, 4, 2 and 1 with steps of 8, 8, 4 and 2. For ten rows that is 0
    // 8, then 4, then 2 6, then 1 3 5 7 9; in low images some passes are empty.
    struct Case {
        int height;
        std::vector<int> stored;   // image rows in the order the data carry them
    } cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {3, {0, 2, 1}},
        {8, {0, 4, 2, 6, 1, 3, 5, 7}},
        {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
    };
    const Rgb pal = palette(16);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        const int w = 3;
        Bytes data, image(std::size_t(w) * c.height);
        // Each row is filled with its own row number, so a row put in the wrong place shows up as
        // a wrong colour.
        for (int r : c.stored)
            data.insert(data.end(), w, static_cast<unsigned char>(r));
        for (int r = 0; r < c.height; ++r)
            std::fill_n(image.begin() + r * w, w, static_cast<unsigned char>(r));
        Decoded d = decode(GifWriter("GIF89a", w, c.height, pal).image(w, c.height, data, 4, true).trailer().b);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.pixels, expectedRgb(pal, image));
    }
}

TEST(GifReaderDecoding, TransparencyGivesAlphaOnlyWhenWanted)
{
    const Rgb pal = palette(8);
    const Bytes idx = {5, 0, 5, 7, 1, 5};
    Bytes gif = GifWriter("GIF89a", 3, 2, pal).transparency(5).image(3, 2, idx, 3).trailer().b;

    Decoded alpha = decode(gif, 0, true);
    ASSERT_TRUE(alpha.ok) << alpha.error;
    ASSERT_EQ(alpha.components, 4);
    for (std::size_t i = 0; i < idx.size(); ++i) {
        const unsigned char *p = &alpha.pixels[i * 4];
        EXPECT_EQ(Bytes(p, p + 3), expectedRgb(pal, {idx[i]})) << i;
        // The fourth byte marks transparency, not opacity: 255 for the transparent index and 0 for
        // the others. The transparent pixels keep their palette colour.
        EXPECT_EQ(p[3], idx[i] == 5 ? 255 : 0) << i;
    }

    Decoded plain = decode(gif, 0, false);
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.components, 3);
    EXPECT_EQ(plain.pixels, expectedRgb(pal, idx));

    // A control extension without the transparency bit declares nothing.
    Decoded opaque = decode(GifWriter("GIF89a", 3, 2, pal).transparency(5, false).image(3, 2, idx, 3).b, 0, true);
    ASSERT_TRUE(opaque.ok);
    EXPECT_EQ(opaque.components, 3);
}

TEST(GifReaderDecoding, OutputFlagsOrderRowsAndChannels)
{
    // 2 × 2: top row indices 0, 1, bottom row 2, 3.
    const Rgb pal = palette(4);
    Bytes gif = GifWriter("GIF89a", 2, 2, pal).image(2, 2, {0, 1, 2, 3}).trailer().b;
    struct Case {
        unsigned flags;
        Bytes order;
        bool bgr;
    } cases[] = {
        {0, {0, 1, 2, 3}, false},
        {kGifBgrOrder, {0, 1, 2, 3}, true},
        {kGifBottomUp, {2, 3, 0, 1}, false},
        {kGifBgrOrder | kGifBottomUp, {2, 3, 0, 1}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        Bytes expected = expectedRgb(pal, c.order);
        // Swapping the first and third byte of each triple is independent of the row order, so the
        // rows are arranged first and both flags can be tested together.
        if (c.bgr)
            for (std::size_t i = 0; i < expected.size(); i += 3)
                std::swap(expected[i], expected[i + 2]);
        Decoded d = decode(gif, c.flags);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.pixels, expected);
    }
}

TEST(GifReaderDecoding, LocalTableTakesPrecedence)
{
    Rgb local = palette(4);
    for (auto &c : local)
        c = static_cast<unsigned char>(255 - c);
    Decoded d = decode(GifWriter("GIF87a", 2, 1, palette(4)).image(2, 1, kTwoByOne, 2, false, local).trailer().b);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.pixels, expectedRgb(local, kTwoByOne));
}

TEST(GifReaderDecoding, LargeImagesRoundTrip)
{
    // 4 colours fill the 4096-entry table many times over; 256 colours use
    // minimum code size 8. Without a clear code the full table stays in use.
    struct Case {
        // The last column of the table chooses between sending a clear code when the table is full
        // and going on with a table that takes no more entries. The one-column image makes strings
        // of several pixels run over row ends.
        const char *name;
        int width, height, colours, minCodeSize;
        bool clearWhenFull;
    } cases[] = {
        {"clear when full", 200, 150, 4, 2, true},
        {"table full, no clear code", 200, 150, 4, 2, false},
        {"256 colours", 64, 300, 256, 8, true},
        {"256 colours, no clear code", 64, 300, 256, 8, false},
        {"one column", 1, 2000, 2, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The table size must fit the minimum code size: 4 entries for 2 and 256 for 8. The
        // two-colour case uses the 4-entry table as well.
        const Rgb pal = palette(c.colours <= 4 ? 4 : 256);
        // Runs make long strings that span several rows.
        Bytes idx = randomIndices(std::size_t(c.width) * c.height, c.colours, 7);
        for (std::size_t i = 0; i + 40 < idx.size(); i += 997)
            std::fill_n(idx.begin() + i, 40, idx[i]);
        Bytes gif = GifWriter("GIF89a", c.width, c.height, pal).descriptor(c.width, c.height)
                        .codes(c.minCodeSize, lzwEncode(idx, c.minCodeSize, c.clearWhenFull))
                        .trailer().b;
        Decoded d = decode(gif);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.pixels, expectedRgb(pal, idx));
    }
}

// ---------------------------------------------------------------------------

TEST(GifReaderHostile, HugeDescriptorFailsWithoutAllocating)
{
    // The sides multiply to 4,294,836,225 pixels before the colour channels are counted, which
    // does not fit a 32-bit int. The size check must not be misled by an overflowing product.
    Decoded d = decode(GifWriter("GIF89a", 65535, 65535, palette(4)).image(65535, 65535, kTwoByOne).trailer().b);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, "Insufficient memory to load image");
}

TEST(GifReaderHostile, SideOfZeroGivesAnEmptyImage)
{
    // The code data still hold two pixels although the image has room for none. The reader has to
    // report the declared sides, even when just one of them is 0, and store nothing.
    const struct {
        int width, height;
    } sides[] = {{0, 5}, {7, 0}, {0, 0}};
    for (const auto &s : sides) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        Decoded d = decode(GifWriter("GIF89a", 4, 4, palette(4)).image(s.width, s.height, kTwoByOne)
                               .trailer().b, 2, true);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.width, s.width);
        EXPECT_EQ(d.height, s.height);
        EXPECT_TRUE(d.pixels.empty());
    }
}

// 26 bytes that declare 8192 x 8192 pixels and hold no image data: the read
// ends with the data, a black picture (how fast is bench_textures' matter).
TEST(GifReaderHostile, LargeImageWithoutDataEndsWithTheData)
{
    const Bytes gif = GifWriter("GIF89a", 8192, 8192).descriptor(8192, 8192).codes(2, {}).trailer().b;
    // 13 bytes of header, 10 of image descriptor, the minimum code size, the terminator of the
    // empty data and the trailer.
    ASSERT_EQ(gif.size(), 26u);
    int w = 0, h = 0, c = 0;
    // Called directly instead of through decode, which spares copying about 201 million bytes.
    unsigned char *p = readGifImage(gif.data(), int(gif.size()), &w, &h, 0, FALSE, &c);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 8192);
    EXPECT_EQ(h, 8192);
    // First, middle and last byte are sampled; joined by OR, they give 0 only if all three are 0.
    EXPECT_EQ(p[0] | p[std::size_t(w) * h * c / 2] | p[std::size_t(w) * h * c - 1], 0);
    std::free(p);
}

TEST(GifReaderHostile, IndicesOutsideTheTableAreBlack)
{
    const Bytes idx = {0, 1, 2, 3};
    const Rgb two = palette(2);
    Decoded small = decode(GifWriter("GIF89a", 4, 1, two).image(4, 1, idx).trailer().b, 0, true);
    ASSERT_TRUE(small.ok) << small.error;
    Bytes expected = expectedRgb(two, {0, 1});
    // The first two pixels have colours in the table. Indices 2 and 3 lie beyond its two entries
    // and must give black, here the six zero bytes added up to 12.
    expected.resize(12, 0);
    EXPECT_EQ(small.pixels, expected);

    Decoded none = decode(GifWriter("GIF89a", 4, 1).transparency(3).image(4, 1, idx).trailer().b, 0, true);
    ASSERT_TRUE(none.ok) << none.error;
    ASSERT_EQ(none.components, 4);
    // Without any colour table all four pixels are black, yet index 3 still receives its
    // transparency mark.
    EXPECT_EQ(none.pixels, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}));
}

// Pixels must be a decoded prefix followed by zeros only.
void expectPrefixThenZero(const Bytes &pixels, const Bytes &expected, std::size_t minPrefix)
{
    // minPrefix counts bytes, so 3 asks for at least one correct pixel. The assertions in here
    // leave this helper, not the calling test.
    ASSERT_EQ(pixels.size(), expected.size());
    std::size_t k = 0;
    while (k < pixels.size() && pixels[k] == expected[k])
        ++k;
    // Going back to a whole pixel includes a partly matching one in the check for zeros, so
    // half-written pixels are caught.
    k -= k % 3;
    EXPECT_GE(k, minPrefix);
    // The prefix must fall short of the full image, otherwise the damage would have had no effect
    // and the test would prove nothing.
    EXPECT_LT(k, pixels.size());
    for (std::size_t i = k; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], 0) << "byte " << i;
}

TEST(GifReaderHostile, DamagedDataLeaveUndecodedPixelsZero)
{
    const int w = 16, h = 16;
    const Rgb pal = palette(4);
    const Bytes idx = randomIndices(w * h, 4, 3);
    const Bytes expected = expectedRgb(pal, idx);
    const Bytes codes = lzwEncode(idx, 2);
    const Bytes head = GifWriter("GIF89a", w, h, pal).descriptor(w, h).b;

    {
        SCOPED_TRACE("data cut off after a third, with terminator and trailer");
        Bytes cut(codes.begin(), codes.begin() + codes.size() / 3);
        Decoded d = decode(GifWriter(head).codes(2, cut).trailer().b);
        ASSERT_TRUE(d.ok) << d.error;
        expectPrefixThenZero(d.pixels, expected, 3);
    }
    {
        SCOPED_TRACE("stream ends inside a sub-block");
        Bytes gif = GifWriter(head).codes(2, codes).b;
        // Kept are the head, the minimum code size, the length byte and half of the codes, so the
        // length byte promises more than the stream still holds.
        gif.resize(head.size() + 2 + codes.size() / 2);
        Decoded d = decode(gif);
        ASSERT_TRUE(d.ok) << d.error;
        expectPrefixThenZero(d.pixels, expected, 3);
    }
    {
        SCOPED_TRACE("a code beyond the table");
        // After the clear code and the literal 1 the next free entry is 6. A code of 6 would still
        // be legal, as it names the entry just being formed, but 7 is not. Decoding ends there,
        // and the valid 0 behind it is not drawn.
        BitPacker p;
        for (int c : {4, 1, 7, 0, 5})   // 7 is not defined yet
            p.put(c, 3);
        Decoded d = decode(GifWriter("GIF89a", 4, 2, pal).descriptor(4, 2).codes(2, p.bytes()).trailer().b);
        ASSERT_TRUE(d.ok) << d.error;
        Bytes want = expectedRgb(pal, {1});
        want.resize(8 * 3, 0);
        EXPECT_EQ(d.pixels, want);
    }
    // The code bytes are good for a minimum size of 2, but with these sizes nothing is decoded.
    // The picture keeps its 4 x 2 pixels, all 24 bytes zero.
    for (int minCodeSize : {0, 9, 12, 255}) {
        SCOPED_TRACE(minCodeSize);
        Decoded d = decode(GifWriter("GIF89a", 4, 2, pal).descriptor(4, 2).codes(minCodeSize, codes).trailer().b);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.pixels, Bytes(24, 0));
    }
}

TEST(GifReaderHostile, CorruptedStreamsNeverMisbehave)
{
    const Rgb pal = palette(16);
    const Bytes idx = randomIndices(12 * 9, 16, 11);
    // One stream combines transparency, a comment, interlacing and a local table of 8 colours
    // under indices up to 15, so cuts and changed bytes reach many branches of the reader.
    const Bytes gif = GifWriter("GIF89a", 12, 9, pal).transparency(2)
                          .extension(0xFE, {}, {'h', 'e', 'l', 'l', 'o'})
                          .image(12, 9, idx, 4, true, palette(8)).trailer().b;
    // Either outcome is accepted, because a damaged stream may still decode. What is asked is that
    // the call returns and that a success reports plausible values.
    auto check = [](const Bytes &g) {
        Decoded d = decode(g, 3, true);
        if (d.ok) {
            EXPECT_LE(d.width, 65535);
            EXPECT_TRUE(d.components == 3 || d.components == 4);
        }
    };
    // Every prefix is tried, from the empty stream to the complete one.
    for (std::size_t n = 0; n <= gif.size(); ++n)
        check(Bytes(gif.begin(), gif.begin() + n));
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round) {
        Bytes g = gif;
        // One to four bytes are replaced at random, from byte 6 onwards. The signature stays
        // intact so that the reader gets past its first check.
        for (int k = 1 + rng() % 4; k > 0; --k)
            g[6 + rng() % (g.size() - 6)] = static_cast<unsigned char>(rng());
        check(g);
    }
}

TEST(GifReaderHostile, ConcurrentDecodesAreIndependent)
{
    struct Job {
        Bytes gif;
        Bytes expected;
        // Written by the job's own thread and read after the join, so it needs no lock. The
        // threads record their outcome here and leave the assertions to the main thread.
        bool allGood = true;
    } jobs[2];
    for (int j = 0; j < 2; ++j) {
        // The jobs differ in palette, code size and interlacing, so any decoder state shared
        // between the threads would show up as wrong pixels.
        const Rgb pal = palette(j == 0 ? 4 : 256);
        Bytes idx = randomIndices(96 * 64, j == 0 ? 4 : 256, 100 + j);
        jobs[j].gif = GifWriter("GIF89a", 96, 64, pal).image(96, 64, idx, j == 0 ? 2 : 8, j == 1).trailer().b;
        if (j == 1) {   // stored in interlaced order: undo it for the expectation
            Bytes rows(idx.size());
            // order[i] is the picture row of stored row i. With 64 rows, stored rows 0 to 7 are 0,
            // 8 up to 56, stored row 8 is row 4, 16 is row 2 and 32 is row 1.
            std::vector<int> order;
            for (int pass : {0, 1, 2, 3})
                for (int r = std::vector<int>{0, 4, 2, 1}[pass]; r < 64; r += std::vector<int>{8, 8, 4, 2}[pass])
                    order.push_back(r);
            for (int i = 0; i < 64; ++i)
                std::copy_n(idx.begin() + i * 96, 96, rows.begin() + order[i] * 96);
            idx = rows;
        }
        jobs[j].expected = expectedRgb(pal, idx);
    }
    auto run = [](Job *job) {
        // Repeating the decode makes it likely that the two threads really overlap.
        for (int i = 0; i < 40; ++i) {
            Decoded d = decode(job->gif);
            if (!d.ok || d.pixels != job->expected)
                job->allGood = false;
        }
    };
    std::thread a(run, &jobs[0]), b(run, &jobs[1]);
    a.join();
    b.join();
    EXPECT_TRUE(jobs[0].allGood);
    EXPECT_TRUE(jobs[1].allGood);
}

}   // namespace

// Our reader is the only one a GIF meets: every GIF of the corpus that the
// scene library's loaders read, it reads at the same size.
TEST(GifReaderCorpus, ReadsWhatTheLibraryReads)
{
    int files = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(qbtest::corpusFolder())) {
        std::string ext = entry.path().extension().string();
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold for letters outside ASCII.
        for (char &c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!entry.is_regular_file() || ext != ".gif")
            continue;
        SbImage theirs;
        // Files that Inventor cannot load offer nothing to compare with, so they are skipped and
        // not counted.
        if (!theirs.readFile(entry.path().c_str()))
            continue;
        files++;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int w = 0, h = 0, nc = 0;
        unsigned char *pixels = readGifImage(data.data(), static_cast<int>(data.size()), &w, &h, kGifBottomUp,
                                             TRUE, &nc);
        ASSERT_NE(pixels, nullptr) << entry.path();
        // Only the sizes are compared, so the pixels can go before the comparison.
        std::free(pixels);
        SbVec2s size;
        int theirComponents = 0;
        theirs.getValue(size, theirComponents);
        EXPECT_EQ(SbVec2s(static_cast<short>(w), static_cast<short>(h)), size) << entry.path();
    }
    // Without this check an empty or wrongly located folder would let the test pass without having
    // compared anything.
    EXPECT_GT(files, 0) << "no GIF in " << qbtest::corpusFolder();
}
