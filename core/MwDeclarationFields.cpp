/*
 * Reads interface declarations of a Script or PROTO from the input: a type word, a name, then an
 * initial value or an IS binding. readDeclaration makes a real field of the named type and hands
 * it to the container's table, so the declaration field itself only drives the reading. The four
 * declaration classes come from one macro and differ just in the kind they pass; they must be
 * registered before their types are compared. The helpers after them build a declared field from a
 * type name and default text, and carry a declared value over to another field.
 */
#include "core/MwDeclarationFields.h"

#include "core/MwDataLink.h"
#include "core/MwProto.h"
#include "core/MwRuntime.h"
#include "core/MwScript.h"
#include "core/MwTypeAnswer.h"

#include <Inventor/SbName.h>
#include <Inventor/SbString.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/fields/SoFieldContainer.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFImage.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec2f.h>
#include <Inventor/fields/SoSFVec3f.h>

#include <cstring>
#include <string>
#include <vector>

// --- shared value protocol ---------------------------------------------------------

void MwDeclarationField::copyFrom(const SoField &field)
{
    // Only the same declaration class is accepted; any other field leaves `value` as it was,
    // without an error. The words of a declaration already read are not copied along.
    if (field.getTypeId() == getTypeId())
        value = static_cast<const MwDeclarationField &>(field).value;
}

SbBool MwDeclarationField::isSame(const SoField &field) const
{
    return field.getTypeId() == getTypeId() && static_cast<const MwDeclarationField &>(field).value == value;
}

// Passed as an SbString, not as a plain char pointer, because the library puts quotes around an
// SbString in text output.
void MwDeclarationField::writeValue(SoOutput *out) const { out->write(SbString(value.c_str())); }

namespace {

// Single-value fields of an event start at zero (the library leaves some of
// them uninitialised); the value counts as set.
void zeroEventValue(SoField *field)
{
    // Types are matched exactly, so a field of any type outside this chain, lists included, stays
    // as it was constructed. A rotation's zero is angle 0 about the z axis, since a null axis
    // would not be a valid rotation.
    const SoType t = field->getTypeId();
    if (t == SoSFFloat::getClassTypeId())
        static_cast<SoSFFloat *>(field)->setValue(0.0f);
    else if (t == SoSFVec3f::getClassTypeId())
        static_cast<SoSFVec3f *>(field)->setValue(0.0f, 0.0f, 0.0f);
    else if (t == SoSFRotation::getClassTypeId())
        static_cast<SoSFRotation *>(field)->setValue(SbVec3f(0.0f, 0.0f, 1.0f), 0.0f);
    else if (t == SoSFVec2f::getClassTypeId())
        static_cast<SoSFVec2f *>(field)->setValue(0.0f, 0.0f);
    else if (t == SoSFInt32::getClassTypeId())
        static_cast<SoSFInt32 *>(field)->setValue(0);
    else if (t == SoSFBool::getClassTypeId())
        static_cast<SoSFBool *>(field)->setValue(FALSE);
    else if (t == SoSFTime::getClassTypeId())
        static_cast<SoSFTime *>(field)->setValue(SbTime::zero());
    else if (t == SoSFColor::getClassTypeId())
        static_cast<SoSFColor *>(field)->setValue(0.0f, 0.0f, 0.0f);
}

bool isEvent(int kind) { return kind == MW_EVENT_IN || kind == MW_EVENT_OUT; }

}  // namespace

