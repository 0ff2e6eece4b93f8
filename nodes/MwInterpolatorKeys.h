// Shared pieces of the six interpolator classes: the key-editing operations
// on key and one keyValue list, the scan of the key intervals and the bodies
// of MwInterpolatorNode. Only the interpolator sources include this file.
#pragma once

#include "keyframe/AnimationChannel.h"
#include "nodes/MwInterpolatorNode.h"

#include <Inventor/fields/SoSField.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <cstring>
#include <type_traits>
#include <vector>

namespace mwinterp {

// Pads `list` with `fill` up to `count` values.
template <class MF, class T>
void padTo(MF &list, int count, const T &fill)
{
    while (list.getNum() < count)
        list.set1Value(list.getNum(), fill);
}

template <class MF, class T>
void insertKeyAt(MwInterpolator &ip, MF &keyValue, int index, float time, const T &value)
{
    if (!ip.keyEditing || ip.findKey(time) >= 0)
        return;
    if (index < 0 || index > ip.key.getNum())
        return;
    if (index < ip.key.getNum())
        ip.key.insertSpace(index, 1);
    ip.key.set1Value(index, time);
    padTo(keyValue, index, value);
    if (index < keyValue.getNum())
        keyValue.insertSpace(index, 1);
    keyValue.set1Value(index, value);
    ip.keysChanged = 1;
    ip.valuesChanged = 1;
    ip.currentKey = index;
}

template <class MF>
void deleteKeyAt(MwInterpolator &ip, MF &keyValue, int index)
{
    if (!ip.keyEditing)
        return;
    ip.keysChanged = 1;
    ip.valuesChanged = 1;
    ip.currentKey = index > 0 ? index - 1 : 0;
    if (index < 0 || index >= ip.key.getNum())
        return;
    ip.key.deleteValues(index, 1);
    if (index < keyValue.getNum())
        keyValue.deleteValues(index, 1);
}

template <class MF, class T>
void setKeyValue(MwInterpolator &ip, MF &keyValue, int index, const T &value)
{
    if (!ip.keyEditing || index < 0)
        return;
    if (index < ip.key.getNum()) {
        padTo(keyValue, index, value);
        keyValue.set1Value(index, value);
    }
    ip.valuesChanged = 1;
    ip.currentKey = index;
}

// Moves `count` values at `from` in front of the value at `to`; false (and
// nothing changed) when the block or the target lies outside the list.
template <class MF>
bool moveBlock(MF &list, int from, int to, int count)
{
    const int n = list.getNum();
    if (count <= 0 || from < 0 || to < 0 || from + count > n || to > n || (to > from && to < from + count))
        return false;
    using T = Element<MF>;
    std::vector<T> v(list.getValues(0), list.getValues(0) + n);
    std::vector<T> block(v.begin() + from, v.begin() + from + count);
    const int source = to < from ? from + count : from;
    v.insert(v.begin() + to, block.begin(), block.end());
    v.erase(v.begin() + source, v.begin() + source + count);
    list.setValues(0, n, v.data());
    return true;
}

template <class MF>
void moveKeys(MwInterpolator &ip, MF &keyValue, int from, int to, int count)
{
    if (!ip.keyEditing || from == to)
        return;
    if (!moveBlock(ip.key, from, to, count))
        return;
    moveBlock(keyValue, from, to, count);
    ip.currentKey = to;
    ip.keysChanged = 1;
    ip.valuesChanged = 1;
}

template <class MF, class T>
void appendKey(MwInterpolator &ip, MF &keyValue, float time, const T &whenEmpty, T (*adjust)(const T &) = nullptr)
{
    if (!ip.keyEditing || ip.findKey(time) >= 0)
        return;
    const int n = ip.key.getNum();
    const int m = keyValue.getNum();
    T value = whenEmpty;
    if (n > 0 && m > 0) {
        value = keyValue[(n - 1 < m ? n : m) - 1];
        if (adjust)
            value = adjust(value);
    }
    ip.key.set1Value(n, time);
    keyValue.set1Value(m, value);
    ip.currentKey = n > 0 ? n - 1 : 0;
    ip.keysChanged = 1;
    ip.valuesChanged = 1;
}

// The current key and, when it has a value, value_changed.
template <class MF, class SF>
void setCurrentKey(MwInterpolator &ip, const MF &keyValue, SF &valueChanged, int index)
{
    ip.currentKey = index;
    if (index >= 0 && index < keyValue.getNum())
        valueChanged.setValue(keyValue[index]);
}

enum Rules { ShortValues = 1, StopAtZeroWidth = 2, HoldAfterLast = 4 };

// The interval scan of the evaluation: `send(index)` sends keyValue[index],
// `mix(i, t)` sends the mix of keyValue[i] and keyValue[i + 1]. `m` is the
// keyValue count; values past it are never asked for.
template <class Send, class Mix>
void evaluate(const MwInterpolator &ip, int m, int rules, Send send, Mix mix)
{
    if (ip.suspended)
        return;
    const int n = ip.key.getNum();
    if (n < 2)
        return;
    const float f = ip.set_fraction.getValue();
    for (int i = 0; i <= n - 2; i++) {
        const float k0 = ip.key[i];
        const float k1 = ip.key[i + 1];
        if (m <= i + 1) {
            // Only the last value present is known (and only when it is keyValue[i]).
            if (m == i + 1 && (rules & ShortValues))
                send(i);
            return;
        }
        if ((rules & StopAtZeroWidth) && k1 == k0)
            return;
        if (f == k0) {
            send(i);
            return;
        }
        if ((rules & HoldAfterLast) && f > k1 && n - i == 2) {
            send(i + 1);
            return;
        }
        if (f == k1) {
            send(i + 1);
            return;
        }
        if (k0 < f && f < k1) {
            const float width = k1 - k0;
            mix(i, width == 0.0f ? 0.0f : (f - k0) / width);
            return;
        }
    }
}

}  // namespace mwinterp

