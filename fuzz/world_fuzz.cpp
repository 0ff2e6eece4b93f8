// The world reader on text from memory, plain or gzip-compressed, as a world
// file's bytes reach it.
#include "fuzz/FuzzSupport.h"

#include "core/MwGzip.h"
#include "core/MwRuntime.h"

#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoNode.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <cstddef>
#include <cstdint>
#include <string>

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
    SoNode *root = MwRuntime::readBuffer(text.data(), static_cast<int>(text.size()));
    if (root) {
        root->ref();
        root->unref();
    }
    SoDB::getSensorManager()->processTimerQueue();
    SoDB::getSensorManager()->processDelayQueue(TRUE);
    return 0;
}
