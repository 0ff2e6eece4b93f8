/*
 * Declares an interpolator whose keys are rotations: fractionChangedCB computes value_changed from
 * keyValue, while setCurrentKeyValue and appendKey change the keys.
 */
#pragma once

#include "nodes/MwInterpolatorNode.h"

#include <Inventor/fields/SoSFRotation.h>

class SoSensor;

// key       [ 0, 1 ]
// keyValue  [ 0 0 1 0, 0 0 1 0 ]
class MwOrientationInterpolator : public MwInterpolatorNode<MwOrientationInterpolator, MwMFRotation, SoSFRotation> {
public:
    MwOrientationInterpolator();
    static void initClass(const char *privateName, const char *vrmlName);

    MwMFRotation keyValue;
    SoSFRotation value_changed;
    MwMFRotation values;   // key values given under the name "values" (moved into keyValue)

    void setCurrentKeyValue(const SbRotation &value);
    virtual void appendKey(float time);

    static void fractionChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwOrientationInterpolator() override = default;
};

// Keeps including files from instantiating the template themselves; the one instantiation is in
// the .cpp, which has to be linked in.
extern template class MwInterpolatorNode<MwOrientationInterpolator, MwMFRotation, SoSFRotation>;
