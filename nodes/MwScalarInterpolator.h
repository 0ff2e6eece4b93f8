#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwInterpolator.h"

#include <Inventor/fields/SoSFFloat.h>

class SoFieldSensor;
class SoSensor;

class MwScalarInterpolator : public MwNode<MwScalarInterpolator, MwInterpolator> {
public:
    MwScalarInterpolator();
    static void initClass(const char *privateName, const char *vrmlName);

    MwMFFloat keyValue;
    SoSFFloat value_changed;
    MwMFFloat values;   // key values given under the name "values" (moved into keyValue)

    SbBool readInstance(SoInput *in, unsigned short flags) override;

    void addRouteTo(const char *fromFieldName, SoField *toField) override;
    void insertKeyAt(int index, float time) override;
    void deleteKeyAt(int index) override;
    void setKeyValue(int index, const void *value) override;
    void setCurrentKey(int index) override;
    void moveKeys(int from, int to, int count) override;
    virtual void setCurrentKeyValue(float value);
    virtual void appendKey(float time);

    static void fractionChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwScalarInterpolator() override;

private:
    SoFieldSensor *fractionSensor = nullptr;
};
