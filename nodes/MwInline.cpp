#include "nodes/MwInline.h"

#include "core/MwMessageSink.h"
#include "core/MwPathResolver.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// The worlds that inlines are reading on this thread, outermost first: an
// Inline naming one of them would read for ever.
thread_local std::vector<std::string> t_inlineChain;

std::string canonical(const std::string &path)
{
    char buf[PATH_MAX];
    if (!path.empty() && ::realpath(path.c_str(), buf))
        return buf;
    return path;
}

// The enclosing read keeps its own progress and its once-per-read message
// state across the inline's read.
struct ReadStateScope {
    int state = MwRuntime::readState.load();
    int bytes = MwRuntime::bytesRead.load();
    int length = MwRuntime::fileLength.load();
    int shown = MwRuntime::errorShown.load();
    ~ReadStateScope()
    {
        MwRuntime::readState = state;
        MwRuntime::bytesRead = bytes;
        MwRuntime::fileLength = length;
        MwRuntime::errorShown = shown;
    }
};
}  // namespace

MwInline::MwInline()
{
    MW_ADD_FIELD(url, (""), MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(bboxCenter, MW_FIELD);
    MW_ADD_BASE_FIELD_DEFAULT(bboxSize, (-1, -1, -1), MW_FIELD);

    emptyGroup = new SoGroup;
    emptyGroup->ref();
    // Until test mode first changes, the world (if any) stays hidden.
    setChildData(emptyGroup);
    setBoundingBoxVisibility(SoWWWInline::ALWAYS);

    urlSensor = new SoFieldSensor(&MwInline::urlChangedCB, this);
    urlSensor->setPriority(0);
    urlSensor->attach(&url);
    bboxSizeSensor = new SoFieldSensor(&MwInline::bboxChangedCB, this);
    bboxSizeSensor->attach(&bboxSize);
    bboxCenterSensor = new SoFieldSensor(&MwInline::bboxChangedCB, this);
    bboxCenterSensor->attach(&bboxCenter);
    testMode = SoDB::getGlobalField(SbName("MwTestMode"));
    testModeSensor = new SoFieldSensor(&MwInline::testModeChangedCB, this);
    if (testMode)
        testModeSensor->attach(testMode);
    finishConstruction();
}

MwInline::~MwInline()
{
    delete urlSensor;
    delete bboxSizeSensor;
    delete bboxCenterSensor;
    delete testModeSensor;
    emptyGroup->unref();
}

void MwInline::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
}

// The library's box child sets the two fields to what it draws (an unset
// size, -1 -1 -1, becomes 0 0 0); the fields keep what the world says, and
// nobody hears of the library's passing values.
void MwInline::addBoundingBoxChild(SbVec3f center, SbVec3f size)
{
    const SbVec3f keptCenter = bboxCenter.getValue(), keptSize = bboxSize.getValue();
    const SbBool centerDefault = bboxCenter.isDefault(), sizeDefault = bboxSize.isDefault();
    const SbBool centerNotifies = bboxCenter.enableNotify(FALSE), sizeNotifies = bboxSize.enableNotify(FALSE);
    SoWWWInline::addBoundingBoxChild(center, size);
    bboxCenter.setValue(keptCenter);
    bboxCenter.setDefault(centerDefault);
    bboxSize.setValue(keptSize);
    bboxSize.setDefault(sizeDefault);
    bboxCenter.enableNotify(centerNotifies);
    bboxSize.enableNotify(sizeNotifies);
}

// A copy reads its url from the same folder as the original.
void MwInline::copyContents(const SoFieldContainer *from, SbBool copyConnections)
{
    baseFolder = static_cast<const MwInline *>(from)->baseFolder;
    SoWWWInline::copyContents(from, copyConnections);
}

void MwInline::urlChangedCB(void *data, SoSensor *) { static_cast<MwInline *>(data)->readWorld(); }

void MwInline::bboxChangedCB(void *data, SoSensor *)
{
    MwInline *self = static_cast<MwInline *>(data);
    self->addBoundingBoxChild(self->bboxCenter.getValue(), self->bboxSize.getValue());
}

void MwInline::testModeChangedCB(void *data, SoSensor *)
{
    MwInline *self = static_cast<MwInline *>(data);
    if (static_cast<SoSFBool *>(self->testMode)->getValue()) {
        setBoundingBoxVisibility(SoWWWInline::NEVER);
        // No world read: nothing is drawn.
        SoNode *world = self->alternateRep.getValue();
        self->setChildData(world ? world : self->emptyGroup);
    } else {
        setBoundingBoxVisibility(SoWWWInline::ALWAYS);
        self->setChildData(self->emptyGroup);
    }
}

void MwInline::readWorld()
{
    if (url.getNum() == 0)
        return;
    const bool outsideRead = MwPathResolver::currentBaseFolder().empty() && !baseFolder.empty();
    if (outsideRead)
        MwPathResolver::pushBaseFolder(baseFolder);
    const std::string path = MwPathResolver::resolve(url[0].getString(), this);
    if (outsideRead)
        MwPathResolver::popBaseFolder();
    const std::string key = canonical(path);
    for (const std::string &p : t_inlineChain) {
        if (p == key) {
            MwRuntime::appendToErrorLog("Inline: \"" + MwRuntime::logText(path) +
                                        "\" is already being read by an enclosing Inline; not read again");
            return;
        }
    }
    SoNode *world = nullptr;
    {
        ReadStateScope keep;
        t_inlineChain.push_back(key);
        try {
            world = MwRuntime::readFile(path.c_str(), TRUE);
        } catch (...) {
            world = nullptr;
            t_inlineChain.pop_back();
            MwMessageSink::postMessage("Critical Error Reading Inline File");
            return;
        }
        t_inlineChain.pop_back();
    }
    if (world)
        alternateRep.setValue(world);
}

SbBool MwInline::readInstance(SoInput *in, unsigned short)
{
    // The world is read once, after the whole body (url then holds its
    // final value).
    baseFolder = MwPathResolver::currentBaseFolder();
    urlSensor->detach();
    const SbBool ok = MwDataLink::readInstance(in);
    urlSensor->attach(&url);
    if (ok && !url.isDefault())
        readWorld();
    return ok;
}

void MwInline::write(SoWriteAction *action)
{
    if (bboxCenter.getValue() == SbVec3f(0, 0, 0))
        bboxCenter.setDefault(TRUE);
    if (bboxSize.getValue() == SbVec3f(-1, -1, -1))
        bboxSize.setDefault(TRUE);
    MwNode::write(action);
}
