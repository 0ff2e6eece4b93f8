/*
 * Declares the colour interpolator, which sends one colour in value_changed for its keys and
 * keyValue.
 */
#pragma once

#include "nodes/MwInterpolatorNode.h"

#include <Inventor/fields/SoSFColor.h>

class SoSensor;

// key       [ 0, 1 ]
// keyValue  [ 0.7 0.7 0.7, 0.7 0.7 0.7 ]
class MwColorInterpolator : public MwInterpolatorNode<MwColorInterpolator, MwMFColor, SoSFColor> {
public:
    MwColorInterpolator();

    MwMFColor keyValue;
    SoSFColor value_changed;
    MwMFColor values;   // key values given under the name "values" (moved into keyValue)

    void setCurrentKeyValue(const SbColor &value);
    virtual void appendKey(float time);

    // Static so that it can serve as a sensor callback; data must point to the interpolator
    // itself.
    static void fractionChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwColorInterpolator() override = default;
};

// Keeps files that include this header from instantiating the template again.
extern template class MwInterpolatorNode<MwColorInterpolator, MwMFColor, SoSFColor>;
