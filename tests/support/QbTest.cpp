#include "tests/support/QbTest.h"

#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"

#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

class RecordingSink : public MwMessageSink {
public:
    void post(const MwMessage &m) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        list.push_back(m);
    }
    std::mutex mutex;
    std::vector<MwMessage> list;
};

RecordingSink g_sink;

}  // namespace

std::vector<MwMessage> qbtest::messages()
{
    std::lock_guard<std::mutex> lock(g_sink.mutex);
    return g_sink.list;
}

void qbtest::clearMessages()
{
    std::lock_guard<std::mutex> lock(g_sink.mutex);
    g_sink.list.clear();
}

SoSeparator *qbtest::parse(const std::string &text) { return mwParseVrml(text); }

SoNode *qbtest::parseOne(const std::string &text)
{
    SoSeparator *root = parse(text);
    if (!root)
        return nullptr;
    SoNode *n = root->getNumChildren() > 0 ? root->getChild(0) : nullptr;
    if (n)
        n->ref();
    root->unref();
    return n;
}

std::string qbtest::write(SoNode *node) { return mwWriteVrml(&node, 1); }

void qbtest::drainSensors()
{
    SoDB::getSensorManager()->processTimerQueue();
    SoDB::getSensorManager()->processDelayQueue(TRUE);
}

std::string qbtest::readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string qbtest::makeTempFolder()
{
    std::string tmpl = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    tmpl += "/qbtest-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char *d = mkdtemp(buf.data());
    return d ? d : "";
}

void qbtest::startEngine()
{
    MwRuntime::init();
    MwMessageSink::install(&g_sink);
}
