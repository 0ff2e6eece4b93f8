/*
 * Interpolates whole sets of points: keyValue is a row of equal blocks, one per key, and
 * value_changed receives one block. The block length p is not stored but derived from the two
 * counts, so an edit must take p before it changes either list. The editing methods then change
 * key and keyValue together, and leave the work to the one-vector-per-key operations when p is 0.
 */
#include "nodes/MwCoordinateInterpolator.h"

#include "nodes/MwInterpolatorKeys.h"

#include <cmath>
#include <vector>

template class MwInterpolatorNode<MwCoordinateInterpolator, MwMFVec3f, MwMFVec3f>;

MwCoordinateInterpolator::MwCoordinateInterpolator()
{
    key.setValue(1.0f);
    keyValue.setValue(SbVec3f(0, 0, 0));
    value_changed.setValue(SbVec3f(0, 0, 0));
    values.setValue(SbVec3f(0, 0, 0));
    finishInterpolator();
}

SbBool MwCoordinateInterpolator::readInstance(SoInput *in, unsigned short flags)
{
    SbBool ok = MwInterpolatorNode::readInstance(in, flags);
    // Gives value_changed a block that fits the keys just read, without waiting for a fraction to
    // arrive.
    if (ok)
        evaluate();
    return ok;
}

int MwCoordinateInterpolator::pointsPerKey() const
{
    const int n = key.getNum();
    // 12 vectors for 4 keys give 3; 13 also give 3, with one left over; 2 vectors for 4 keys give
    // 0.
    return n > 0 ? keyValue.getNum() / n : 0;
}

std::vector<SbVec3f> MwCoordinateInterpolator::keyBlock(int index) const
{
    const int p = pointsPerKey();
    if (p == 0 || index < 0 || index >= key.getNum())
        return {};
    const SbVec3f *kv = keyValue.getValues(index * p);
    return std::vector<SbVec3f>(kv, kv + p);
}

void MwCoordinateInterpolator::setKeyBlock(int index, const std::vector<SbVec3f> &values)
{
    const int p = pointsPerKey();
    // A block of another length would overwrite the next key's vectors or leave old ones in place,
    // so it is refused without a change.
    if (!keyEditing || p == 0 || index < 0 || index >= key.getNum() || static_cast<int>(values.size()) != p)
        return;
    keyValue.setValues(index * p, p, values.data());
    valuesChanged = 1;
    currentKey = index;
}

std::vector<SbVec3f> MwCoordinateInterpolator::blockAt(float time, int p) const
{
    const int n = key.getNum();
    const SbVec3f *kv = keyValue.getValues(0);
    for (int i = 0; i + 1 < n; i++) {
        const float k0 = key[i], k1 = key[i + 1];
        // k0 < k1 skips pairs of equal keys, which would divide by zero. With keys 0, 0.5 and 1,
        // time 0.6 falls in the second pair with t = 0.2.
        if (k0 < k1 && k0 <= time && time <= k1) {
            const float t = (time - k0) / (k1 - k0);
            std::vector<SbVec3f> mixed(p);
            for (int j = 0; j < p; j++) {
                const SbVec3f &a = kv[i * p + j];
                const SbVec3f &b = kv[(i + 1) * p + j];
                mixed[j] = a + (b - a) * t;
            }
            return mixed;
        }
    }
    // Reached when no pair encloses the time. On a tie the lower index stays. There must be at
    // least one key, which a p above 0 guarantees.
    int nearest = 0;
    for (int i = 1; i < n; i++)
        if (std::fabs(key[i] - time) < std::fabs(key[nearest] - time))
            nearest = i;
    return std::vector<SbVec3f>(kv + nearest * p, kv + (nearest + 1) * p);
}

void MwCoordinateInterpolator::insertKeyAt(int index, float time)
{
    const int p = pointsPerKey();
    const int n = key.getNum();
    if (p == 0) {
        MwInterpolatorNode::insertKeyAt(index, time);
        return;
    }
    if (!keyEditing || findKey(time) >= 0 || index < 0 || index > n)
        return;
    // Taken while both lists still have their old layout, and as a copy, because the insertions
    // below move the vectors.
    const std::vector<SbVec3f> block = blockAt(time, p);
    // At index n no gap is needed: set1Value lengthens the list itself.
    if (index < n)
        key.insertSpace(index, 1);
    key.set1Value(index, time);
    // True also at the end when vectors are left over: with 4 keys and 13 vectors, index 4 starts
    // at vector 12, and the leftover one moves back by 3.
    if (index * p < keyValue.getNum())
        keyValue.insertSpace(index * p, p);
    keyValue.setValues(index * p, p, block.data());
    keysChanged = 1;
    valuesChanged = 1;
    currentKey = index;
}

