// Image and pixel texture nodes without a display: which image a url gives,
// the file readers behind it, wrap modes and the texture-object switch.
#include "core/MwPathResolver.h"
#include "nodes/MwBmpReader.h"
#include "nodes/MwDocumentState.h"
#include "nodes/MwImageTexture.h"
#include "nodes/MwPixelTexture.h"
#include "nodes/MwTextureGL.h"
#include "tests/support/QbTest.h"

#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The stream is a temporary that is destroyed at the end of the statement, so the file is flushed
// and closed before a caller uses its path. Binary mode keeps bytes equal to '\n' from being
// translated on some platforms.
void writeBytes(const std::string &path, const Bytes &data)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(data.data()),
                                                 static_cast<std::streamsize>(data.size()));
}
// GIF and BMP store the low byte first, PNG and SGI the high byte first. For 0x1234 this gives 34
// 12, and put16be gives 12 34.
void put16le(Bytes &b, unsigned v) { b.push_back(v & 255), b.push_back((v >> 8) & 255); }
void put32le(Bytes &b, uint32_t v) { put16le(b, v & 0xFFFF), put16le(b, v >> 16); }
void put16be(Bytes &b, unsigned v) { b.push_back((v >> 8) & 255), b.push_back(v & 255); }
void put32be(Bytes &b, uint32_t v) { put16be(b, v >> 16), put16be(b, v & 0xFFFF); }

// A GIF of `w` × `h` palette indices (top row first) with a four-colour
// palette; literal codes only, with a clear code before the table would grow.
Bytes makeGif(int w, int h, const Bytes &indices, int transparent = -1)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    put16le(b, w), put16le(b, h);
    // The top bit of 0x81 announces a global table and its low three bits hold 1, which means
    // 2^(1+1) = 4 entries.
    b.insert(b.end(), {0x81, 0, 0});   // global table of 4 entries
    b.insert(b.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    if (transparent >= 0)
        b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<unsigned char>(transparent), 0});
    b.push_back(0x2C);
    put16le(b, 0), put16le(b, 0), put16le(b, w), put16le(b, h);
    b.push_back(0);
    // With a minimum code size of 2, the values 0 to 3 are palette indices, 4 clears the table, 5
    // ends the stream, and codes start 3 bits wide.
    const int m = 2, clear = 1 << m, end = clear + 1;
    Bytes codes;
    std::vector<int> stream;
    // After a clear, the first index adds no table entry and the second adds entry 6. Clearing
    // before every second index keeps the table below 8 entries, so codes stay 3 bits wide. The
    // indices 0 1 2 3 become 4 0 1 4 2 3 5.
    for (size_t i = 0; i < indices.size(); i++) {
        if (i % 2 == 0)
            stream.push_back(clear);
        stream.push_back(indices[i]);
    }
    stream.push_back(end);
    int bit = 0;
    // Codes are packed from the lowest bit up and may cross byte borders. The codes 4, 0, 1 start
    // with the bits 001 000 100, lowest first, so the first byte is 0x44.
    for (int code : stream)
        for (int i = 0; i < m + 1; i++, bit++) {
            if (bit % 8 == 0)
                codes.push_back(0);
            if (code & (1 << i))
                codes.back() |= static_cast<unsigned char>(1 << (bit % 8));
        }
    b.push_back(m);
    // GIF data is cut into sub-blocks of at most 255 bytes, each led by its length. The zero byte
    // written after the loop ends the chain, and 0x3B ends the file.
    for (size_t i = 0; i < codes.size(); i += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - i);
        b.push_back(static_cast<unsigned char>(n));
        b.insert(b.end(), codes.begin() + i, codes.begin() + i + n);
    }
    b.insert(b.end(), {0, 0x3B});
    return b;
}