SbBool MwDeclarationField::readDeclaration(SoInput *in, int kind)
{
    // The new field goes into the same container as this declaration field. Every FALSE below
    // means the declaration was not fully read, but words already taken from the input are not put
    // back.
    SoFieldContainer *container = getContainer();
    SbName typeWord, nameWord;
    if (!in->read(typeWord, FALSE) || !in->read(nameWord, FALSE))
        return FALSE;
    if (!words)
        words = std::make_unique<Words>();
    // Stored before the type is looked up: after a failure on an unknown type, typeText holds the
    // rejected word while nameText still has what an earlier declaration left there.
    words->typeText = typeWord.getString();
    std::string declared = nameWord.getString();

    const SoType type = mwDeclaredFieldType(typeWord.getString());
    if (type == SoType::badType())
        return FALSE;
    if (!container)
        return FALSE;
    SoField *field = static_cast<SoField *>(type.createInstance());
    if (!field)
        return FALSE;
    field->setContainer(container);
    if (isEvent(kind))
        zeroEventValue(field);

    // "x]" closes a declaration list right after the name.
    const size_t bracket = declared.find(']');
    // Everything from the bracket on returns to the input: "size]}" gives the name "size" and puts
    // back "]}". This has to come before the name check, which refuses only '[' and so relies on
    // ']' being gone.
    if (bracket != std::string::npos) {
        in->putBack(declared.c_str() + bracket);
        declared.erase(bracket);
    }
    // A VRML name: no quote, comment, brace or bracket in it (a stray
    // quote would make a name the text cannot give back).
    if (declared.empty() || declared.find_first_of("\"'#,.[\\{}") != std::string::npos ||
        std::strchr("0123456789+-", declared[0])) {
        // No table owns the field yet, so a failure up to this point has to delete it here.
        delete field;
        SoReadError::post(in, "Invalid name \"%s\" in a declaration", declared.c_str());
        return FALSE;
    }
    words->nameText = declared;

    MwDataLink *link = nullptr;
    // Compared by exact type, so a container class derived from either one ends in the last branch
    // and is refused. FALSE makes the table the owner of the field; from then on failures return
    // without deleting it, and the entry stays in the table.
    if (container->getTypeId() == MwScript::getClassTypeId()) {
        MwScript *script = static_cast<MwScript *>(container);
        script->addDeclaredField(field, declared.c_str(), kind, FALSE);
        link = script;
    } else if (container->getTypeId() == MwProto::getClassTypeId()) {
        MwProto *proto = static_cast<MwProto *>(container);
        proto->addField(field, declared.c_str(), kind, FALSE);
        link = proto;
    } else {
        delete field;
        return FALSE;
    }
    // Relies on the add above having appended its entry at the end of the list.
    MwFieldLink *entry = link->entries.back();

    // "IS name" binds the entry to the interface of the PROTO being read.
    char c1 = 0, c2 = 0;
    // read() skips white space before the first letter, get() takes the very next character, so "I
    // S" is no binding. For a node value such as "IndexedFaceSet" the 'n' is put back first and
    // then the 'I', the reverse of the reading order, which restores the text for the value
    // reader.
    const SbBool gotFirst = in->read(c1);
    if (gotFirst && c1 == 'I') {
        const SbBool gotSecond = in->get(c2);
        if (gotSecond && c2 == 'S') {
            SbName isName;
            if (!in->read(isName, FALSE))
                return FALSE;
            entry->setIsName(isName);
            // The name must be on the entry before this call, which looks for bindings to resolve.
            // A bound entry has no value of its own to read, so the declaration ends here.
            link->resolveIsFields();
            return TRUE;
        }
        if (gotSecond)
            in->putBack(c2);
    }
    if (gotFirst)
        in->putBack(c1);

    // Events carry no value in a declaration; the one they hold is the zero set earlier.
    if (kind != MW_FIELD && kind != MW_EXPOSED_FIELD)
        return TRUE;
    // The library reads "NULL" as a node value only in its own VRML mode.
    if (field->isOfType(SoSFNode::getClassTypeId())) {
        // The word may have closing punctuation stuck to it: "NULL]" is taken as NULL and "]" goes
        // back for the enclosing list. A longer word such as "NULLNode" is not matched and returns
        // whole to be read as a node.
        SbName word;
        if (!in->read(word, FALSE))
            return FALSE;
        const char *w = word.getString();
        if (std::strncmp(w, "NULL", 4) == 0 && (w[4] == '\0' || w[4] == '}' || w[4] == ']')) {
            if (w[4])
                in->putBack(w + 4);
            static_cast<SoSFNode *>(field)->setValue(nullptr);
            // Marks NULL as a value that was given, not the field's default.
            field->setDefault(FALSE);
            return TRUE;
        }
        in->putBack(w);
    }
    // Only an answer of 1 counts as a rotation read; any other result fails the declaration.
    if (field->getTypeId() == SoSFRotation::getClassTypeId())
        return MwRuntime::readRotation(in, field, entry->name) == 1;
    return MwRuntime::readFieldValue(in, field, entry->name);
}

