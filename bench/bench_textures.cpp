// Texture costs met during world loads and first draws: decoding a
// 2048 × 2048 GIF, and uploading 100 distinct 256 × 256 textures in one draw.
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "nodes/MwGifReader.h"
#include "nodes/MwImageTexture.h"

#include <benchmark/benchmark.h>

#include <vector>

#ifdef QB_BENCH_GL
#include "bench/BenchGl.h"

#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>

#include <QGuiApplication>

#include <memory>
#endif

namespace {

// A GIF of w × h pixels with a 256-colour table, written with literal codes
// only (a clear code before the code table would grow).
std::vector<unsigned char> makeGif(int w, int h)
{
    std::vector<unsigned char> b = {'G', 'I', 'F', '8', '9', 'a'};
    // Low byte first, as GIF stores its numbers: 2048 becomes 0x00 0x08.
    auto put16 = [&](int v) { b.push_back(v & 255), b.push_back((v >> 8) & 255); };
    put16(w), put16(h);
    b.insert(b.end(), {0xF7, 0, 0});
    for (int i = 0; i < 256; i++)
        b.insert(b.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i),
                           static_cast<unsigned char>(i * 7)});
    b.push_back(0x2C);
    put16(0), put16(0), put16(w), put16(h);
    b.push_back(0);
    // Codes are 9 bits wide as long as the decoder's table stays below 512 entries. Its first free
    // code after a clear is 258, and each literal but the first adds one, so 254 literals fill it
    // up to 510 and the width never grows.
    const int m = 8, clear = 256, endCode = 257, run = (1 << m) - 2;
    std::vector<unsigned char> codes;
    uint32_t acc = 0;
    int bits = 0;
    auto putCode = [&](int code) {
        // Codes are packed from the low bit up. At most 7 bits are left over from the code before,
        // so the accumulator never holds more than 16. Clear (256) then literal 0 gives the bytes
        // 0x00 and 0x01, with 2 bits waiting.
        acc |= static_cast<uint32_t>(code) << bits;
        for (bits += m + 1; bits >= 8; bits -= 8, acc >>= 8)
            codes.push_back(acc & 255);
    };
    const long n = static_cast<long>(w) * h;
    for (long i = 0; i < n; i++) {
        // True for pixel 0 too, so the stream opens with a clear code.
        if (i % run == 0)
            putCode(clear);
        // The row number shifts each line by one. At width 2048 the first term is 0 modulo 256 at
        // every row start, so without the shift all rows would be the same.
        putCode(static_cast<int>((i * 31 + i / w) & 255));
    }
    putCode(endCode);
    // The end code seldom ends on a byte boundary; the remaining bits go out in a last byte padded
    // with zeros.
    if (bits > 0)
        codes.push_back(acc & 255);
    b.push_back(m);
    // The length of a sub-block is a single byte, so the codes are cut into pieces of at most 255.
    for (size_t i = 0; i < codes.size(); i += 255) {
        const size_t k = std::min<size_t>(255, codes.size() - i);
        b.push_back(static_cast<unsigned char>(k));
        b.insert(b.end(), codes.begin() + i, codes.begin() + i + k);
    }
    // The zero-length block ends the image data and 0x3B ends the file.
    b.insert(b.end(), {0, 0x3B});
    return b;
}

void BM_DecodeGif2048(benchmark::State &state)
{
    const std::vector<unsigned char> gif = makeGif(2048, 2048);
    for (auto _ : state) {
        int w = 0, h = 0, nc = 0;
        unsigned char *pixels =
            readGifImage(gif.data(), static_cast<int>(gif.size()), &w, &h, kGifBottomUp, TRUE, &nc);
        if (!pixels || w != 2048) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(pixels);
        // The caller owns the pixels, and releasing them is part of the timed round.
        free(pixels);
    }
    // Counts three bytes per decoded pixel, 12582912 a round, not the size of the GIF.
    state.SetBytesProcessed(state.iterations() * 2048 * 2048 * 3);
}
BENCHMARK(BM_DecodeGif2048)->Unit(benchmark::kMillisecond);

