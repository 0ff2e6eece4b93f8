// The common base of the six interpolator nodes: key times, set_fraction,
// the state of key editing and the node's animation channel. The concrete
// classes build the interface table and register the base's fields with
// their own.
#pragma once

#include "core/MwMultipleFields.h"

#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/nodes/SoNode.h>
#include <Inventor/nodes/SoSubNode.h>

class AnimationChannel;
class SoField;

class MwInterpolator : public SoNode {
    SO_NODE_HEADER(MwInterpolator);

public:
    // Registers the base type and installs the route hooks through which
    // ROUTEs report to interpolators and time sensors.
    static void initClass();
    MwInterpolator();

    MwMFFloat keys;   // key times given under the name "keys" (moved into key)
    MwMFFloat key;
    SoSFFloat set_fraction;

    int currentKey = 0;
    int keysChanged = 0;
    int valuesChanged = 0;
    int suspended = 0;
    int keyEditing = 1;
    AnimationChannel *channel = nullptr;   // owned

    virtual void addRouteTo(const char *fromFieldName, SoField *toField);
    virtual void connectField(SoField *from, SoField *to);
    virtual void insertKeyAt(int index, float time);
    virtual void insertKey(float time);
    virtual void insertKey(int index, float time);
    virtual void deleteKey(float time);
    virtual void deleteKeyAt(int index);
    // `value` points at one keyValue element of the concrete class.
    virtual void setKeyValue(int index, const void *value);
    virtual void setCurrentTime(float time);
    virtual void setCurrentKey(int index);
    virtual void moveKeys(int from, int to, int count);

    void resumeEvaluation() { suspended = 0; }
    void setKeyEditing(int on) { keyEditing = on; }
    void setKeyTime(int index, float time);
    const float *getKeys(int &count) const;

    // Index of the first key equal to `time`, or -1.
    int findKey(float time) const;

protected:
    ~MwInterpolator() override;
};
