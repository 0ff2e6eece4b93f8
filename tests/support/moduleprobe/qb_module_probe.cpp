// Loads the program's two modules the way the program does (an import, a
// movie decoder) and prints the file each was loaded from, one line each:
// "import PATH" / "media PATH", PATH "-" when the module did not load.
// Copied into another folder, it shows where a program there finds them.
#include "media/MovieDecoder.h"
#include "nodes/MwImportFilter.h"
#include "nodes/MwRegistration.h"

#include <Inventor/nodes/SoNode.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The mapped file whose name ends in `name`, or "-".
std::string mapped(const std::string &name)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t at = line.find('/');
        if (at != std::string::npos && line.size() >= name.size() &&
            line.compare(line.size() - name.size(), name.size(), name) == 0)
            return line.substr(at);
    }
    return "-";
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qb_module_probe MODEL.raw\n");
        return 2;
    }
    MwRegistration::init();
    if (SoNode *scene = MwImportFilter::read(argv[1])) {
        scene->ref();
        scene->unref();
    }
    std::unique_ptr<MovieDecoder> decoder(MovieDecoder::Create());
    std::printf("import %s\nmedia %s\n", mapped("/libqbassimp.so").c_str(), mapped("/libqbffmpeg.so").c_str());
    // Out before anything at exit (a leak check) can end the process.
    std::fflush(stdout);
    return 0;
}
