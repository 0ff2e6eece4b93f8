#pragma once

#include "nodes/MwInterpolatorNode.h"

#include <Inventor/fields/SoSFVec3f.h>

class SoInterpolateVec3f;
class SoSensor;

// key       [ 0, 1 ]
// keyValue  [ 1 1 1, 1 1 1 ]
class MwNormalInterpolator : public MwInterpolatorNode<MwNormalInterpolator, MwMFVec3f, SoSFVec3f> {
public:
    MwNormalInterpolator();

    MwMFVec3f keyValue;
    SoSFVec3f value_changed;
    MwMFVec3f values;   // key values given under the name "values" (moved into keyValue)

    virtual void appendKey(float time);

    static void fractionChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwNormalInterpolator() override;

public:
    SoInterpolateVec3f *engine = nullptr;   // drives value_changed (referenced)
};

extern template class MwInterpolatorNode<MwNormalInterpolator, MwMFVec3f, SoSFVec3f>;
