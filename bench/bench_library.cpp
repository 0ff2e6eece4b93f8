// The libraries: reading a library file of 5,000 records in no particular
// order (each goes to its place in description order), and naming a new item
// file in a material folder that holds 1,000 item files.
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "library/Library.h"
#include "library/LibraryFile.h"
#include "library/LibraryPaths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string tempFolder()
{
    // A writable array, because mkdtemp replaces the X's in place. Its result points into this
    // local array, so it is copied into the returned string.
    char name[] = "/tmp/qbbench-library-XXXXXX";
    const char *d = mkdtemp(name);
    return d ? d : "/tmp";
}

// Keeps a folder tree on disk for as long as it lives and points the shared LibraryPaths at it, so
// it has to be made before a library is read or a name is looked for.
struct Folder {
    Folder() : base(tempFolder())
    {
        for (const char *sub : {"Texture", "Material", "Object", "XForm"})
            std::filesystem::create_directories(base + "/" + sub);
        LibraryPaths::setFolders(base, base + "/Texture/", base + "/Material/", base + "/Object/", base + "/XForm/");
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }
    std::string base;
};

void BM_ReadLibraryOf5000Records(benchmark::State &state)
{
    MwRegistration::init();
    Folder folder;
    const std::string file = folder.base + "/Material/MATERIAL.LIB";
    {
        // The inner block ends the writer's life before the first Read opens the same file.
        LibraryFile out;
        out.open(file, "wb");
        const int count = 5000;
        // The header is three words, the second being the number of records that follow. The cast
        // keeps the 16 bits of 0xFF01, though as a short it reads -255.
        out.writeWord(short(0xFF01));
        out.writeWord(short(count));
        out.writeWord(201);
        unsigned seed = 12345;
        for (int i = 0; i < count; i++) {
            // The fixed seed gives the same file on every run. The unsigned product wraps round at
            // 32 bits, which the generator relies on; its lowest bits repeat quickly, so the text
            // is drawn from bit 8 upwards.
            seed = seed * 1103515245u + 12345u;
            char desc[64];
            std::snprintf(desc, sizeof desc, "%s material %05u", (seed >> 8) % 2 ? "Shiny" : "dull", (seed >> 10) % 100000);
            out.writeWord(103);
            out.writeString(desc);
            out.writeString("M" + std::to_string(i));
            out.writeString("Material\\missing" + std::to_string(i) + ".QZN");
        }
    }
    for (auto _ : state) {
        // A new library each round, so that Read starts from an empty list.
        MaterialLibrary lib;
        lib.fileName = file;
        lib.Read();
        benchmark::DoNotOptimize(lib.items.GetCount());
    }
}
BENCHMARK(BM_ReadLibraryOf5000Records)->Unit(benchmark::kMillisecond);

void BM_UniqueNameAmong1000ItemFiles(benchmark::State &state)
{
    Folder folder;
    // The first 1,000 names of the sequence A0000000.QZN, B0000000.QZN, ...
    for (int i = 0; i < 1000; i++) {
        // The leftmost letter changes fastest and unused places stay 0. The - 1 below makes a
        // further letter start at A: 25 gives Z0000000, 26 gives AA000000, and the last, 999,
        // gives LLA00000.
        std::string name = "00000000";
        for (int n = i, pos = 0; pos < 8; pos++) {
            name[size_t(pos)] = char('A' + n % 26);
            n = n / 26 - 1;
            if (n < 0)
                break;
        }
        std::FILE *f = std::fopen((folder.base + "/Material/" + name + ".QZN").c_str(), "wb");
        if (f)
            std::fclose(f);
    }
    MaterialLibraryItem item;
    Library *lib = new MaterialLibrary;
    lib->PushLibraryDirectory(true);
    for (auto _ : state) {
        item.MakeUniqueFileName();
        benchmark::DoNotOptimize(item.filePath);
    }
    lib->PushLibraryDirectory(false);
    delete lib;
    // Index 1000 is the first free name: 1000 % 26 = 12 is M, 1000 / 26 - 1 = 37 gives L, and 37 /
    // 26 - 1 = 0 gives A. The same answer after many rounds also shows that naming an item leaves
    // no file behind.
    if (item.filePath != "Material\\MLA00000.QZN")
        state.SkipWithError(("unexpected name " + item.filePath).c_str());
}
BENCHMARK(BM_UniqueNameAmong1000ItemFiles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
