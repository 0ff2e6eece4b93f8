/*
 * Declares the interpolator for single numbers: keyValue is blended into value_changed by the
 * static fractionChangedCB, which receives the node as its data.
 */
#pragma once

#include "nodes/MwInterpolatorNode.h"

#include <Inventor/fields/SoSFFloat.h>

class SoSensor;

// key       [ 0, 1 ]
// keyValue  [ 1, 1 ]
class MwScalarInterpolator : public MwInterpolatorNode<MwScalarInterpolator, MwMFFloat, SoSFFloat> {
public:
    MwScalarInterpolator();

    MwMFFloat keyValue;
    SoSFFloat value_changed;
    MwMFFloat values;   // key values given under the name "values" (moved into keyValue)

    virtual void setCurrentKeyValue(float value);
    virtual void appendKey(float time);

    static void fractionChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwScalarInterpolator() override = default;
};

// The base is instantiated once, in the .cpp file; this line stops other files from doing it
// again.
extern template class MwInterpolatorNode<MwScalarInterpolator, MwMFFloat, SoSFFloat>;
