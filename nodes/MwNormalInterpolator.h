#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwInterpolator.h"

#include <Inventor/fields/SoSFVec3f.h>

class SoFieldSensor;
class SoInterpolateVec3f;
class SoSensor;

class MwNormalInterpolator : public MwNode<MwNormalInterpolator, MwInterpolator> {
public:
    MwNormalInterpolator();
    static void initClass(const char *privateName, const char *vrmlName);

    MwMFVec3f keyValue;
    SoSFVec3f value_changed;
    MwMFVec3f values;   // key values given under the name "values" (moved into keyValue)

    SbBool readInstance(SoInput *in, unsigned short flags) override;

    void addRouteTo(const char *fromFieldName, SoField *toField) override;
    void insertKeyAt(int index, float time) override;
    void deleteKeyAt(int index) override;
    void setKeyValue(int index, const void *value) override;
    void setCurrentKey(int index) override;
    void moveKeys(int from, int to, int count) override;
    virtual void appendKey(float time);

    static void fractionChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwNormalInterpolator() override;

private:
    SoFieldSensor *fractionSensor = nullptr;

public:
    SoInterpolateVec3f *engine = nullptr;   // drives value_changed (referenced)
};
