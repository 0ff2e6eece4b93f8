// Multiple-value fields in VRML 2.0 syntax: "[ v v v ]" with commas optional,
// a bare single value, "[]". Each class derives from the library class of the
// same value type and adds no data, so library code that expects the library
// class keeps working.
#pragma once

#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoMFRotation.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoMFVec2f.h>
#include <Inventor/fields/SoMFVec3f.h>

#include <string>

class SbVec3f;

// Rotations as the world gave them. The library keeps a rotation as a
// quaternion, from which the axis comes back unit length and axis and angle
// with other last digits. A rotation read from text is remembered with the
// axis and angle it was written with; as long as its field still holds that
// rotation, it is written back with them.
namespace MwRotationText {
// Reads "x y z angle" into `rotation` and remembers the text's axis and
// angle as value `index` of `field`.
SbBool read(SoInput *in, const SoField *field, int index, SbRotation &rotation);
// Appends rotation `value`, value `index` of `field`: "x y z  angle".
void append(std::string &text, const SoField *field, int index, const SbRotation &value);
// The values remembered for `from` now belong to `to`.
void move(const SoField *from, const SoField *to);
// `to`, given the values of `from`, is written as `from` is.
void copy(const SoField *from, const SoField *to);
void forget(const SoField *field);
}  // namespace MwRotationText

// Reads a VRML 2.0 value list into `field`; `read1` reads the value at an index.
// The list makes room for `firstRoom` values at first, then for twice as many
// each time it is full.
SbBool mwReadMultipleValues(SoMField *field, SoInput *in,
                            SbBool (*read1)(SoMField *, SoInput *, int), SbBool clearOnFailure, int firstRoom = 32);

#define MW_MFIELD_CLASS_HEADER(cls, base)                                             \
public:                                                                               \
    cls();                                                                            \
    ~cls() override;                                                                  \
    static void initClass();                                                          \
    static void *createInstance();                                                    \
    static SoType getClassTypeId();                                                   \
    SoType getTypeId() const override;                                                \
    void copyFrom(const SoField &field) override;                                     \
    SbBool isSame(const SoField &field) const override;                               \
    const cls &operator=(const cls &field)                                            \
    {                                                                                 \
        base::operator=(field);                                                       \
        return *this;                                                                 \
    }                                                                                 \
    using base::setValue;                                                             \
                                                                                      \
private:                                                                              \
    static SoType classTypeId;                                                        \
    static SbBool readOne(SoMField *f, SoInput *in, int idx)                          \
    {                                                                                 \
        return static_cast<cls *>(f)->read1Value(in, idx);                            \
    }                                                                                 \
    SbBool readValue(SoInput *in) override;                                           \
    SbBool read1Value(SoInput *in, int idx) override;                                 \
    void write1Value(SoOutput *out, int idx) const override

// The lists of plain numbers hand their block of values on whole: the block,
// now the caller's to free as the library class frees its own (nullptr when
// the field holds none of its own), and the field is left empty.
#define MW_MFIELD_TAKE_VALUES(valueType)                 \
public:                                                  \
    valueType *takeValues()                              \
    {                                                    \
        if (userDataIsUsed || !values)                   \
            return nullptr;                              \
        valueType *block = values;                       \
        values = nullptr;                                \
        num = maxNum = 0;                                \
        return block;                                    \
    }

class MwChildren : public SoMFNode {
    MW_MFIELD_CLASS_HEADER(MwChildren, SoMFNode);

public:
    void setValue(SoNode *node);
    // Reads one more node and appends it ("NULL" appends nothing).
    SbBool appendOne(SoInput *in);
    // Writes any node list in the VRML layout.
    static void writeNodeList(SoOutput *out, const SoMFNode &list);

private:
    void writeValue(SoOutput *out) const override;
};

class MwMFVec3f : public SoMFVec3f {
    MW_MFIELD_CLASS_HEADER(MwMFVec3f, SoMFVec3f);
    MW_MFIELD_TAKE_VALUES(SbVec3f);

public:
    void setValue(float x, float y, float z);
};

class MwMFString : public SoMFString {
    MW_MFIELD_CLASS_HEADER(MwMFString, SoMFString);

public:
    void setValue(const char *text);
};

class MwMFRotation : public SoMFRotation {
    MW_MFIELD_CLASS_HEADER(MwMFRotation, SoMFRotation);

public:
    void setValue(const SbVec3f &axis, float angle);
};

class MwMFFloat : public SoMFFloat {
    MW_MFIELD_CLASS_HEADER(MwMFFloat, SoMFFloat);
    MW_MFIELD_TAKE_VALUES(float);

public:
    void setValue(float value);
};

class MwMFColor : public SoMFColor {
    MW_MFIELD_CLASS_HEADER(MwMFColor, SoMFColor);
    MW_MFIELD_TAKE_VALUES(SbColor);

public:
    void setValue(float r, float g, float b);
};

class MwMFInt32 : public SoMFInt32 {
    MW_MFIELD_CLASS_HEADER(MwMFInt32, SoMFInt32);
    MW_MFIELD_TAKE_VALUES(int32_t);
};

class MwMFVec2f : public SoMFVec2f {
    MW_MFIELD_CLASS_HEADER(MwMFVec2f, SoMFVec2f);
    MW_MFIELD_TAKE_VALUES(SbVec2f);
};
