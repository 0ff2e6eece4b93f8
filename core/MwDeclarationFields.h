// The four template fields "eventIn", "eventOut", "exposedField" and "field"
// of PROTO definitions and Script nodes. When the reader meets one of these
// keywords inside such a node, the template field "reads its value": it reads
// a declaration instead, creates a field of the declared type in the node and
// enters it in the node's interface table.
#pragma once

#include <Inventor/fields/SoSField.h>

#include <memory>
#include <string>

class SoFieldContainer;

class MwDeclarationField : public SoSField {
public:
    // The field's value in the library's sense: a string, empty at first.
    // Every PROTO, instance and Script holds four of these fields, so the
    // texts are kept as strings that store short words in place (the
    // library's string carries a buffer of over a hundred bytes).
    std::string value;
    // Type and name words of the last declaration read through this field;
    // made by the first (an instance's copies of the fields read none).
    struct Words {
        std::string typeText;
        std::string nameText;
    };
    std::unique_ptr<Words> words;

    void copyFrom(const SoField &field) override;
    SbBool isSame(const SoField &field) const override;
    int operator==(const MwDeclarationField &other) const { return value == other.value; }

protected:
    MwDeclarationField() = default;
    // Reads one declaration of the given interface kind.
    SbBool readDeclaration(SoInput *in, int kind);

private:
    void writeValue(SoOutput *out) const override;
};

#define MW_DECLARATION_FIELD(cls)                                  \
    class cls : public MwDeclarationField {                        \
    public:                                                        \
        static void initClass(const char *typeName);               \
        static void *createInstance();                             \
        static SoType getClassTypeId();                            \
        SoType getTypeId() const override;                         \
                                                                   \
    private:                                                       \
        SbBool readValue(SoInput *in) override;                    \
        static SoType classTypeId;                                 \
    }

MW_DECLARATION_FIELD(MwEventIn);
MW_DECLARATION_FIELD(MwEventOut);
MW_DECLARATION_FIELD(MwExposedField);
MW_DECLARATION_FIELD(MwField);

#undef MW_DECLARATION_FIELD

// Registers the four classes ("EventIn", "eventOut", "exposedField", "field").
void mwRegisterDeclarationFields();

// The field class of a VRML field type name ("SFFloat", "MFString", ...);
// badType when the name names no field type.
SoType mwDeclaredFieldType(const char *typeName);

// Declaration kind codes of the editors and copies (0 eventIn, 1 eventOut,
// 2 exposedField, anything else field) and interface kinds.
int mwKindOfDeclaration(int declarationKind);
int mwDeclarationOfKind(int kind);

// A new field for a declaration: of the named type, contained by
// `container`, set from `defaultText` unless it is an event, emptied when it
// is a node list. nullptr when the type names no creatable field type.
SoField *mwCreateDeclaredField(SoFieldContainer *container, int declarationKind, const char *typeName,
                               const char *defaultText);

// Copies one declared value: node values as copies of the nodes, everything
// else as text. An empty string value ("") is not copied when `skipEmpty`.
void mwCopyDeclaredValue(const SoField *from, SoField *to, bool skipEmpty);
