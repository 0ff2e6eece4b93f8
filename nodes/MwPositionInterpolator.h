/*
 * Declares the interpolator for 3D vectors: keyValue holds the vectors to blend, value_changed
 * carries the result, and the static fractionChangedCB gets the node back through its data
 * pointer.
 */
#pragma once

#include "nodes/MwInterpolatorNode.h"

#include <Inventor/fields/SoSFVec3f.h>

class SoSensor;

// key       [ 0, 1 ]
// keyValue  [ 1 1 1, 1 1 1 ]
class MwPositionInterpolator : public MwInterpolatorNode<MwPositionInterpolator, MwMFVec3f, SoSFVec3f> {
public:
    MwPositionInterpolator();
    static void initClass(const char *privateName, const char *vrmlName);

    MwMFVec3f keyValue;
    SoSFVec3f value_changed;
    MwMFVec3f values;   // key values given under the name "values" (moved into keyValue)

    void setCurrentKeyValue(const SbVec3f &value);
    void setCurrentKeyValue(float x, float y, float z) { setCurrentKeyValue(SbVec3f(x, y, z)); }
    virtual void appendKey(float time);

    static void fractionChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwPositionInterpolator() override = default;
};

// Keeps including files from instantiating the base themselves; the one instantiation stands in
// the .cpp file, which must be linked in.
extern template class MwInterpolatorNode<MwPositionInterpolator, MwMFVec3f, SoSFVec3f>;
