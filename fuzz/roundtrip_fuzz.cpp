// A world read, saved and read again: the saved text must read back, and
// from the second save on, saving what was read back gives the same text
// (as the editor's save of a world opened from its own save). The first
// save may still differ from the second where reading the original set a
// field to its default value (a ROUTE's first event): that is written once.
#include "fuzz/FuzzSupport.h"

#include "core/MwGzip.h"
#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"

#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void drain()
{
    SoDB::getSensorManager()->processTimerQueue();
    SoDB::getSensorManager()->processDelayQueue(TRUE);
}

// The world read from `text`, referenced, or nullptr.
SoNode *read(const std::string &text)
{
    SoNode *root = MwRuntime::readBuffer(text.data(), static_cast<int>(text.size()));
    if (root)
        root->ref();
    drain();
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

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    if (mwIsGzipData(text.data(), text.size())) {
        std::string expanded;
        if (!mwGunzip(text.data(), text.size(), expanded))
            return 0;
        text.swap(expanded);
    }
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
    drain();
    return 0;
}
