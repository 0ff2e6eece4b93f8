#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwInterpolator.h"

#include <Inventor/fields/SoSFRotation.h>

class SoFieldSensor;
class SoSensor;

class MwOrientationInterpolator : public MwNode<MwOrientationInterpolator, MwInterpolator> {
public:
    MwOrientationInterpolator();
    static void initClass(const char *privateName, const char *vrmlName);

    MwMFRotation keyValue;
    SoSFRotation value_changed;
    MwMFRotation values;   // key values given under the name "values" (moved into keyValue)

    SbBool readInstance(SoInput *in, unsigned short flags) override;

    void addRouteTo(const char *fromFieldName, SoField *toField) override;
    void insertKeyAt(int index, float time) override;
    void deleteKeyAt(int index) override;
    void setKeyValue(int index, const void *value) override;
    void setCurrentKey(int index) override;
    void moveKeys(int from, int to, int count) override;
    void setCurrentKeyValue(const SbRotation &value);
    virtual void appendKey(float time);

    static void fractionChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwOrientationInterpolator() override;

private:
    SoFieldSensor *fractionSensor = nullptr;
};