// --- the four classes -----------------------------------------------------------------

#define MW_DECLARATION_FIELD_SOURCE(cls, kind)                                                   \
    SoType cls::classTypeId = SoType::badType();                                                 \
    void cls::initClass(const char *typeName)                                                    \
    {                                                                                            \
        if (classTypeId == SoType::badType())                                                    \
            classTypeId = SoType::createType(SoSField::getClassTypeId(), typeName, &createInstance); \
    }                                                                                            \
    void *cls::createInstance() { return new cls; }                                             \
    SoType cls::getClassTypeId() { return classTypeId; }                                         \
    SoType cls::getTypeId() const { return classTypeId; }                                        \
    SbBool cls::readValue(SoInput *in) { return readDeclaration(in, kind); }

// Until initClass has run, all four classes answer badType, and copyFrom and isSame could not tell
// them apart. A repeated initClass does nothing.
MW_DECLARATION_FIELD_SOURCE(MwEventIn, MW_EVENT_IN)
MW_DECLARATION_FIELD_SOURCE(MwEventOut, MW_EVENT_OUT)
MW_DECLARATION_FIELD_SOURCE(MwExposedField, MW_EXPOSED_FIELD)
MW_DECLARATION_FIELD_SOURCE(MwField, MW_FIELD)

void mwRegisterDeclarationFields()
{
    MwEventIn::initClass("EventIn");
    MwEventOut::initClass("eventOut");
    MwExposedField::initClass("exposedField");
    MwField::initClass("field");
}

// --- helpers ------------------------------------------------------------------------------

SoType mwDeclaredFieldType(const char *typeName)
{
    if (!typeName || !*typeName)
        return SoType::badType();
    // VRML names go first, then the library's own type names. The last test keeps out types that
    // are not fields and abstract field classes, so callers may cast what createInstance returns
    // to SoField.
    SoType t = MwRuntime::fieldTypeFromVrmlName(typeName);
    if (t == SoType::badType())
        t = SoType::fromName(SbName(typeName));
    if (t == SoType::badType() || !t.isDerivedFrom(SoField::getClassTypeId()) || !t.canCreateInstance())
        return SoType::badType();
    return t;
}

// Translates declaration numbers 0 to 3 into entry kinds; any other number becomes a plain field.
int mwKindOfDeclaration(int declarationKind)
{
    switch (declarationKind) {
    case 0: return MW_EVENT_IN;
    case 1: return MW_EVENT_OUT;
    case 2: return MW_EXPOSED_FIELD;
    default: return MW_FIELD;
    }
}

// Reverses mwKindOfDeclaration for the four declared kinds. MW_INTERNAL also gives 3, so it comes
// back from a round trip as MW_FIELD.
int mwDeclarationOfKind(int kind)
{
    switch (kind) {
    case MW_EVENT_IN: return 0;
    case MW_EVENT_OUT: return 1;
    case MW_EXPOSED_FIELD: return 2;
    default: return 3;
    }
}

