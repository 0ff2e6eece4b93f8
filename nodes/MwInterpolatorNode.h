// The part the six interpolator classes share: their common fields in one
// order, the set_fraction sensor, reading under the aliases "keys" and
// "values", the ROUTE hook and the key-editing operations on key and
// keyValue. `Derived` declares keyValue and values (of type MF),
// value_changed (of type SF) and the static fractionChangedCB.
//
// The member bodies live in MwInterpolatorKeys.h; each interpolator source
// instantiates its own base.
#pragma once

#include "core/MwNodeClass.h"
#include "nodes/MwInterpolator.h"

#include <type_traits>
#include <utility>

class SoFieldSensor;

namespace mwinterp {
// The value type of the multiple-value field MF.
template <class MF>
using Element = std::remove_const_t<std::remove_pointer_t<decltype(std::declval<const MF &>().getValues(0))>>;
}  // namespace mwinterp

template <class Derived, class MF, class SF>
class MwInterpolatorNode : public MwNode<Derived, MwInterpolator> {
public:
    SbBool readInstance(SoInput *in, unsigned short flags) override;

    void addRouteTo(const char *fromFieldName, SoField *toField) override;
    void insertKeyAt(int index, float time) override;
    void deleteKeyAt(int index) override;
    void setKeyValue(int index, const void *value) override;
    void setCurrentKey(int index) override;
    void moveKeys(int from, int to, int count) override;

protected:
    using Value = mwinterp::Element<MF>;

    ~MwInterpolatorNode() override;

    // Adds the fields (after the concrete class has given keyValue,
    // value_changed and values their defaults), finishes the construction
    // and starts watching set_fraction.
    void finishInterpolator();
    // The value the keys give at `time` (single-value outputs only); sends
    // nothing.
    Value valueAt(float time);
    // Puts `value` at the current key (if there is one); with `send` it also
    // goes out as value_changed.
    void storeAtCurrentKey(const Value &value, bool send);

private:
    Derived &self() { return *static_cast<Derived *>(this); }

    SoFieldSensor *fractionSensor = nullptr;
};