namespace mwinterp {
// Values a file gave under the reading alias ("keys", "values"): more than
// one moves into the real field (which keeps any entries beyond), and the
// alias is emptied.
template <class MF>
void takeReadValues(MF &alias, MF &field)
{
    if (alias.getNum() <= 1)
        return;
    for (int i = 0; i < alias.getNum(); i++)
        field.set1Value(i, alias[i]);
    alias.setNum(0);
}
}  // namespace mwinterp

template <class D, class MF, class SF>
MwInterpolatorNode<D, MF, SF>::~MwInterpolatorNode()
{
    delete fractionSensor;
}

template <class D, class MF, class SF>
void MwInterpolatorNode<D, MF, SF>::finishInterpolator()
{
    D &d = self();
    this->addMemberField(this->key, "key", MW_EXPOSED_FIELD);
    this->addMemberField(d.keyValue, "keyValue", MW_EXPOSED_FIELD);
    this->addMemberField(this->set_fraction, "set_fraction", MW_EVENT_IN);
    this->addMemberField(d.value_changed, "value_changed", MW_EVENT_OUT);
    this->addMemberField(d.values, "values", MW_INTERNAL);
    this->addMemberField(this->keys, "keys", MW_INTERNAL);
    this->finishConstruction();
    fractionSensor = new SoFieldSensor(&D::fractionChangedCB, this);
    fractionSensor->attach(&this->set_fraction);
}

template <class D, class MF, class SF>
SbBool MwInterpolatorNode<D, MF, SF>::readInstance(SoInput *in, unsigned short flags)
{
    SbBool ok = MwNode<D, MwInterpolator>::readInstance(in, flags);
    if (!ok)
        return ok;
    mwinterp::takeReadValues(this->keys, this->key);
    mwinterp::takeReadValues(self().values, self().keyValue);
    return ok;
}

template <class D, class MF, class SF>
void MwInterpolatorNode<D, MF, SF>::addRouteTo(const char *fromFieldName, SoField *toField)
{
    if (!fromFieldName || !this->getField(SbName(fromFieldName)) || std::strcmp(fromFieldName, "value_changed") != 0)
        return;
    this->channel->setTarget(toField);
}

template <class D, class MF, class SF>
void MwInterpolatorNode<D, MF, SF>::insertKeyAt(int index, float time)
{
    // A new key takes the curve's value at its time, so that adding a key
    // leaves the motion as it was; a list output has no single value, so its
    // new key starts at the origin.
    if constexpr (std::is_base_of<SoSField, SF>::value)
        mwinterp::insertKeyAt(*this, self().keyValue, index, time, valueAt(time));
    else
        mwinterp::insertKeyAt(*this, self().keyValue, index, time, Value(0, 0, 0));
}

template <class D, class MF, class SF>
typename MwInterpolatorNode<D, MF, SF>::Value MwInterpolatorNode<D, MF, SF>::valueAt(float time)
{
    // The class's own evaluation, run with set_fraction and value_changed
    // silenced: nothing is sent and both fields are as they were after.
    if constexpr (!std::is_base_of<SoSField, SF>::value) {
        return Value(0, 0, 0);
    } else {
        D &d = self();
        const Value last = d.value_changed.getValue();
        const float fraction = this->set_fraction.getValue();
        const SbBool fractionNotify = this->set_fraction.enableNotify(FALSE);
        const SbBool valueNotify = d.value_changed.enableNotify(FALSE);
        const int wasSuspended = this->suspended;
        this->suspended = 0;
        this->set_fraction.setValue(time);
        D::fractionChangedCB(this, nullptr);
        const Value value = d.value_changed.getValue();
        d.value_changed.setValue(last);
        this->set_fraction.setValue(fraction);
        this->suspended = wasSuspended;
        d.value_changed.enableNotify(valueNotify);
        this->set_fraction.enableNotify(fractionNotify);
        return value;
    }
}

template <class D, class MF, class SF>
void MwInterpolatorNode<D, MF, SF>::deleteKeyAt(int index)
{
    mwinterp::deleteKeyAt(*this, self().keyValue, index);
}

template <class D, class MF, class SF>
void MwInterpolatorNode<D, MF, SF>::setKeyValue(int index, const void *value)
{
    if (value)
        mwinterp::setKeyValue(*this, self().keyValue, index, *static_cast<const Value *>(value));
}

template <class D, class MF, class SF>
void MwInterpolatorNode<D, MF, SF>::setCurrentKey(int index)
{
    if constexpr (std::is_base_of<SoSField, SF>::value)
        mwinterp::setCurrentKey(*this, self().keyValue, self().value_changed, index);
    else
        this->currentKey = index;
}

template <class D, class MF, class SF>
void MwInterpolatorNode<D, MF, SF>::moveKeys(int from, int to, int count)
{
    mwinterp::moveKeys(*this, self().keyValue, from, to, count);
}

template <class D, class MF, class SF>
void MwInterpolatorNode<D, MF, SF>::storeAtCurrentKey(const Value &value, bool send)
{
    if (this->currentKey < 0 || this->currentKey > this->key.getNum() - 1)
        return;
    self().keyValue.set1Value(this->currentKey, value);
    if (send)
        self().value_changed.setValue(value);
    this->valuesChanged = 1;
}