// Makes a field without entering it in any table, so the caller has to take charge of it. An
// unknown type gives nullptr. Default text is ignored for events, which start at zero.
SoField *mwCreateDeclaredField(SoFieldContainer *container, int declarationKind, const char *typeName,
                               const char *defaultText)
{
    const SoType type = mwDeclaredFieldType(typeName);
    if (type == SoType::badType())
        return nullptr;
    SoField *field = static_cast<SoField *>(type.createInstance());
    if (!field)
        return nullptr;
    field->setContainer(container);
    const int kind = mwKindOfDeclaration(declarationKind);
    if (isEvent(kind))
        zeroEventValue(field);
    else if (defaultText && *defaultText)
        field->set(defaultText);
    // Comes after the default text is parsed, so a node list is returned empty whatever that text
    // held.
    if (field->isOfType(SoMFNode::getClassTypeId()))
        static_cast<SoMFNode *>(field)->deleteValues(0);
    return field;
}

namespace {
// What a field type holds, as far as copying a declared value goes; found
// once per type (every instance built copies each of its PROTO's values).
enum class Holds : signed char { Other, Node, Nodes, String, Strings };

Holds holdsOf(SoType type)
{
    // One cache per thread, so looking up a known type needs no lock.
    thread_local std::vector<signed char> known;
    return static_cast<Holds>(mwAnswerOncePerType(known, type, [](SoType t) {
        return static_cast<int>(t.isDerivedFrom(SoMFNode::getClassTypeId())     ? Holds::Nodes
                                : t.isDerivedFrom(SoSFNode::getClassTypeId())   ? Holds::Node
                                : t.isDerivedFrom(SoSFString::getClassTypeId()) ? Holds::String
                                : t.isDerivedFrom(SoMFString::getClassTypeId()) ? Holds::Strings
                                                                                : Holds::Other);
    }));
}

// The value written as "" (an empty string, or a list of one).
bool isEmptyString(const SoField *f, Holds holds)
{
    if (holds == Holds::String)
        return static_cast<const SoSFString *>(f)->getValue().getLength() == 0;
    // A list counts only with exactly one empty string: [""] does, while [] and ["", ""] do not.
    if (holds == Holds::Strings) {
        const SoMFString *m = static_cast<const SoMFString *>(f);
        return m->getNum() == 1 && (*m)[0].getLength() == 0;
    }
    return false;
}
}  // namespace

// Picks one of three ways by what the source holds: nodes are duplicated with copyNode, fields of
// one type are copied directly, and differing types go through text. Node values never cross
// between single and list fields; such a pair is left alone. With skipEmpty an empty string does
// not replace what `to` already has.
void mwCopyDeclaredValue(const SoField *from, SoField *to, bool skipEmpty)
{
    if (!from || !to)
        return;
    const SoType fromType = from->getTypeId(), toType = to->getTypeId();
    const Holds holds = holdsOf(fromType);
    if (holds == Holds::Nodes) {
        if (holdsOf(toType) != Holds::Nodes)
            return;
        const SoMFNode *src = static_cast<const SoMFNode *>(from);
        SoMFNode *dst = static_cast<SoMFNode *>(to);
        // Positions are kept: from [A, NULL, B] the copies go to 0 and 2, and nothing is set at 1.
        for (int i = 0; i < src->getNum(); i++)
            if (SoNode *n = (*src)[i])
                dst->set1Value(i, MwRuntime::copyNode(n));
        return;
    }
    if (holds == Holds::Node) {
        if (holdsOf(toType) != Holds::Node)
            return;
        // A NULL source leaves the destination's node as it is.
        if (SoNode *n = static_cast<const SoSFNode *>(from)->getValue())
            static_cast<SoSFNode *>(to)->setValue(MwRuntime::copyNode(n));
        return;
    }
    // A field of the same type takes the value as it is (no text between:
    // exact, and cheap enough for every instance of a PROTO built).
    if (fromType == toType) {
        if (skipEmpty && isEmptyString(from, holds))
            return;
        to->copyFrom(*from);
        return;
    }
    // Text lets a single value fill a list of the same kind, as SFFloat 0.5 into an MFFloat. An
    // empty string is written as two quotes, hence the test for length 2.
    SbString text;
    const_cast<SoField *>(from)->get(text);
    if (skipEmpty && text.getLength() == 2 && text.getString()[0] == '"')
        return;
    to->set(text.getString());
}
