/*
 * Starts the engine once per process and carries fuzz input through the shared steps: worldText to
 * plain text, readWorld to a scene, drainSensors for the work left over. startEngine has to run
 * before the scene is read or the queues are drained. The caller of readWorld must unref the root,
 * while checkAndFreeImage takes over its buffer.
 */
#include "fuzz/FuzzSupport.h"

#include "core/MwCurrentFolder.h"
#include "core/MwGzip.h"
#include "core/MwMessageSink.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoField.h>
#include <Inventor/nodes/SoNode.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

class DroppingSink : public MwMessageSink {
public:
    void post(const MwMessage &) override {}
};

DroppingSink g_sink;

}  // namespace

void fuzz::startEngine()
{
    static const bool started = [] {
        const char *tmp = std::getenv("TMPDIR");
        // mkdtemp replaces the X's in place. If it fails, no folder is set and the start goes on.
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/qbfuzz-XXXXXX";
        if (::mkdtemp(&folder[0])) {
            ::symlink("/dev/null", (folder + "/error.log").c_str());
            MwCurrentFolder::set(folder);
            MwRuntime::setFallbackLogFolder(folder);
        }
        MwRegistration::init();
        MwMessageSink::install(&g_sink);
        // The scene library keeps its global fields where the leak checker
        // cannot see them: a pointer here tells it that they are still in use.
        static SoField *const globals[] = {SoDB::getGlobalField("showLightDragger"),
                                           SoDB::getGlobalField("MwTestMode")};
        (void)globals;
        return true;
    }();
    (void)started;
}

bool fuzz::worldText(const uint8_t *data, size_t size, std::string &text)
{
    text.assign(reinterpret_cast<const char *>(data), size);
    if (!mwIsGzipData(text.data(), text.size()))
        return true;
    std::string expanded;
    // On failure text still holds the compressed bytes.
    if (!mwGunzip(text.data(), text.size(), expanded))
        return false;
    text.swap(expanded);
    return true;
}

SoNode *fuzz::readWorld(const std::string &text)
{
    SoNode *root = MwRuntime::readBuffer(text.data(), static_cast<int>(text.size()));
    if (root)
        root->ref();
    return root;
}

void fuzz::drainSensors()
{
    SoDB::getSensorManager()->processTimerQueue();
    // TRUE runs idle sensors as well. Timers go first, so delay work they schedule is still
    // reached.
    SoDB::getSensorManager()->processDelayQueue(TRUE);
}

void fuzz::checkAndFreeImage(unsigned char *pixels, int width, int height, int components)
{
    if (!pixels)
        return;
    // Widened before multiplying, so that the product does not overflow int.
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * std::size_t(components);
    if (bytes > 0) {
        // volatile keeps the otherwise unused read in the program.
        volatile unsigned char last = pixels[bytes - 1];
        (void)last;
    }
    std::free(pixels);
}
