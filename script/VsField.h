// Field wrappers: the tree nodes through which a script reads and writes the
// fields of its Script node, and the carriers of event values and time stamps.
#pragma once

#include "script/VsStatement.h"

class SoField;

class VsField : public VsVar {
public:
    enum Mode { Bound = 0, ArgumentCopy = 1 };
    enum TypeCode {
        TypeNone = 0,
        TypeSFBool = 1,
        TypeSFTime = 3,
        TypeSFColor = 4,
        TypeMFColor = 5,
        TypeSFFloat = 6,
        TypeMFFloat = 7,
        TypeSFInt32 = 8,
        TypeMFInt32 = 9,
        TypeSFNode = 10,
        TypeMFNode = 11,
        TypeSFRotation = 12,
        TypeMFRotation = 13,
        TypeSFString = 14,
        TypeMFString = 15,
        TypeSFVec2f = 16,
        TypeMFVec2f = 17,
        TypeSFVec3f = 18,
        TypeMFVec3f = 19
    };

    // The type code of a field from its run-time type; 0 when it has no wrapper.
    static int typeCodeOf(const SoField *field);
    // A new wrapper of the class for the code, or null (codes 0, 2, above 19).
    static VsField *create(int typeCode, int mode);

    // Stores the field, brings a connected field up to date and reads its value.
    void bind(SoField *field);

    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;
    VsValue &assign(VsValue &out, const VsValue &value, VsFunctionCall *context) override;
    VsValue &assignElement(VsValue &out, const VsValue &value, int index,
                           VsFunctionCall *context) override;

    // Element i of the array value, read from the field's current storage;
    // false when i lies outside the values the field and the wrapper both have.
    virtual bool readElement(int index, VsValue &out) const;
    // The floats of a float array value that can be read now.
    virtual const float *floatData(int &count) const;

    int mode() const { return m_mode; }
    int typeCode() const { return m_type; }
    SoField *field() const { return m_field; }

    // Largest element index an assignment may grow an MF field to.
    enum { MaxElementIndex = 1 << 20 };

protected:
    VsField(int type, int mode) : m_mode(mode), m_type(type) { m_array.owner = this; }
    virtual void read() = 0;
    virtual void store(const VsValue &value) = 0;
    virtual void storeElement(const VsValue &value, int index) { store(value); }

    int m_mode;
    int m_type;
    SoField *m_field = nullptr;
    VsValue m_value;
    VsArray m_array{nullptr, 0};
};

// SFBool and SFInt32.
class VsSFInt : public VsField {
public:
    using VsField::VsField;

protected:
    void read() override;
    void store(const VsValue &value) override;
};

// SFFloat and SFTime.
class VsSFFloat : public VsField {
public:
    using VsField::VsField;

protected:
    void read() override;
    void store(const VsValue &value) override;
};

// SFColor, SFVec2f, SFVec3f and SFRotation (the stored quaternion).
class VsSFFloatArray : public VsField {
public:
    using VsField::VsField;
    bool readElement(int index, VsValue &out) const override;
    const float *floatData(int &count) const override;

protected:
    void read() override;
    void store(const VsValue &value) override;
    void storeElement(const VsValue &value, int index) override;
    void setFloats(const float *f);
};

// SFNode.
class VsSFVoid : public VsField {
public:
    using VsField::VsField;

protected:
    void read() override;
    void store(const VsValue &value) override;
};

class VsSFString : public VsField {
public:
    using VsField::VsField;
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;

protected:
    void read() override;
    void store(const VsValue &value) override;
};

// Common ground of the multiple-value wrappers.
class VsMFieldWrapper : public VsField {
public:
    using VsField::VsField;

protected:
    int fieldNum() const;
    int available() const;
    void read() override;
    virtual VsValue::Kind arrayKind() const = 0;
};

class VsMFInt : public VsMFieldWrapper {
public:
    using VsMFieldWrapper::VsMFieldWrapper;
    bool readElement(int index, VsValue &out) const override;

protected:
    VsValue::Kind arrayKind() const override { return VsValue::IntArray; }
    void store(const VsValue &value) override;
    void storeElement(const VsValue &value, int index) override;
};

// MFFloat, MFColor, MFVec2f, MFVec3f, MFRotation: a flat sequence of floats,
// width floats per value.
class VsMFFloatBase : public VsMFieldWrapper {
public:
    VsMFFloatBase(int type, int mode, int width) : VsMFieldWrapper(type, mode), m_width(width) {}
    bool readElement(int index, VsValue &out) const override;
    const float *floatData(int &count) const override;

protected:
    VsValue::Kind arrayKind() const override { return VsValue::FloatArray; }
    void store(const VsValue &value) override;
    void storeElement(const VsValue &value, int index) override;
    virtual const float *rawFloats() const = 0;
    virtual void setFloats(int start, int count, const float *values) = 0;
    void fillGap(int upTo);

    int m_width;
};

class VsMFFloat : public VsMFFloatBase {
public:
    VsMFFloat(int type, int mode) : VsMFFloatBase(type, mode, 1) {}

protected:
    void storeElement(const VsValue &value, int index) override;
    const float *rawFloats() const override;
    void setFloats(int start, int count, const float *values) override;
};

class VsMFColor : public VsMFFloatBase {
public:
    VsMFColor(int type, int mode) : VsMFFloatBase(type, mode, 3) {}

protected:
    const float *rawFloats() const override;
    void setFloats(int start, int count, const float *values) override;
};

class VsMFVec2f : public VsMFFloatBase {
public:
    VsMFVec2f(int type, int mode) : VsMFFloatBase(type, mode, 2) {}

protected:
    const float *rawFloats() const override;
    void setFloats(int start, int count, const float *values) override;
};

class VsMFVec3f : public VsMFFloatBase {
public:
    VsMFVec3f(int type, int mode) : VsMFFloatBase(type, mode, 3) {}

protected:
    const float *rawFloats() const override;
    void setFloats(int start, int count, const float *values) override;
};

class VsMFRotation : public VsMFFloatBase {
public:
    VsMFRotation(int type, int mode) : VsMFFloatBase(type, mode, 4) {}

protected:
    const float *rawFloats() const override;
    void setFloats(int start, int count, const float *values) override;
};

// MFNode.
class VsMFVoid : public VsMFieldWrapper {
public:
    using VsMFieldWrapper::VsMFieldWrapper;
    bool readElement(int index, VsValue &out) const override;

protected:
    VsValue::Kind arrayKind() const override { return VsValue::NodeArray; }
    void store(const VsValue &value) override;
    void storeElement(const VsValue &value, int index) override;
};

class VsMFString : public VsMFieldWrapper {
public:
    using VsMFieldWrapper::VsMFieldWrapper;
    bool readElement(int index, VsValue &out) const override;

protected:
    VsValue::Kind arrayKind() const override { return VsValue::StringArray; }
    void store(const VsValue &value) override;
    void storeElement(const VsValue &value, int index) override;
};

// Text to number as the C library reads it, always in the C locale.
double vsTextToNumber(const char *text);
