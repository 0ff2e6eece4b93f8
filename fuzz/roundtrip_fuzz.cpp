// A world read, saved and read again: the saved text must read back, and
// from the second save on, saving what was read back gives the same text
// (as the editor's save of a world opened from its own save). The first
// save may still differ from the second where reading the original set a
// field to its default value (a ROUTE's first event): that is written once.
#include "fuzz/FuzzSupport.h"

#include "core/MwVrmlText.h"

#include <Inventor/nodes/SoGroup.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The world read from `text`, referenced, or nullptr; what reading
// scheduled has run.
SoNode *read(const std::string &text)
{
    SoNode *root = fuzz::readWorld(text);
    fuzz::drainSensors();
    return root;
}

// The top-level nodes as a save writes them.
std::string save(SoNode *root)
{
    SoGroup *group = static_cast<SoGroup *>(root);
    std::vector<SoNode *> nodes;
    for (int i = 0; i < group->getNumChildren(); i++)
        nodes.push_back(group->getChild(i));
    return mwWriteVrml(nodes.data(), static_cast<int>(nodes.size()));
}

[[noreturn]] void fail(const char *what, const std::string &first, const std::string &second)
{
    std::fprintf(stderr, "%s\n--- first save\n%s\n--- second save\n%s\n", what, first.c_str(), second.c_str());
    std::abort();
}

}  // namespace

FUZZ_STARTS_ENGINE()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text;
    if (!fuzz::worldText(data, size, text))
        return 0;
    SoNode *world = read(text);
    if (!world)
        return 0;
    std::string saved = save(world);
    world->unref();
    std::string previous;
    for (int round = 0; round < 2; round++) {
        SoNode *again = read("#VRML V2.0 utf8\n" + saved);
        if (!again)
            fail("the saved world does not read back", saved, std::string());
        previous.swap(saved);
        saved = save(again);
        again->unref();
    }
    if (saved != previous)
        fail("the world read back saves differently", previous, saved);
    fuzz::drainSensors();
    return 0;
}
