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
    field->evaluate();
    read();
}

VsValue &VsField::evaluate(VsValue &out, VsFunctionCall *)
{
    out = m_value;
    return out;
}

VsValue &VsField::assign(VsValue &out, const VsValue &value, VsFunctionCall *)
{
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
        m_value.setNumber(double(sec) + double(usec) * 0.000001);
    } else {
        m_value.setNumber(static_cast<SoSFFloat *>(m_field)->getValue());
    }
}

void VsSFFloat::store(const VsValue &v)
{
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

const float *VsSFFloatArray::floatData(int &count) const
{
    count = 0;
    if (!m_field)
        return nullptr;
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
    m_array.count = m_type == TypeSFRotation ? 4 : m_type == TypeSFVec2f ? 2 : 3;
    m_value = VsValue::array(VsValue::FloatArray, &m_array);
}

bool VsSFFloatArray::readElement(int index, VsValue &out) const
{
    int n = 0;
    const float *f = floatData(n);
    if (!f || index < 0 || index >= n)
        return false;
    out.setNumber(f[index]);
    return true;
}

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
    int n = fieldNum();
    return m_array.count < n ? m_array.count : n;
}

void VsMFieldWrapper::read()
{
    m_array.count = fieldNum();
    m_value = VsValue::array(arrayKind(), &m_array);
}

static bool elementIndexOk(int index)
{
    return index >= 0 && index <= VsField::MaxElementIndex;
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
    if (v.kind() != VsValue::IntArray)
        return;
    VsField *src = v.arrayRecord()->owner;
    int n = v.arrayRecord()->count;
    std::vector<int32_t> tmp;
    tmp.reserve(std::size_t(n));
    VsValue e;
    for (int i = 0; i < n && src->readElement(i, e); ++i)
        tmp.push_back(static_cast<int32_t>(e.number()));
    auto *f = static_cast<SoMFInt32 *>(m_field);
    f->setValues(0, int(tmp.size()), tmp.data());
    m_array.count = int(tmp.size());
}

void VsMFInt::storeElement(const VsValue &v, int index)
{
    if (!v.isNumber() || !elementIndexOk(index))
        return;
    auto *f = static_cast<SoMFInt32 *>(m_field);
    if (f->getNum() < index) {
        std::vector<int32_t> zeros(std::size_t(index - f->getNum()), 0);
        f->setValues(f->getNum(), int(zeros.size()), zeros.data());
    }
    f->set1Value(index, vsToInt32(v.number()));
    if (m_array.count < index + 1)
        m_array.count = index + 1;
}

// ---------------------------------------------------------------- MF floats

const float *VsMFFloatBase::floatData(int &count) const
{
    count = available() * m_width;
    return m_field ? rawFloats() : nullptr;
}

bool VsMFFloatBase::readElement(int index, VsValue &out) const
{
    int n = 0;
    const float *f = floatData(n);
    if (!f || index < 0 || index >= n)
        return false;
    out.setNumber(f[index]);
    return true;
}

void VsMFFloatBase::store(const VsValue &v)
{
    if (v.kind() != VsValue::FloatArray)
        return;
    int have = 0;
    const float *src = v.arrayRecord()->owner->floatData(have);
    int n = v.arrayRecord()->count;
    if (n > have / m_width)
        n = have / m_width;   // whole values only
    if (n < 0)
        n = 0;
    std::vector<float> tmp(src, src + std::size_t(n) * std::size_t(m_width));
    setFloats(0, n, tmp.data());
    m_array.count = n;
}

void VsMFFloatBase::fillGap(int upTo)
{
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
    if (!src || have < m_width)
        return;
    float tmp[4];
    std::memcpy(tmp, src, sizeof(float) * std::size_t(m_width));
    fillGap(index);
    setFloats(index, 1, tmp);
    if (m_array.count < index + 1)
        m_array.count = index + 1;
}

void VsMFFloat::storeElement(const VsValue &v, int index)
{
    if (!v.isNumber() || !elementIndexOk(index))
        return;
    fillGap(index);
    static_cast<SoMFFloat *>(m_field)->set1Value(index, static_cast<float>(v.number()));
    if (m_array.count < index + 1)
        m_array.count = index + 1;
}

