// Helpers of the key framer's tests: key times of a row or of the frames,
// keys added to a channel, test mode and the clock.
#pragma once

#include "core/MwRuntime.h"
#include "keyframe/AnimationChannel.h"
#include "keyframe/KeyFrameTypes.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFTime.h>

#include <initializer_list>
#include <vector>

namespace kftest {

inline std::vector<float> times(const std::vector<KeyFrameKey> &keys)
{
    std::vector<float> out;
    for (const KeyFrameKey &k : keys)
        out.push_back(k.time);
    return out;
}

inline void addKeys(AnimationChannel *c, std::initializer_list<float> ts)
{
    c->setKeyEditing(TRUE);
    for (float t : ts)
        c->insertKey(0, t);
    c->setKeyEditing(FALSE);
}

inline void setTestMode(SbBool on)
{
    static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"))->setValue(on);
    qbtest::drainSensors();
}

inline void setNow(double t)
{
    MwRuntime::realTimeField->setValue(SbTime(t));
    // Sensors that the time sensor's own sensor triggers run on the next pass.
    qbtest::drainSensors();
    qbtest::drainSensors();
}

}  // namespace kftest
