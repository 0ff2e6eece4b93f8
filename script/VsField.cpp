/*
 * Ties script values to Inventor fields. typeCodeOf and create lead from a field to a matching
 * wrapper, bind attaches the field and reads it, and from then on assign and assignElement pass
 * script values to the subclass's store or storeElement, which convert them and write the field,
 * in Bound mode only. Scalar wrappers keep their value in m_value; array wrappers put a value
 * there that leads to their m_array record, whose count limits what may be read, while the
 * elements come from the field at each access. Source and target can be the same field, so array
 * and text stores copy the incoming data before changing anything.
 */
#include "script/VsField.h"

#include <Inventor/SbRotation.h>
#include <Inventor/SbTime.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoMFRotation.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoMFVec2f.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec2f.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoNode.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>

// Parses in the C locale, so the decimal point is a dot whatever locale the application has set.
// The locale object is made once and kept; if that fails, plain strtod and the current locale are
// used. Leading digits suffice: 12abc gives 12, a text without a number gives 0.
double vsTextToNumber(const char *text)
{
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (!text)
        return 0.0;
    return cLocale ? strtod_l(text, nullptr, cLocale) : std::strtod(text, nullptr);
}

// ---------------------------------------------------------------- factory

int VsField::typeCodeOf(const SoField *field)
{
    if (!field)
        return TypeNone;
    // The table holds the getter functions, not their results, so the type ids are asked for at
    // each call and need not exist when the table is set up. isOfType also accepts derived field
    // classes; the first match wins.
    static const struct {
        SoType (*type)();
        int code;
    } table[] = {
        {&SoSFBool::getClassTypeId, TypeSFBool},       {&SoSFTime::getClassTypeId, TypeSFTime},
        {&SoSFColor::getClassTypeId, TypeSFColor},     {&SoMFColor::getClassTypeId, TypeMFColor},
        {&SoSFFloat::getClassTypeId, TypeSFFloat},     {&SoMFFloat::getClassTypeId, TypeMFFloat},
        {&SoSFInt32::getClassTypeId, TypeSFInt32},     {&SoMFInt32::getClassTypeId, TypeMFInt32},
        {&SoSFNode::getClassTypeId, TypeSFNode},       {&SoMFNode::getClassTypeId, TypeMFNode},
        {&SoSFRotation::getClassTypeId, TypeSFRotation}, {&SoMFRotation::getClassTypeId, TypeMFRotation},
        {&SoSFString::getClassTypeId, TypeSFString},   {&SoMFString::getClassTypeId, TypeMFString},
        {&SoSFVec2f::getClassTypeId, TypeSFVec2f},     {&SoMFVec2f::getClassTypeId, TypeMFVec2f},
        {&SoSFVec3f::getClassTypeId, TypeSFVec3f},     {&SoMFVec3f::getClassTypeId, TypeMFVec3f},
    };
    for (const auto &t : table)
        if (field->isOfType(t.type()))
            return t.code;
    return TypeNone;
}