const float *VsMFFloat::rawFloats() const { return static_cast<SoMFFloat *>(m_field)->getValues(0); }

void VsMFFloat::setFloats(int start, int count, const float *values)
{
    static_cast<SoMFFloat *>(m_field)->setValues(start, count, values);
}

const float *VsMFColor::rawFloats() const
{
    return static_cast<SoMFColor *>(m_field)->getValues(0)->getValue();
}

void VsMFColor::setFloats(int start, int count, const float *values)
{
    static_cast<SoMFColor *>(m_field)->setValues(start, count,
                                                 reinterpret_cast<const float(*)[3]>(values));
}

const float *VsMFVec2f::rawFloats() const
{
    return static_cast<SoMFVec2f *>(m_field)->getValues(0)->getValue();
}

void VsMFVec2f::setFloats(int start, int count, const float *values)
{
    static_cast<SoMFVec2f *>(m_field)->setValues(start, count,
                                                 reinterpret_cast<const float(*)[2]>(values));
}

const float *VsMFVec3f::rawFloats() const
{
    return static_cast<SoMFVec3f *>(m_field)->getValues(0)->getValue();
}

void VsMFVec3f::setFloats(int start, int count, const float *values)
{
    static_cast<SoMFVec3f *>(m_field)->setValues(start, count,
                                                 reinterpret_cast<const float(*)[3]>(values));
}

const float *VsMFRotation::rawFloats() const
{
    return static_cast<SoMFRotation *>(m_field)->getValues(0)->getValue();
}

void VsMFRotation::setFloats(int start, int count, const float *values)
{
    static_cast<SoMFRotation *>(m_field)->setValues(start, count,
                                                    reinterpret_cast<const float(*)[4]>(values));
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
    if (v.kind() != VsValue::NodeArray)
        return;
    VsField *src = v.arrayRecord()->owner;
    int n = v.arrayRecord()->count;
    std::vector<VsValue> keep;   // holds the nodes while the field changes
    VsValue e;
    for (int i = 0; i < n && src->readElement(i, e); ++i)
        keep.push_back(e);
    std::vector<const SoNode *> nodes;
    for (const VsValue &k : keep)
        nodes.push_back(k.nodePtr());
    static_cast<SoMFNode *>(m_field)->setValues(0, int(nodes.size()), nodes.data());
    m_array.count = int(nodes.size());
}

void VsMFVoid::storeElement(const VsValue &v, int index)
{
    if (!v.isNode() || !elementIndexOk(index))
        return;
    VsValue keep = v;
    auto *f = static_cast<SoMFNode *>(m_field);
    if (f->getNum() < index) {
        std::vector<const SoNode *> empty(std::size_t(index - f->getNum()), nullptr);
        f->setValues(f->getNum(), int(empty.size()), empty.data());
    }
    f->set1Value(index, keep.nodePtr());
    if (m_array.count < index + 1)
        m_array.count = index + 1;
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
    if (v.kind() != VsValue::StringArray)
        return;
    VsField *src = v.arrayRecord()->owner;
    int n = v.arrayRecord()->count;
    std::vector<SbString> tmp;
    VsValue e;
    for (int i = 0; i < n && src->readElement(i, e); ++i)
        tmp.emplace_back(e.text());
    static_cast<SoMFString *>(m_field)->setValues(0, int(tmp.size()), tmp.data());
    m_array.count = int(tmp.size());
}

void VsMFString::storeElement(const VsValue &v, int index)
{
    if (!v.isString() || !elementIndexOk(index))
        return;
    SbString text(v.text());
    auto *f = static_cast<SoMFString *>(m_field);
    if (f->getNum() < index) {
        std::vector<SbString> empty(std::size_t(index - f->getNum()));
        f->setValues(f->getNum(), int(empty.size()), empty.data());
    }
    f->set1Value(index, text);
    if (m_array.count < index + 1)
        m_array.count = index + 1;
}