// An RGB PNG, rows top first.
Bytes makePng(int w, int h, unsigned char r, unsigned char g, unsigned char bl)
{
    Bytes raw;
    for (int y = 0; y < h; y++) {
        // Each PNG row starts with a filter byte, and 0 means the samples are stored unfiltered.
        raw.push_back(0);
        for (int x = 0; x < w; x++)
            raw.insert(raw.end(), {r, g, bl});
    }
    // zlen goes in as the room available and comes back as the bytes used, so the buffer must be
    // cut to it before it becomes a chunk.
    uLongf zlen = compressBound(raw.size());
    Bytes z(zlen);
    compress(z.data(), &zlen, raw.data(), raw.size());
    z.resize(zlen);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length counts the data alone, while the checksum covers the four type letters and the
    // data. Mixing up the two ranges gives a file that readers reject.
    auto chunk = [&](const char *type, const Bytes &data) {
        put32be(png, static_cast<uint32_t>(data.size()));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        put32be(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    };
    Bytes ihdr;
    put32be(ihdr, w), put32be(ihdr, h);
    // Eight bits per sample and colour type 2, which is RGB without alpha, then the default
    // compression and filter methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

// An uncompressed SGI image of one colour.
Bytes makeSgi(int w, int h, unsigned char r, unsigned char g, unsigned char bl)
{
    Bytes b;
    put16be(b, 474);
    b.insert(b.end(), {0, 1});   // verbatim, one byte per channel
    put16be(b, 3), put16be(b, w), put16be(b, h), put16be(b, 3);
    put32be(b, 0), put32be(b, 255);
    // The SGI header is always 512 bytes, so the unused rest is filled with zeros before the
    // pixels start.
    b.resize(512, 0);
    // Samples are stored as whole planes, all red, then all green, then all blue, not pixel by
    // pixel.
    for (unsigned char v : {r, g, bl})
        b.insert(b.end(), static_cast<size_t>(w) * h, v);
    return b;
}

// A bitmap of `bits` per pixel (8: a palette of `colours`, 24, or 32 with an
// alpha mask), with `h` negative for top-down rows; pixel values from `pixel`.
Bytes makeBmp(int w, int h, int bits, const std::function<uint32_t(int, int)> &pixel,
              const Bytes &palette = {})
{
    const int rows = h < 0 ? -h : h;
    // BMP rows are padded to a multiple of four bytes. Three pixels of 24 bits are 72 bits, (72 +
    // 31) / 32 = 3 words, so 12 bytes; five pixels of 8 bits take 8 bytes.
    const uint32_t rowBytes = ((w * bits + 31) / 32) * 4;
    const bool masks = bits == 32;
    // The larger header is the usual 40 bytes plus the four channel masks written below, 16 bytes.
    // The pixel offset depends on this size, so both must change together.
    const uint32_t header = masks ? 56 : 40;
    const uint32_t offset = 14 + header + static_cast<uint32_t>(palette.size());
    Bytes b = {'B', 'M'};
    put32le(b, offset + rowBytes * rows), put32le(b, 0), put32le(b, offset);
    put32le(b, header), put32le(b, w), put32le(b, static_cast<uint32_t>(h));
    put16le(b, 1), put16le(b, bits);
    // Compression 3 says that the channel masks in the header describe the pixels, and 0 means
    // plain uncompressed pixels.
    put32le(b, masks ? 3 : 0), put32le(b, rowBytes * rows), put32le(b, 2835), put32le(b, 2835);
    put32le(b, static_cast<uint32_t>(palette.size() / 4)), put32le(b, 0);
    if (masks)
        put32le(b, 0x00FF0000), put32le(b, 0x0000FF00), put32le(b, 0x000000FF), put32le(b, 0xFF000000);
    b.insert(b.end(), palette.begin(), palette.end());
    // y counts rows in file order, not from the top of the picture. With positive h, y = 0 is the
    // bottom row; with negative h it is the top row, so the bottom row is y = rows - 1.
    for (int y = 0; y < rows; y++) {
        Bytes row;
        for (int x = 0; x < w; x++) {
            const uint32_t v = pixel(x, y);
            // Low byte first, so 0x102030 is stored as 30 20 10, which a BMP reader takes as blue,
            // green, red: the colour 10 20 30 in RGB order.
            for (int i = 0; i < bits / 8; i++)
                row.push_back((v >> (8 * i)) & 255);
        }
        row.resize(rowBytes, 0);
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// The one format here without a make function; LoadersReadEveryImageFormat expects it to load as 8
// × 4 with three components.
const Bytes kJpeg8x4Red = {
    0xff,0xd8,0xff,0xe0,0x00,0x10,0x4a,0x46,0x49,0x46,0x00,0x01,0x01,0x00,0x00,0x01,0x00,0x01,0x00,0x00,
    0xff,0xdb,0x00,0x43,0x00,0x03,0x02,0x02,0x03,0x02,0x02,0x03,0x03,0x03,0x03,0x04,0x03,0x03,0x04,0x05,
    0x08,0x05,0x05,0x04,0x04,0x05,0x0a,0x07,0x07,0x06,0x08,0x0c,0x0a,0x0c,0x0c,0x0b,0x0a,0x0b,0x0b,0x0d,
    0x0e,0x12,0x10,0x0d,0x0e,0x11,0x0e,0x0b,0x0b,0x10,0x16,0x10,0x11,0x13,0x14,0x15,0x15,0x15,0x0c,0x0f,
    0x17,0x18,0x16,0x14,0x18,0x12,0x14,0x15,0x14,0xff,0xdb,0x00,0x43,0x01,0x03,0x04,0x04,0x05,0x04,0x05,
    0x09,0x05,0x05,0x09,0x14,0x0d,0x0b,0x0d,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,
    0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,
    0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0x14,0xff,0xc0,
    0x00,0x11,0x08,0x00,0x04,0x00,0x08,0x03,0x01,0x22,0x00,0x02,0x11,0x01,0x03,0x11,0x01,0xff,0xc4,0x00,
    0x1f,0x00,0x00,0x01,0x05,0x01,0x01,0x01,0x01,0x01,0x01,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x01,
    0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0a,0x0b,0xff,0xc4,0x00,0xb5,0x10,0x00,0x02,0x01,0x03,0x03,
    0x02,0x04,0x03,0x05,0x05,0x04,0x04,0x00,0x00,0x01,0x7d,0x01,0x02,0x03,0x00,0x04,0x11,0x05,0x12,0x21,
    0x31,0x41,0x06,0x13,0x51,0x61,0x07,0x22,0x71,0x14,0x32,0x81,0x91,0xa1,0x08,0x23,0x42,0xb1,0xc1,0x15,
    0x52,0xd1,0xf0,0x24,0x33,0x62,0x72,0x82,0x09,0x0a,0x16,0x17,0x18,0x19,0x1a,0x25,0x26,0x27,0x28,0x29,
    0x2a,0x34,0x35,0x36,0x37,0x38,0x39,0x3a,0x43,0x44,0x45,0x46,0x47,0x48,0x49,0x4a,0x53,0x54,0x55,0x56,
    0x57,0x58,0x59,0x5a,0x63,0x64,0x65,0x66,0x67,0x68,0x69,0x6a,0x73,0x74,0x75,0x76,0x77,0x78,0x79,0x7a,
    0x83,0x84,0x85,0x86,0x87,0x88,0x89,0x8a,0x92,0x93,0x94,0x95,0x96,0x97,0x98,0x99,0x9a,0xa2,0xa3,0xa4,
    0xa5,0xa6,0xa7,0xa8,0xa9,0xaa,0xb2,0xb3,0xb4,0xb5,0xb6,0xb7,0xb8,0xb9,0xba,0xc2,0xc3,0xc4,0xc5,0xc6,
    0xc7,0xc8,0xc9,0xca,0xd2,0xd3,0xd4,0xd5,0xd6,0xd7,0xd8,0xd9,0xda,0xe1,0xe2,0xe3,0xe4,0xe5,0xe6,0xe7,
    0xe8,0xe9,0xea,0xf1,0xf2,0xf3,0xf4,0xf5,0xf6,0xf7,0xf8,0xf9,0xfa,0xff,0xc4,0x00,0x1f,0x01,0x00,0x03,
    0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x00,0x00,0x00,0x00,0x00,0x00,0x01,0x02,0x03,0x04,0x05,
    0x06,0x07,0x08,0x09,0x0a,0x0b,0xff,0xc4,0x00,0xb5,0x11,0x00,0x02,0x01,0x02,0x04,0x04,0x03,0x04,0x07,
    0x05,0x04,0x04,0x00,0x01,0x02,0x77,0x00,0x01,0x02,0x03,0x11,0x04,0x05,0x21,0x31,0x06,0x12,0x41,0x51,
    0x07,0x61,0x71,0x13,0x22,0x32,0x81,0x08,0x14,0x42,0x91,0xa1,0xb1,0xc1,0x09,0x23,0x33,0x52,0xf0,0x15,
    0x62,0x72,0xd1,0x0a,0x16,0x24,0x34,0xe1,0x25,0xf1,0x17,0x18,0x19,0x1a,0x26,0x27,0x28,0x29,0x2a,0x35,
    0x36,0x37,0x38,0x39,0x3a,0x43,0x44,0x45,0x46,0x47,0x48,0x49,0x4a,0x53,0x54,0x55,0x56,0x57,0x58,0x59,
    0x5a,0x63,0x64,0x65,0x66,0x67,0x68,0x69,0x6a,0x73,0x74,0x75,0x76,0x77,0x78,0x79,0x7a,0x82,0x83,0x84,
    0x85,0x86,0x87,0x88,0x89,0x8a,0x92,0x93,0x94,0x95,0x96,0x97,0x98,0x99,0x9a,0xa2,0xa3,0xa4,0xa5,0xa6,
    0xa7,0xa8,0xa9,0xaa,0xb2,0xb3,0xb4,0xb5,0xb6,0xb7,0xb8,0xb9,0xba,0xc2,0xc3,0xc4,0xc5,0xc6,0xc7,0xc8,
    0xc9,0xca,0xd2,0xd3,0xd4,0xd5,0xd6,0xd7,0xd8,0xd9,0xda,0xe2,0xe3,0xe4,0xe5,0xe6,0xe7,0xe8,0xe9,0xea,
    0xf2,0xf3,0xf4,0xf5,0xf6,0xf7,0xf8,0xf9,0xfa,0xff,0xda,0x00,0x0c,0x03,0x01,0x00,0x02,0x11,0x03,0x11,
    0x00,0x3f,0x00,0xf9,0xd2,0x8a,0x28,0xaf,0xc3,0x0f,0xf5,0x4c,0xff,0xd9,
};

// A view of a texture's image. The pixels belong to the node's image field, so they must not be
// freed, nor used after the url changes or the node goes.
struct Image {
    int w = 0, h = 0, nc = 0;
    const unsigned char *pixels = nullptr;
};
// Fetches size, component count and pixels from the library's image field without copying them.
// Call it again after each change of url, as an earlier result may point to released memory.
Image imageOf(SoTexture2 *t)
{
    Image i;
    SbVec2s size;
    i.pixels = t->image.getValue(size, i.nc);
    i.w = size[0], i.h = size[1];
    return i;
}

// gtest builds a new fixture for each test, so each one gets its own folder and its own texture
// node, and files of the same name cannot meet.
struct TextureFixture : ::testing::Test {
    std::string dir = qbtest::makeTempFolder();
    MwImageTexture *tex = nullptr;

    void SetUp() override
    {
        tex = new MwImageTexture;
        tex->ref();
    }
    void TearDown() override { tex->unref(); }
    std::string file(const std::string &name, const Bytes &data)
    {
        const std::string path = dir + "/" + name;
        writeBytes(path, data);
        return path;
    }
};

}  // namespace

TEST_F(TextureFixture, OnlyTheFirstUrlIsTriedAndGifTransparencyBecomesAlphaZero)
{
    // 2 × 2, top row red (transparent index 0) and green, bottom row blue, white.
    const std::string a = file("a.GIF", makeGif(2, 2, {0, 1, 2, 3}, 0));
    const std::string b = file("b.gif", makeGif(1, 1, {1}));
    const char *urls[] = {a.c_str(), b.c_str()};
    tex->url.setValues(0, 2, urls);

    // No sensors are drained between setting url and reading the image, so the load must not wait
    // for the sensor queue.
    Image i = imageOf(tex);
    ASSERT_EQ(i.w, 2);
    ASSERT_EQ(i.h, 2);
    ASSERT_EQ(i.nc, 4);
    EXPECT_EQ(tex->getNumComponents(), 4);
    // The library's rows run bottom-up: blue, white, then red, green.
    const unsigned char expected[] = {0, 0, 255, 255, 255, 255, 255, 255,
                                      255, 0, 0, 0, 0, 255, 0, 255};
    // Sixteen bytes, 2 × 2 pixels of four components. Palette index 0 keeps its red colour and
    // only its alpha drops to 0; the other three pixels have alpha 255.
    EXPECT_EQ(0, memcmp(i.pixels, expected, sizeof expected));

    // Without a transparent colour: three components.
    tex->url.setValue(b.c_str());
    i = imageOf(tex);
    EXPECT_EQ(i.nc, 3);
    EXPECT_EQ(i.w, 1);

    // An empty url leaves no image, whatever was there.
    tex->url.setValue("");
    EXPECT_EQ(imageOf(tex).w, 0);
    // An image is loaded again first, so that emptying the list has something to clear; the check
    // on the empty string already left none.
    tex->url.setValue(b.c_str());
    tex->url.setNum(0);
    EXPECT_EQ(imageOf(tex).w, 0);
}

TEST_F(TextureFixture, LoadersReadEveryImageFormat)
{
    Bytes palette = {0, 0, 255, 0, 0, 255, 0, 0};   // blue, green, red, unused: red, then green
    // One row per file: its name, its bytes, and the size, component count and first pixel
    // expected. In bgr.bmp the first pixel comes from y == 0 and in top-down.bmp from y == 1,
    // because both rows are the bottom of the picture.
    struct Case {
        const char *name;
        Bytes data;
        int w, h, nc;
        unsigned char first[4];   // bottom-left pixel
    } cases[] = {
        {"red.jpg", kJpeg8x4Red, 8, 4, 3, {254, 0, 0}},
        {"green.png", makePng(5, 3, 0, 255, 0), 5, 3, 3, {0, 255, 0}},
        {"blue.rgb", makeSgi(4, 6, 0, 0, 255), 4, 6, 3, {0, 0, 255}},
        {"bgr.bmp", makeBmp(3, 2, 24, [](int x, int y) { return y == 0 ? 0x102030u : 0xFFFFFFu; }),
         3, 2, 3, {0x10, 0x20, 0x30}},
        {"top-down.bmp", makeBmp(3, -2, 24, [](int x, int y) { return y == 1 ? 0x102030u : 0u; }),
         3, 2, 3, {0x10, 0x20, 0x30}},
        {"palette.bmp", makeBmp(5, 1, 8, [](int x, int) { return x == 0 ? 0u : 1u; }, palette),
         5, 1, 3, {255, 0, 0}},
        {"alpha.bmp", makeBmp(2, 2, 32, [](int, int) { return 0x80112233u; }), 2, 2, 4,
         {0x11, 0x22, 0x33, 0x80}},
        // A GIF name on other data goes on to the loaders.
        {"png-inside.gif", makePng(2, 2, 255, 255, 0), 2, 2, 3, {255, 255, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tex->url.setValue(file(c.name, c.data).c_str());
        const Image i = imageOf(tex);
        // These are assertions that end the test, since the pixel loop below would otherwise read
        // through a null pointer or past a smaller image.
        ASSERT_EQ(i.w, c.w);
        ASSERT_EQ(i.h, c.h);
        ASSERT_EQ(i.nc, c.nc);
        // A tolerance of 3 leaves room for the rounding of lossy JPEG; the same check serves the
        // exact formats.
        for (int k = 0; k < c.nc; k++)
            EXPECT_NEAR(i.pixels[k], c.first[k], 3) << "byte " << k;
    }
}

TEST_F(TextureFixture, AFileThatCannotBeReadLeavesNoStaleImage)
{
    const std::string ok = file("ok.png", makePng(2, 2, 0, 0, 255));
    const std::string empty = file("empty.bmp", {});
    // Each bad url follows a good load, so an image left behind would show as width 2. The list
    // covers a missing file under a loader's name, one under a GIF name, and a file that exists
    // but holds no bytes.
    for (const std::string &bad : {dir + "/missing.png", dir + "/missing.gif", empty}) {
        tex->url.setValue(ok.c_str());
        ASSERT_EQ(imageOf(tex).w, 2);
        tex->url.setValue(bad.c_str());
        EXPECT_EQ(imageOf(tex).w, 0) << bad;
    }
}

TEST_F(TextureFixture, RelativeUrlsAreTakenFromTheWorldsFolder)
{
    // The returned paths are dropped on purpose here: the url below gives only the bare name,
    // which resolves through the scope.
    file("rel.gif", makeGif(2, 1, {1, 2}));
    file("world.wrl", Bytes());
    // The scope is given the world file, not its folder, and must still be alive when the url is
    // set and the image loaded.
    MwPathResolver::BaseFolderScope scope(dir + "/world.wrl");
    tex->url.setValue("rel.gif");
    EXPECT_EQ(imageOf(tex).w, 2);
}

TEST(TextureNodes, RepeatFalseClampsTheLibrarysWrapAfterReading)
{
    for (const char *text : {"ImageTexture { repeatS FALSE }", "PixelTexture { repeatS FALSE }"}) {
        SCOPED_TRACE(text);
        SoNode *node = qbtest::parseOne(text);
        ASSERT_NE(node, nullptr);
        // Both node types derive from SoTexture2, and this check must pass before the static cast
        // below may be used.
        ASSERT_TRUE(node->isOfType(SoTexture2::getClassTypeId()));
        SoTexture2 *t = static_cast<SoTexture2 *>(node);
        EXPECT_EQ(t->wrapS.getValue(), SoTexture2::CLAMP);
        // Only repeatS was given, so the other direction must keep repeating; a change that clamps
        // both would fail here.
        EXPECT_EQ(t->wrapT.getValue(), SoTexture2::REPEAT);
        node->unref();
    }
}

TEST(TextureNodes, PixelTextureReadsWritesAndCopiesAsItself)
{
    SoNode *node = qbtest::parseOne("PixelTexture { image 2 1 3 0xFF0000 0x00FF00 repeatT FALSE }");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getTypeId(), MwPixelTexture::getClassTypeId());
    const Image i = imageOf(static_cast<SoTexture2 *>(node));
    ASSERT_EQ(i.w, 2);
    // With three components per pixel, byte 0 is the red of 0xFF0000 and byte 4 = 3 + 1 is the
    // green of the second pixel, 0x00FF00.
    EXPECT_EQ(i.pixels[0], 255);
    EXPECT_EQ(i.pixels[4], 255);

    const std::string text = qbtest::write(node);
    EXPECT_NE(text.find("PixelTexture"), std::string::npos);
    EXPECT_NE(text.find("repeatT FALSE"), std::string::npos);
    EXPECT_NE(text.find("2 1 3"), std::string::npos);
    // The library's own field names must not leak into the output: wrapping is written as repeatT,
    // and filename not at all. Reading the text back below shows that it is still complete.
    EXPECT_EQ(text.find("filename"), std::string::npos);
    EXPECT_EQ(text.find("wrapT"), std::string::npos);
    SoNode *again = qbtest::parseOne(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(imageOf(static_cast<SoTexture2 *>(again)).w, 2);
    again->unref();

    // Copying this node hands back the node itself and makes no second one.
    EXPECT_EQ(MwRuntime::copyNode(node), node);
    node->unref();
}

TEST(TextureNodes, ShareListModeThreeSwitchesTextureObjectsOffForLaterNodes)
{
    // The flag is static and shared by all tests in the program, so its starting value is checked
    // here and put back at the end.
    ASSERT_TRUE(MwTextureGL::useTextureObjects);
    MwDocumentState::shareListMode = 1;
    (new MwPixelTexture)->unref();
    EXPECT_TRUE(MwTextureGL::useTextureObjects);
    // The mode takes effect when a texture node is created, not when it is assigned, which is why
    // a node is made after each change.
    MwDocumentState::shareListMode = 3;
    (new MwImageTexture)->unref();
    // The mode goes back to -1 before the check, yet the flag stays off: it does not follow the
    // mode back, so it is reset by hand below.
    MwDocumentState::shareListMode = -1;
    EXPECT_FALSE(MwTextureGL::useTextureObjects);
    MwTextureGL::useTextureObjects = true;
}

TEST(TextureNodes, SidesRoundDownToPowersOfTwoBetweenTwoAnd256)
{
    // Pairs of a side and its rounded value: 100 goes down to 64 and 255 to 128, 300 is capped at
    // 256, and 0 and 1 are raised to the minimum of 2.
    const int cases[][2] = {{1, 2}, {3, 2}, {4, 4}, {100, 64}, {255, 128}, {256, 256}, {300, 256}, {0, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(MwTextureGL::roundSide(c[0]), c[1]) << c[0];
}

TEST(BmpReader, DamagedOrUnsupportedBitmapsFailCleanly)
{
    // A valid bitmap of 54 header bytes and four rows of 12 bytes, 102 in all; most of the cases
    // below damage one part of it.
    const Bytes good = makeBmp(4, 4, 24, [](int, int) { return 0x123456u; });
    // Overwrites four bytes at a file offset, low byte first, in a copy. The offsets used below
    // are 10 for the pixel offset, 14 for the header size, 18 for the width, 22 for the height and
    // 30 for the compression.
    auto patched = [&](size_t at, uint32_t v) {
        Bytes b = good;
        b[at] = v & 255, b[at + 1] = (v >> 8) & 255, b[at + 2] = (v >> 16) & 255, b[at + 3] = v >> 24;
        return b;
    };
    // The large values aim at size sums that overflow. At 12 bytes a row, a height of 0x40000000
    // needs 3 × 2^32 bytes, which is 0 in 32 bits and would pass a careless length check.
    struct Case {
        const char *what;
        Bytes data;
    } cases[] = {
        {"truncated pixels", Bytes(good.begin(), good.end() - 5)},
        {"huge width", patched(18, 0x7FFFFFFF)},
        {"huge height", patched(22, 0x40000000)},
        {"pixel offset beyond the end", patched(10, 0xFFFFFFF0)},
        {"header size beyond the end", patched(14, 0xFFFFFF00)},
        {"run-length compression", patched(30, 1)},
        {"not a bitmap", Bytes{'P', 'K', 3, 4}},
    };
    for (const Case &c : cases) {
        // The outputs start at -1 so that a write on a failing path shows: the width must be left
        // as it was when null is returned.
        int w = -1, h = -1, nc = -1;
        EXPECT_EQ(readBmpImage(c.data.data(), c.data.size(), &w, &h, &nc), nullptr) << c.what;
        EXPECT_EQ(w, -1) << c.what;
    }

    // Palette indices beyond a two-entry palette read black.
    const Bytes palette = {0, 0, 255, 0, 0, 255, 0, 0};
    // The pixels are the indices 1, 1 and 200 with two palette entries, so the result is green,
    // green and then black for the index out of range.
    const Bytes b = makeBmp(3, 1, 8, [](int x, int) { return x == 2 ? 200u : 1u; }, palette);
    int w = 0, h = 0, nc = 0;
    unsigned char *p = readBmpImage(b.data(), b.size(), &w, &h, &nc);
    ASSERT_NE(p, nullptr);
    const unsigned char expected[] = {0, 255, 0, 0, 255, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(p, expected, sizeof expected));
    // The caller owns the buffer and releases it with free, not delete.
    free(p);
}