VsField *VsField::create(int typeCode, int mode)
{
    switch (typeCode) {
    case TypeSFBool:
    case TypeSFInt32:
        return new VsSFInt(typeCode, mode);
    case TypeSFTime:
    case TypeSFFloat:
        return new VsSFFloat(typeCode, mode);
    case TypeSFColor:
    case TypeSFRotation:
    case TypeSFVec2f:
    case TypeSFVec3f:
        return new VsSFFloatArray(typeCode, mode);
    case TypeMFColor:
        return new VsMFColor(typeCode, mode);
    case TypeMFFloat:
        return new VsMFFloat(typeCode, mode);
    case TypeMFInt32:
        return new VsMFInt(typeCode, mode);
    case TypeSFNode:
        return new VsSFVoid(typeCode, mode);
    case TypeMFNode:
        return new VsMFVoid(typeCode, mode);
    case TypeMFRotation:
        return new VsMFRotation(typeCode, mode);
    case TypeSFString:
        return new VsSFString(typeCode, mode);
    case TypeMFString:
        return new VsMFString(typeCode, mode);
    case TypeMFVec2f:
        return new VsMFVec2f(typeCode, mode);
    case TypeMFVec3f:
        return new VsMFVec3f(typeCode, mode);
    // TypeNone lands here as well, so a field typeCodeOf does not know gets no wrapper.
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------- base

void VsField::bind(SoField *field)
{
    m_field = field;
    if (!field)
        return;
    // A connected field may be out of date; evaluating it first lets read() see the current value.
    // A null field returns before this and leaves m_value as it was.
    field->evaluate();
    read();
}

// Hands out the stored value without asking the field again. Scalars therefore show the field as
// of the last read or store, whereas an array value leads back to the field when an element is
// fetched. VsSFString overrides this.
VsValue &VsField::evaluate(VsValue &out, VsFunctionCall *)
{
    out = m_value;
    return out;
}

VsValue &VsField::assign(VsValue &out, const VsValue &value, VsFunctionCall *)
{
    // Outside Bound mode the assignment is dropped silently. The result is the wrapper's value
    // after conversion, not the one passed in.
    if (m_mode == Bound && m_field)
        store(value);
    return evaluate(out, nullptr);
}

VsValue &VsField::assignElement(VsValue &out, const VsValue &value, int index, VsFunctionCall *)
{
    if (m_mode == Bound && m_field)
        storeElement(value, index);
    return evaluate(out, nullptr);
}

bool VsField::readElement(int, VsValue &) const { return false; }

const float *VsField::floatData(int &count) const
{
    count = 0;
    return nullptr;
}

// ---------------------------------------------------------------- SF numbers

void VsSFInt::read()
{
    if (m_type == TypeSFBool)
        m_value.setNumber(static_cast<SoSFBool *>(m_field)->getValue() ? 1.0 : 0.0);
    else
        m_value.setNumber(static_cast<SoSFInt32 *>(m_field)->getValue());
}

void VsSFInt::store(const VsValue &v)
{
    if (m_type == TypeSFBool) {
        // A nonempty text counts as true, the text 0 included. Other kinds keep the last value,
        // which is written to the field again.
        if (v.isNumber())
            m_value.setNumber(v.number() != 0.0 ? 1.0 : 0.0);
        else if (v.isString())
            m_value.setNumber(v.text()[0] ? 1.0 : 0.0);
        static_cast<SoSFBool *>(m_field)->setValue(m_value.number() != 0.0);
    } else {
        if (v.isNumber())
            m_value.setNumber(vsToInt32(v.number()));
        else if (v.isString())
            m_value.setNumber(vsToInt32(vsTextToNumber(v.text())));
        static_cast<SoSFInt32 *>(m_field)->setValue(static_cast<int32_t>(m_value.number()));
    }
}

void VsSFFloat::read()
{
    if (m_type == TypeSFTime) {
        time_t sec = 0;
        long usec = 0;
        static_cast<SoSFTime *>(m_field)->getValue().getValue(sec, usec);
        // Seconds and microseconds join into one number: 2 and 500000 give 2.5.
        m_value.setNumber(double(sec) + double(usec) * 0.000001);
    } else {
        m_value.setNumber(static_cast<SoSFFloat *>(m_field)->getValue());
    }
}

void VsSFFloat::store(const VsValue &v)
{
    // m_value keeps the full double although an SoSFFloat holds only a float, so a script reads
    // back 0.1 just as it assigned it until the next read().
    if (v.isNumber())
        m_value.setNumber(v.number());
    else if (v.isString())
        m_value.setNumber(vsTextToNumber(v.text()));
    if (m_type == TypeSFTime)
        static_cast<SoSFTime *>(m_field)->setValue(SbTime(m_value.number()));
    else
        static_cast<SoSFFloat *>(m_field)->setValue(static_cast<float>(m_value.number()));
}

// ---------------------------------------------------------------- SF float arrays

// Element `index` of a wrapper's floats as a number; FALSE outside them.
static bool readFloatElement(const VsField &wrapper, int index, VsValue &out)
{
    int n = 0;
    const float *f = wrapper.floatData(n);
    if (!f || index < 0 || index >= n)
        return false;
    out.setNumber(f[index]);
    return true;
}

const float *VsSFFloatArray::floatData(int &count) const
{
    count = 0;
    if (!m_field)
        return nullptr;
    // The pointer leads into the field itself, so it is good only until the field changes; the
    // stores below copy from it first. The count comes from read(), and it is reset to 0 when the
    // type is not one of these.
    count = m_array.count;
    switch (m_type) {
    case TypeSFColor:
        return static_cast<SoSFColor *>(m_field)->getValue().getValue();
    case TypeSFVec2f:
        return static_cast<SoSFVec2f *>(m_field)->getValue().getValue();
    case TypeSFVec3f:
        return static_cast<SoSFVec3f *>(m_field)->getValue().getValue();
    case TypeSFRotation:
        return static_cast<SoSFRotation *>(m_field)->getValue().getValue();
    }
    count = 0;
    return nullptr;
}

void VsSFFloatArray::read()
{
    // Rotations have four floats, a quaternion; Vec2f has two, colour and Vec3f three.
    m_array.count = m_type == TypeSFRotation ? 4 : m_type == TypeSFVec2f ? 2 : 3;
    m_value = VsValue::array(VsValue::FloatArray, &m_array);
}

bool VsSFFloatArray::readElement(int index, VsValue &out) const { return readFloatElement(*this, index, out); }

void VsSFFloatArray::setFloats(const float *f)
{
    switch (m_type) {
    case TypeSFColor:
        static_cast<SoSFColor *>(m_field)->setValue(f);
        break;
    case TypeSFVec2f:
        static_cast<SoSFVec2f *>(m_field)->setValue(f);
        break;
    case TypeSFVec3f:
        static_cast<SoSFVec3f *>(m_field)->setValue(f);
        break;
    case TypeSFRotation:
        static_cast<SoSFRotation *>(m_field)->setValue(f[0], f[1], f[2], f[3]);
        break;
    }
}

void VsSFFloatArray::store(const VsValue &v)
{
    int n = 0;
    const float *own = floatData(n);
    if (!own)
        return;
    float tmp[4] = {0, 0, 0, 0};
    // Starting from the field's own floats keeps the components a shorter source lacks: two floats
    // assigned to a Vec3f replace x and y and leave z. Working in tmp also covers a field assigned
    // to itself. tmp has room for the widest value, a rotation.
    std::memcpy(tmp, own, sizeof(float) * std::size_t(n));
    if (v.kind() == VsValue::FloatArray) {
        int have = 0;
        const float *src = v.arrayRecord()->owner->floatData(have);
        for (int i = 0; i < n && i < have; ++i)
            tmp[i] = src[i];
    }
    setFloats(tmp);
}

void VsSFFloatArray::storeElement(const VsValue &v, int index)
{
    int n = 0;
    const float *own = floatData(n);
    if (!own || index < 0 || index >= n)
        return;
    float tmp[4] = {0, 0, 0, 0};
    std::memcpy(tmp, own, sizeof(float) * std::size_t(n));
    if (v.isNumber())
        tmp[index] = static_cast<float>(v.number());
    setFloats(tmp);
}

// ---------------------------------------------------------------- SFNode, SFString

void VsSFVoid::read() { m_value = VsValue::node(static_cast<SoSFNode *>(m_field)->getValue()); }

void VsSFVoid::store(const VsValue &v)
{
    // Anything but a node leaves m_value alone, and the node last known here goes back into the
    // field.
    if (v.isNode())
        m_value = v;
    static_cast<SoSFNode *>(m_field)->setValue(m_value.nodePtr());
}

void VsSFString::read()
{
    m_value = VsValue::string(static_cast<SoSFString *>(m_field)->getValue().getString());
}

VsValue &VsSFString::evaluate(VsValue &out, VsFunctionCall *)
{
    if (m_field) {
        const char *now = static_cast<SoSFString *>(m_field)->getValue().getString();
        // The field can change without the wrapper being told, so its text is compared on each
        // evaluation; a new string value is made only when the two differ.
        if (!m_value.isString() || std::strcmp(now, m_value.text()) != 0)
            m_value = VsValue::string(now);
    }
    out = m_value;
    return out;
}

void VsSFString::store(const VsValue &v)
{
    if (!v.isString())
        return;
    VsValue keep = v;   // the text may be the field's own
    static_cast<SoSFString *>(m_field)->setValue(keep.text());
    read();
}

// ---------------------------------------------------------------- MF common

int VsMFieldWrapper::fieldNum() const
{
    return m_field ? static_cast<SoMField *>(m_field)->getNum() : 0;
}

int VsMFieldWrapper::available() const
{
    // The field may have been shortened elsewhere, and the record may count fewer elements than
    // the field holds, so the smaller number limits reads: 5 recorded and 3 in the field give 3.
    int n = fieldNum();
    return m_array.count < n ? m_array.count : n;
}

void VsMFieldWrapper::read()
{
    m_array.count = fieldNum();
    m_value = VsValue::array(arrayKind(), &m_array);
}

// An assignment past the end fills the gap up to the index, so this cap bounds how far one element
// store can grow a field.
static bool elementIndexOk(int index)
{
    return index >= 0 && index <= VsField::MaxElementIndex;
}

static void growCount(VsArray &array, int index)
{
    if (array.count < index + 1)
        array.count = index + 1;
}

// Whole-array assignment of the list wrappers: the elements of `v` (an array
// of `kind`, else nothing happens) up to the first missing one, each made a
// field value by `convert`, become the field's values. The elements are kept
// while the field changes: they may hold its own nodes and texts.
template <class Field, class T, class Convert>
static void storeArray(SoField *field, VsArray &array, const VsValue &v, VsValue::Kind kind, Convert convert)
{
    if (v.kind() != kind)
        return;
    VsField *src = v.arrayRecord()->owner;
    int n = v.arrayRecord()->count;
    // The elements are read before anything is written. convert may return a bare pointer obtained
    // from them, so keep must live until setValues has finished.
    std::vector<VsValue> keep;
    VsValue e;
    for (int i = 0; i < n && src->readElement(i, e); ++i)
        keep.push_back(e);
    std::vector<T> values;
    values.reserve(keep.size());
    for (const VsValue &k : keep)
        values.push_back(convert(k));
    static_cast<Field *>(field)->setValues(0, int(values.size()), values.data());
    array.count = int(values.size());
}

// One element of a list wrapper: values below `index` the field lacks become
// `blank`, then the element is set.
template <class Field, class Blank, class T>
static void storeOne(SoField *field, VsArray &array, int index, const Blank &blank, const T &value)
{
    auto *f = static_cast<Field *>(field);
    // With 2 values in the field and index 5, blanks go to 2, 3 and 4, and the value is then set
    // at 5. An index equal to the size needs no filling.
    if (f->getNum() < index) {
        std::vector<Blank> fill(std::size_t(index - f->getNum()), blank);
        f->setValues(f->getNum(), int(fill.size()), fill.data());
    }
    f->set1Value(index, value);
    growCount(array, index);
}

// The floats of a vector-valued list field, W floats a value (nullptr for an
// empty field, which has no value storage).
template <class Field>
static const float *vectorFloats(const SoField *field)
{
    const auto *values = static_cast<const Field *>(field)->getValues(0);
    return values ? values->getValue() : nullptr;
}

// start and count are in values of W floats, not in floats: two Vec3f take six. The cast picks
// Inventor's setValues overload for rows of W floats.
template <class Field, int W>
static void setVectorFloats(SoField *field, int start, int count, const float *values)
{
    static_cast<Field *>(field)->setValues(start, count, reinterpret_cast<const float(*)[W]>(values));
}

// ---------------------------------------------------------------- MFInt32

bool VsMFInt::readElement(int index, VsValue &out) const
{
    if (index < 0 || index >= available())
        return false;
    out.setNumber(static_cast<SoMFInt32 *>(m_field)->getValues(0)[index]);
    return true;
}

void VsMFInt::store(const VsValue &v)
{
    storeArray<SoMFInt32, int32_t>(m_field, m_array, v, arrayKind(),
                                   [](const VsValue &e) { return static_cast<int32_t>(e.number()); });
}

void VsMFInt::storeElement(const VsValue &v, int index)
{
    if (!v.isNumber() || !elementIndexOk(index))
        return;
    storeOne<SoMFInt32>(m_field, m_array, index, int32_t(0), vsToInt32(v.number()));
}

// ---------------------------------------------------------------- MF floats

const float *VsMFFloatBase::floatData(int &count) const
{
    // The count is in floats: four values of width 3 report 12.
    count = available() * m_width;
    return m_field ? rawFloats() : nullptr;
}

bool VsMFFloatBase::readElement(int index, VsValue &out) const { return readFloatElement(*this, index, out); }

void VsMFFloatBase::store(const VsValue &v)
{
    if (v.kind() != VsValue::FloatArray)
        return;
    int have = 0;
    const float *src = v.arrayRecord()->owner->floatData(have);
    int n = v.arrayRecord()->count;
    // The source may have another width, so its floats are regrouped: 7 floats for a width of 3
    // give 2 values, and the last float is dropped.
    if (n > have / m_width)
        n = have / m_width;   // whole values only
    if (n < 0)
        n = 0;
    // The copy is needed because src may be this field's own storage, which setFloats can replace.
    std::vector<float> tmp(src, src + std::size_t(n) * std::size_t(m_width));
    setFloats(0, n, tmp.data());
    m_array.count = n;
}

void VsMFFloatBase::fillGap(int upTo)
{
    // Fills from the field's current end up to, but not including, upTo. Fields of width 4 get 1
    // in every fourth float, since an all-zero quaternion is no rotation: two missing values mean
    // 8 floats, with 1 at 3 and 7.
    int num = fieldNum();
    if (num >= upTo)
        return;
    std::vector<float> zeros(std::size_t(upTo - num) * std::size_t(m_width), 0.0f);
    if (m_width == 4)
        for (std::size_t i = 3; i < zeros.size(); i += 4)
            zeros[i] = 1.0f;   // identity rotations
    setFloats(num, upTo - num, zeros.data());
}

void VsMFFloatBase::storeElement(const VsValue &v, int index)
{
    if (v.kind() != VsValue::FloatArray || !elementIndexOk(index))
        return;
    int have = 0;
    const float *src = v.arrayRecord()->owner->floatData(have);
    // A source with fewer floats than one value is ignored; of a longer one the first m_width are
    // taken.
    if (!src || have < m_width)
        return;
    float tmp[4];
    // Copied before fillGap, which may move the storage src points to when source and target are
    // the same field.
    std::memcpy(tmp, src, sizeof(float) * std::size_t(m_width));
    fillGap(index);
    setFloats(index, 1, tmp);
    growCount(m_array, index);
}

// Here an element is a plain number, not a float array, so the base version's kind test would
// reject it.
void VsMFFloat::storeElement(const VsValue &v, int index)
{
    if (!v.isNumber() || !elementIndexOk(index))
        return;
    fillGap(index);
    static_cast<SoMFFloat *>(m_field)->set1Value(index, static_cast<float>(v.number()));
    growCount(m_array, index);
}

const float *VsMFFloat::rawFloats() const { return static_cast<SoMFFloat *>(m_field)->getValues(0); }

void VsMFFloat::setFloats(int start, int count, const float *values)
{
    static_cast<SoMFFloat *>(m_field)->setValues(start, count, values);
}

const float *VsMFColor::rawFloats() const { return vectorFloats<SoMFColor>(m_field); }

void VsMFColor::setFloats(int start, int count, const float *values)
{
    setVectorFloats<SoMFColor, 3>(m_field, start, count, values);
}

const float *VsMFVec2f::rawFloats() const { return vectorFloats<SoMFVec2f>(m_field); }

void VsMFVec2f::setFloats(int start, int count, const float *values)
{
    setVectorFloats<SoMFVec2f, 2>(m_field, start, count, values);
}

const float *VsMFVec3f::rawFloats() const { return vectorFloats<SoMFVec3f>(m_field); }

void VsMFVec3f::setFloats(int start, int count, const float *values)
{
    setVectorFloats<SoMFVec3f, 3>(m_field, start, count, values);
}

const float *VsMFRotation::rawFloats() const { return vectorFloats<SoMFRotation>(m_field); }

void VsMFRotation::setFloats(int start, int count, const float *values)
{
    setVectorFloats<SoMFRotation, 4>(m_field, start, count, values);
}

// ---------------------------------------------------------------- MFNode

bool VsMFVoid::readElement(int index, VsValue &out) const
{
    if (index < 0 || index >= available())
        return false;
    out = VsValue::node((*static_cast<SoMFNode *>(m_field))[index]);
    return true;
}

void VsMFVoid::store(const VsValue &v)
{
    storeArray<SoMFNode, const SoNode *>(m_field, m_array, v, arrayKind(),
                                         [](const VsValue &e) -> const SoNode * { return e.nodePtr(); });
}

void VsMFVoid::storeElement(const VsValue &v, int index)
{
    if (!v.isNode() || !elementIndexOk(index))
        return;
    // The copy keeps the node value through the field change even if v belongs to the array being
    // changed. Missing values below the index become null nodes.
    VsValue keep = v;
    storeOne<SoMFNode>(m_field, m_array, index, static_cast<const SoNode *>(nullptr), keep.nodePtr());
}

// ---------------------------------------------------------------- MFString

bool VsMFString::readElement(int index, VsValue &out) const
{
    if (index < 0 || index >= available())
        return false;
    out = VsValue::string(static_cast<SoMFString *>(m_field)->getValues(0)[index].getString());
    return true;
}

void VsMFString::store(const VsValue &v)
{
    storeArray<SoMFString, SbString>(m_field, m_array, v, arrayKind(),
                                     [](const VsValue &e) { return SbString(e.text()); });
}

void VsMFString::storeElement(const VsValue &v, int index)
{
    if (!v.isString() || !elementIndexOk(index))
        return;
    // The text is copied first, because filling the gap may move the strings v could refer to.
    // Missing values below the index become empty strings.
    SbString text(v.text());
    storeOne<SoMFString>(m_field, m_array, index, SbString(), text);
}