void MwCoordinateInterpolator::deleteKeyAt(int index)
{
    const int p = pointsPerKey();
    if (p == 0 || !keyEditing || index < 0 || index >= key.getNum()) {
        MwInterpolatorNode::deleteKeyAt(index);
        return;
    }
    keysChanged = 1;
    valuesChanged = 1;
    currentKey = index > 0 ? index - 1 : 0;
    // p was taken above; after this line the same division would give a different length, such as
    // 12 / 3 = 4 instead of 3.
    key.deleteValues(index, 1);
    keyValue.deleteValues(index * p, p);
}

void MwCoordinateInterpolator::moveKeys(int from, int to, int count)
{
    const int p = pointsPerKey();
    if (p == 0) {
        MwInterpolatorNode::moveKeys(from, to, count);
        return;
    }
    // moveBlock on the keys also decides whether the move is possible; if it fails, keyValue is
    // not touched.
    if (!keyEditing || from == to || !mwinterp::moveBlock(key, from, to, count))
        return;
    // Key positions become vector positions: with p = 3, moving 2 keys from 1 to 3 moves 6 vectors
    // from 3 to 9.
    mwinterp::moveBlock(keyValue, from * p, to * p, count * p);
    currentKey = to;
    keysChanged = 1;
    valuesChanged = 1;
}

void MwCoordinateInterpolator::appendKey(float time)
{
    const int p = pointsPerKey();
    if (p == 0) {
        mwinterp::appendKey<MwMFVec3f, SbVec3f>(*this, keyValue, time, SbVec3f(1, 1, 0));
        return;
    }
    if (!keyEditing || findKey(time) >= 0)
        return;
    const int n = key.getNum();
    // The new key starts with a copy of the last block. It is fetched before the key is added,
    // since keyBlock derives the length from the current key count.
    const std::vector<SbVec3f> last = keyBlock(n - 1);
    key.set1Value(n, time);
    // Behind the last block, in front of any vectors left over past it.
    if (n * p < keyValue.getNum())
        keyValue.insertSpace(n * p, p);
    keyValue.setValues(n * p, p, last.data());
    currentKey = n - 1;
    keysChanged = 1;
    valuesChanged = 1;
}

void MwCoordinateInterpolator::fractionChangedCB(void *data, SoSensor *)
{
    static_cast<MwCoordinateInterpolator *>(data)->evaluate();
}

// keyValue holds one block of p = keyValue count / key count vectors per key.
void MwCoordinateInterpolator::evaluate()
{
    const int n = key.getNum();
    if (n == 0)
        return;
    const int m = keyValue.getNum();
    const int p = m / n;
    if (p == 0)
        return;
    const SbVec3f *kv = keyValue.getValues(0);
    auto sendBlock = [&](const SbVec3f *block) {
        // Notification is held back until both the values and the count are set, so receivers get
        // one notification and do not see a half-changed list. setNum cuts off the rest of a
        // longer earlier block.
        value_changed.enableNotify(FALSE);
        value_changed.setValues(0, p, block);
        value_changed.setNum(p);
        value_changed.enableNotify(TRUE);
        value_changed.touch();
    };
    // Indices passed to the two functions count keys, so each is multiplied by p to find its
    // block.
    mwinterp::evaluate(
        *this, m, mwinterp::ShortValues | mwinterp::HoldAfterLast, [&](int b) { sendBlock(kv + b * p); },
        [&](int i, float t) {
            std::vector<SbVec3f> mixed(p);
            for (int j = 0; j < p; j++) {
                const SbVec3f &a = kv[i * p + j];
                const SbVec3f &b = kv[(i + 1) * p + j];
                mixed[j] = a + (b - a) * t;
            }
            sendBlock(mixed.data());
        });
}
