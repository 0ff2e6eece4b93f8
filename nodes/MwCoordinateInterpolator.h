#pragma once

#include "nodes/MwInterpolatorNode.h"

class SoSensor;

class MwCoordinateInterpolator : public MwInterpolatorNode<MwCoordinateInterpolator, MwMFVec3f, MwMFVec3f> {
public:
    MwCoordinateInterpolator();

    MwMFVec3f keyValue;
    MwMFVec3f value_changed;
    MwMFVec3f values;   // key values given under the name "values" (moved into keyValue)

    SbBool readInstance(SoInput *in, unsigned short flags) override;

    virtual void appendKey(float time);

    static void fractionChangedCB(void *data, SoSensor *sensor);
    // Sends the value for the current set_fraction.
    void evaluate();

protected:
    ~MwCoordinateInterpolator() override = default;
};

extern template class MwInterpolatorNode<MwCoordinateInterpolator, MwMFVec3f, MwMFVec3f>;
