#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwInterpolator.h"

#include <Inventor/fields/SoSFColor.h>

class SoFieldSensor;
class SoSensor;

class MwColorInterpolator : public MwNode<MwColorInterpolator, MwInterpolator> {
public:
    MwColorInterpolator();
    static void initClass(const char *privateName, const char *vrmlName);

    MwMFColor keyValue;
    SoSFColor value_changed;
    MwMFColor values;   // key values given under the name "values" (moved into keyValue)

    SbBool readInstance(SoInput *in, unsigned short flags) override;

    void addRouteTo(const char *fromFieldName, SoField *toField) override;
    void insertKeyAt(int index, float time) override;
    void deleteKeyAt(int index) override;
    void setKeyValue(int index, const void *value) override;
    void setCurrentKey(int index) override;
    void moveKeys(int from, int to, int count) override;
    void setCurrentKeyValue(const SbColor &value);
    virtual void appendKey(float time);

    static void fractionChangedCB(void *data, SoSensor *sensor);

protected:
    ~MwColorInterpolator() override;

private:
    SoFieldSensor *fractionSensor = nullptr;
};
