#pragma once

#include "nodes/MwInterpolatorNode.h"

#include <vector>

class SoSensor;

// key       1
// keyValue  0 0 0
class MwCoordinateInterpolator : public MwInterpolatorNode<MwCoordinateInterpolator, MwMFVec3f, MwMFVec3f> {
public:
    MwCoordinateInterpolator();

    MwMFVec3f keyValue;
    MwMFVec3f value_changed;
    MwMFVec3f values;   // key values given under the name "values" (moved into keyValue)

    SbBool readInstance(SoInput *in, unsigned short flags) override;

    // keyValue holds one block of pointsPerKey() vectors per key; the key
    // operations insert, delete, move and append whole blocks.
    void insertKeyAt(int index, float time) override;
    void deleteKeyAt(int index) override;
    void moveKeys(int from, int to, int count) override;
    virtual void appendKey(float time);

    // keyValue count / key count; 0 when keyValue holds fewer vectors than
    // there are keys (the key operations then see one vector per key).
    int pointsPerKey() const;
    // The vectors of key `index`; empty when it has no block.
    std::vector<SbVec3f> keyBlock(int index) const;
    // Puts `values` (one block) at key `index`: refused unless it is a key
    // and `values` holds pointsPerKey() vectors. Key editing must be on.
    void setKeyBlock(int index, const std::vector<SbVec3f> &values);

    static void fractionChangedCB(void *data, SoSensor *sensor);
    // Sends the value for the current set_fraction.
    void evaluate();

protected:
    ~MwCoordinateInterpolator() override = default;

private:
    // The block the keys give at `time`: the mix of the two keys around it,
    // or a copy of the nearest key's block outside them.
    std::vector<SbVec3f> blockAt(float time, int p) const;
};

extern template class MwInterpolatorNode<MwCoordinateInterpolator, MwMFVec3f, MwMFVec3f>;