// 26 bytes that declare 8192 x 8192 pixels and hold no image data: the read
// ends with the data (milliseconds), it does not walk 64 M pixels (seconds).
void BM_DecodeGifWithoutData(benchmark::State &state)
{
    // Both the screen and the image size read 0x2000 = 8192, low byte first. The code data is just
    // an empty sub-block.
    const std::vector<unsigned char> gif = {'G', 'I', 'F', '8', '9', 'a', 0, 0x20, 0, 0x20, 0, 0, 0,
                                            0x2C, 0, 0, 0, 0, 0, 0x20, 0, 0x20, 0, 2, 0, 0x3B};
    for (auto _ : state) {
        int w = 0, h = 0, nc = 0;
        unsigned char *pixels =
            readGifImage(gif.data(), static_cast<int>(gif.size()), &w, &h, kGifBottomUp, TRUE, &nc);
        // Missing image data must not fail the read: it still has to return pixels and the
        // declared width.
        if (!pixels || w != 8192) {
            state.SkipWithError("decode failed");
            break;
        }
        free(pixels);
    }
}
BENCHMARK(BM_DecodeGifWithoutData)->Unit(benchmark::kMillisecond);

#ifdef QB_BENCH_GL
void BM_Upload100Textures(benchmark::State &state)
{
    MwRegistration::init();
    if (!QGuiApplication::instance() || !qbgl::available()) {
        state.SkipWithError("no GL context");
        return;
    }
    SoSeparator *scene = new SoSeparator;
    scene->ref();
    std::vector<MwImageTexture *> textures;
    std::vector<unsigned char> pixels(256 * 256 * 3);
    auto fill = [&](int seed) {
        // 101 is odd, so seeds less than 256 apart give different images. The 100 textures of a
        // round all differ, and a texture's bytes move by 100 * 101 = 10100, or 116 modulo 256,
        // from one round to the next.
        for (size_t i = 0; i < pixels.size(); i++)
            pixels[i] = static_cast<unsigned char>(i * 13 + seed * 101);
    };
    for (int i = 0; i < 100; i++) {
        SoSeparator *s = new SoSeparator;
        SoTranslation *t = new SoTranslation;
        // A 10 by 10 grid with steps of 2.5; the default cube is 2 wide, so neighbours stay 0.5
        // apart.
        t->translation.setValue(static_cast<float>(i % 10) * 2.5f, static_cast<float>(i / 10) * 2.5f, 0);
        s->addChild(t);
        MwImageTexture *tex = new MwImageTexture;
        textures.push_back(tex);
        s->addChild(tex);
        s->addChild(new SoCube);
        scene->addChild(s);
    }
    SoSeparator *root = qbgl::withCameraAndLight(scene);
    int round = 0;
    for (auto _ : state) {
        // Filling the images is left out of the time. It has to be done each round, since
        // unchanged textures could be drawn from what was uploaded before.
        state.PauseTiming();
        round++;
        for (size_t i = 0; i < textures.size(); i++) {
            fill(round * 100 + static_cast<int>(i));
            textures[i]->image.setValue(SbVec2s(256, 256), 3, pixels.data());
        }
        state.ResumeTiming();
        // A small frame, 16384 pixels against 6553600 texels in the textures.
        qbgl::render(root, 128, 128);
    }
    root->unref();
    scene->unref();
}
BENCHMARK(BM_Upload100Textures)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

// The application object is made first and lives until main returns, so it outlasts the
// benchmarks. Without one, the upload case reports an error and the GIF cases still run.
int main(int argc, char **argv)
{
#ifdef QB_BENCH_GL
    // The off-screen context needs an application object, and that a display.
    std::unique_ptr<QGuiApplication> app =
        benchgl::appIfDisplay(argc, argv, "textures", "no display: the upload benchmark is skipped");
#endif
    benchmark::Initialize(&argc, argv);
    MwRegistration::init();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
