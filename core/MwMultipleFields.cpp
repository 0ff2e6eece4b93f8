/*
 * Reads and writes the multiple-value fields of scene nodes. A field's readValue hands its readOne
 * to mwReadMultipleValues, which deals with brackets, commas and room and calls back for one value
 * at a time. Rotations also leave their numbers as read in a process-wide memo keyed by the
 * field's address, because the quaternion kept in the field cannot give them all back; the writer
 * uses that memo while the value is unchanged. Node lists have their own reader and writer, which
 * decide what becomes of NULL, ROUTE and PROTO entries.
 */
#include "core/MwMultipleFields.h"

#include "core/MwDataLink.h"
#include "core/MwNumberList.h"
#include "core/MwOutput.h"
#include "core/MwProto.h"
#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"

#include <Inventor/SbName.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/nodes/SoNode.h>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

// Reads either one bare value or a bracketed list into the field. read1 is called with an index
// that already has room, so it may store straight into that slot. On a failure inside a list the
// values read before it stay in the field.
SbBool mwReadMultipleValues(SoMField *field, SoInput *in,
                            SbBool (*read1)(SoMField *, SoInput *, int), SbBool clearOnFailure, int firstRoom)
{
    if (in->isBinary()) {
        int num = 0;
        if (!in->read(num) || num < 0) {
            SoReadError::post(in, "Couldn't read number of binary values in multiple-value field");
            return FALSE;
        }
        field->setNum(num);
        return TRUE;
    }

    char c = 0;
    if (!in->read(c))
        return FALSE;
    // Without a bracket the field holds a single value. If that value cannot be read,
    // clearOnFailure decides whether the slot made for it goes or stays.
    if (c != '[') {
        in->putBack(c);
        field->setNum(1);
        if (!read1(field, in, 0)) {
            if (clearOnFailure)
                field->deleteValues(0);
            return FALSE;
        }
        return TRUE;
    }

    // Number lists are tried in one go first. When that returns FALSE, the code below reads on
    // from just after the bracket.
    if (mwReadNumberList(field, in))
        return TRUE;
    int count = 0;
    if (in->read(c) && c == ']') {
        field->deleteValues(0);
        return TRUE;
    }
    in->putBack(c);

    for (;;) {
        // A node list (firstRoom 1) that starts empty and gets five nodes grows 0, 1, 2, 4, 8; the
        // spare three slots are cut off after the loop. Values the field held before count as room
        // and are overwritten.
        if (count >= field->getNum()) {
            // Twice as many each time, so long lists are not copied over
            // and over while they grow.
            const int num = field->getNum();
            field->setNum(num + (num < firstRoom ? firstRoom : num));
        }
        SbBool ok = read1(field, in, count);
        if (ok)
            ok = in->read(c);
        // Input that ends right after a good value lands here too, so that value is dropped with
        // the unused room. The message counts from 1, the index from 0.
        if (!ok) {
            SoReadError::post(in, "Couldn't read value %d of field", count + 1);
            if (count < field->getNum())
                field->deleteValues(count);
            return FALSE;
        }
        count++;
        // Commas are optional and one may stand before the closing bracket: "[1 2]", "[1, 2]" and
        // "[1, 2, ]" all give two values. A character that is neither comma nor bracket begins the
        // next value and goes back to the input.
        if (c == ',') {
            if (!in->read(c))
                continue;   // end of input: the next value reports it
            if (c == ']')
                break;
            in->putBack(c);
            continue;
        }
        if (c == ']')
            break;
        in->putBack(c);
    }
    // Cuts the room made ahead, and any old values beyond the new list, down to the values read.
    if (count < field->getNum())
        field->deleteValues(count);
    return TRUE;
}

namespace {
// The library's node-list assignment keeps a reference to each node past
// the new length when the list gets shorter (a list bound to a shorter one,
// say an instance's field given fewer nodes than its default): those nodes
// would never be freed. The list lets go of them first.
void mwShrinkBeforeCopy(SoMFNode &to, const SoMFNode &from)
{
    if (&to != &from && from.getNum() < to.getNum())
        to.deleteValues(from.getNum());
}
// Other value types hold no references, so nothing needs letting go. The casts to base in copyFrom
// matter: with a MwChildren argument the SoMFNode version would not be the exact match.
template <class F>
void mwShrinkBeforeCopy(F &, const F &)
{
}
}  // namespace

// The part every field class here shares: its runtime type, construction, copying and comparison.
// initClass may run more than once, but the base's type has to be registered before it. isSame
// compares the types before it casts; copyFrom casts unchecked, so its argument must derive from
// the same base.
#define MW_MFIELD_COMMON_SOURCE(cls, base)                                             \
    SoType cls::classTypeId STATIC_SOTYPE_INIT;                                        \
    cls::cls() {}                                                                      \
    cls::~cls() {}                                                                     \
    void cls::initClass()                                                              \
    {                                                                                  \
        if (classTypeId == SoType::badType())                                          \
            classTypeId = SoType::createType(base::getClassTypeId(), SbName(#cls),     \
                                             &cls::createInstance);                    \
    }                                                                                  \
    void *cls::createInstance() { return new cls; }                                    \
    SoType cls::getClassTypeId() { return classTypeId; }                               \
    SoType cls::getTypeId() const { return classTypeId; }                              \
    void cls::copyFrom(const SoField &field)                                           \
    {                                                                                  \
        mwShrinkBeforeCopy(static_cast<base &>(*this), static_cast<const base &>(field)); \
        base::operator=(static_cast<const base &>(field));                             \
    }                                                                                  \
    SbBool cls::isSame(const SoField &field) const                                     \
    {                                                                                  \
        return field.getTypeId() == getTypeId() &&                                    \
               base::operator==(static_cast<const base &>(field));                     \
    }

// With clearOnFailure FALSE, a single value that fails to read leaves the field with one entry.
// MwChildren does not use this macro, as its list is emptied in that case.
#define MW_MFIELD_READ_SOURCE(cls)                                                     \
    SbBool cls::readValue(SoInput *in) { return mwReadMultipleValues(this, in, &cls::readOne, FALSE); }

MW_MFIELD_COMMON_SOURCE(MwMFVec3f, SoMFVec3f)
MW_MFIELD_READ_SOURCE(MwMFVec3f)
MW_MFIELD_COMMON_SOURCE(MwMFString, SoMFString)
MW_MFIELD_READ_SOURCE(MwMFString)
MW_MFIELD_COMMON_SOURCE(MwMFRotation, SoMFRotation)
MW_MFIELD_READ_SOURCE(MwMFRotation)
MW_MFIELD_COMMON_SOURCE(MwMFFloat, SoMFFloat)
MW_MFIELD_READ_SOURCE(MwMFFloat)
MW_MFIELD_COMMON_SOURCE(MwMFColor, SoMFColor)
MW_MFIELD_READ_SOURCE(MwMFColor)
MW_MFIELD_COMMON_SOURCE(MwMFInt32, SoMFInt32)
MW_MFIELD_READ_SOURCE(MwMFInt32)
MW_MFIELD_COMMON_SOURCE(MwMFVec2f, SoMFVec2f)
MW_MFIELD_READ_SOURCE(MwMFVec2f)
MW_MFIELD_COMMON_SOURCE(MwChildren, SoMFNode)

// --- one value of each type ----------------------------------------------

static void writeFloats(SoOutput *out, const float *v, int n)
{
    // Only text needs the separating spaces; binary numbers follow each other directly.
    for (int i = 0; i < n; i++) {
        if (i > 0 && !out->isBinary())
            out->write(' ');
        out->write(v[i]);
    }
}

// The numbers go through locals, so a value that breaks off half way leaves the slot as it was.
// The slot must exist already, which mwReadMultipleValues sees to.
SbBool MwMFVec3f::read1Value(SoInput *in, int idx)
{
    float x, y, z;
    if (!in->read(x) || !in->read(y) || !in->read(z))
        return FALSE;
    values[idx].setValue(x, y, z);
    return TRUE;
}

void MwMFVec3f::write1Value(SoOutput *out, int idx) const { writeFloats(out, values[idx].getValue(), 3); }

void MwMFVec3f::setValue(float x, float y, float z)
{
    // Whatever the field held, it ends up with exactly this one value.
    deleteValues(0);
    SoMFVec3f::setValue(x, y, z);
}

SbBool MwMFString::read1Value(SoInput *in, int idx)
{
    SbString s;
    if (!in->read(s))
        return FALSE;
    values[idx] = s;
    return TRUE;
}

void MwMFString::write1Value(SoOutput *out, int idx) const
{
    out->write(mwQuotedString(values[idx].getString()).c_str());
}

void MwMFString::setValue(const char *text)
{
    deleteValues(0);
    SoMFString::setValue(text);
}

// The field and index go along as the key under which the numbers are remembered; write1Value must
// pass the same pair to find them again.
SbBool MwMFRotation::read1Value(SoInput *in, int idx) { return MwRotationText::read(in, this, idx, values[idx]); }

void MwMFRotation::write1Value(SoOutput *out, int idx) const
{
    std::string text;
    MwRotationText::append(text, this, idx, values[idx]);
    out->write(text.c_str());
}

// The memo needs no clearing here: an entry left from reading is passed over when its value
// differs from the one being written.
void MwMFRotation::setValue(const SbVec3f &axis, float angle)
{
    deleteValues(0);
    SoMFRotation::setValue(SbRotation(axis, angle));
}

SbBool MwMFFloat::read1Value(SoInput *in, int idx) { return in->read(values[idx]); }

void MwMFFloat::write1Value(SoOutput *out, int idx) const { out->write(values[idx]); }

void MwMFFloat::setValue(float value)
{
    deleteValues(0);
    SoMFFloat::setValue(value);
}

SbBool MwMFColor::read1Value(SoInput *in, int idx)
{
    float r, g, b;
    if (!in->read(r) || !in->read(g) || !in->read(b))
        return FALSE;
    values[idx].setValue(r, g, b);
    return TRUE;
}

void MwMFColor::write1Value(SoOutput *out, int idx) const { writeFloats(out, values[idx].getValue(), 3); }

void MwMFColor::setValue(float r, float g, float b)
{
    deleteValues(0);
    SoMFColor::setValue(SbColor(r, g, b));
}

SbBool MwMFInt32::read1Value(SoInput *in, int idx)
{
    int32_t v;
    if (!in->read(v))
        return FALSE;
    values[idx] = v;
    return TRUE;
}

// The cast picks the int overload of write, whatever type int32_t stands for.
void MwMFInt32::write1Value(SoOutput *out, int idx) const { out->write(int(values[idx])); }

SbBool MwMFVec2f::read1Value(SoInput *in, int idx)
{
    float x, y;
    if (!in->read(x) || !in->read(y))
        return FALSE;
    values[idx].setValue(x, y);
    return TRUE;
}

void MwMFVec2f::write1Value(SoOutput *out, int idx) const { writeFloats(out, values[idx].getValue(), 2); }

// --- rotations as read ----------------------------------------------------------

namespace {

// The numbers of one rotation as they stood in the input, with the rotation made from them. That
// rotation is the check: the numbers count only while the field still holds an equal one.
struct ReadRotation {
    SbRotation value;
    float axis[3];
    float angle;
};

// The keys are field addresses, so an entry has to be moved or forgotten when its field goes away;
// another field may later be given the same address. The mutex guards both maps.
struct RotationMemo {
    std::mutex mutex;
    // Single rotations (one allocation each) apart from lists.
    std::unordered_map<const SoField *, ReadRotation> single;
    std::unordered_map<const SoField *, std::vector<ReadRotation>> byField;
};

RotationMemo &rotationMemo()
{
    static RotationMemo memo;
    return memo;
}

// Compares the exact type: a field of a type derived from SoSFRotation has its memo among the
// lists.
bool isSingle(const SoField *field) { return field->getTypeId() == SoSFRotation::getClassTypeId(); }

// Axis and angle as the writer gives them for a rotation without a memo.
void axisAngleOf(const SbRotation &rotation, float out[4])
{
    SbVec3f axis;
    float angle = 0.0f;
    rotation.getValue(axis, angle);
    // Near a full turn the axis comes back from the quaternion far from
    // unit length.
    if (axis.length() > 0.0f)
        axis.normalize();
    out[0] = axis[0];
    out[1] = axis[1];
    out[2] = axis[2];
    out[3] = angle;
}

}  // namespace

// Reads axis and angle and remembers them where the rotation alone would lose them. "0 1 0 0"
// turns by nothing, and its quaternion gives the axis back as 0 0 1; an axis of 0 0 2 would come
// back with length 1. When the numbers cannot be read, the rotation and the memo stay as they
// were.
SbBool MwRotationText::read(SoInput *in, const SoField *field, int index, SbRotation &rotation)
{
    float x, y, z, a;
    if (!in->read(x) || !in->read(y) || !in->read(z) || !in->read(a))
        return FALSE;
    rotation.setValue(SbVec3f(x, y, z), a);
    const ReadRotation read{rotation, {x, y, z}, a};
    const bool single = index == 0 && isSingle(field);
    if (single) {
        // A single rotation that the writer gives back as it was read needs
        // no memo (most do): only an older one of the field goes.
        float axisAngle[4];
        axisAngleOf(rotation, axisAngle);
        const float asRead[4] = {x, y, z, a};
        // The comparison is of bits, not of values: -0 and 0 differ here, so a minus sign on a
        // zero is remembered too.
        if (std::memcmp(axisAngle, asRead, sizeof asRead) == 0) {
            RotationMemo &memo = rotationMemo();
            std::lock_guard<std::mutex> lock(memo.mutex);
            if (!memo.single.empty())
                memo.single.erase(field);
            return TRUE;
        }
    }
    RotationMemo &memo = rotationMemo();
    std::lock_guard<std::mutex> lock(memo.mutex);
    if (single) {
        memo.single[field] = read;
        return TRUE;
    }
    // Values arrive in order of index, so the list grows by one at a time.
    std::vector<ReadRotation> &list = memo.byField[field];
    if (index >= static_cast<int>(list.size()))
        list.resize(static_cast<size_t>(index) + 1);
    list[static_cast<size_t>(index)] = read;
    return TRUE;
}

// Appends the rotation's text, with the remembered numbers if they still belong to the value, else
// with axis and angle worked out from it.
void MwRotationText::append(std::string &text, const SoField *field, int index, const SbRotation &value)
{
    SbVec3f axis;
    float angle = 0.0f;
    bool found = false;
    {
        // The numbers are copied out under the lock, since r points into the memo and another
        // thread may change that once the lock is gone.
        RotationMemo &memo = rotationMemo();
        std::lock_guard<std::mutex> lock(memo.mutex);
        const ReadRotation *r = nullptr;
        if (index == 0 && isSingle(field)) {
            auto it = memo.single.find(field);
            if (it != memo.single.end())
                r = &it->second;
        } else {
            auto it = memo.byField.find(field);
            if (it != memo.byField.end() && index >= 0 && index < static_cast<int>(it->second.size()))
                r = &it->second[static_cast<size_t>(index)];
        }
        // A rotation set by the program since the reading is unequal to the remembered one, so old
        // numbers are not written for it.
        if (r && r->value == value) {
            axis.setValue(r->axis[0], r->axis[1], r->axis[2]);
            angle = r->angle;
            found = true;
        }
    }
    if (!found) {
        float axisAngle[4];
        axisAngleOf(value, axisAngle);
        axis.setValue(axisAngle[0], axisAngle[1], axisAngle[2]);
        angle = axisAngle[3];
    }
    for (int k = 0; k < 3; k++) {
        mwAppendFloat(text, axis[k]);
        text += ' ';
    }
    // The loop has put a space after each axis number; this second one sets the angle apart, as in
    // "0 1 0  1.5".
    text += ' ';
    mwAppendFloat(text, angle);
}

// Hands the remembered list of one field to another. When the source has none, the target's own
// list is dropped, so that it keeps no numbers from earlier contents.
void MwRotationText::move(const SoField *from, const SoField *to)
{
    RotationMemo &memo = rotationMemo();
    std::lock_guard<std::mutex> lock(memo.mutex);
    auto it = memo.byField.find(from);
    if (it == memo.byField.end()) {
        memo.byField.erase(to);
        return;
    }
    // The list is taken out and its entry erased before the target is looked up, because inserting
    // may rehash the map and make the iterator invalid.
    std::vector<ReadRotation> list = std::move(it->second);
    memo.byField.erase(it);
    memo.byField[to] = std::move(list);
}

// Gives the target the same memo as the source, which keeps its own. A source without an entry
// clears the target's; an empty map has nothing to copy or clear, so its lookup is left out.
void MwRotationText::copy(const SoField *from, const SoField *to)
{
    RotationMemo &memo = rotationMemo();
    std::lock_guard<std::mutex> lock(memo.mutex);
    if (!memo.single.empty()) {
        auto it = memo.single.find(from);
        if (it != memo.single.end())
            memo.single[to] = it->second;
        else
            memo.single.erase(to);
    }
    if (!memo.byField.empty()) {
        auto it = memo.byField.find(from);
        if (it != memo.byField.end())
            memo.byField[to] = it->second;
        else
            memo.byField.erase(to);
    }
}

// Clears both maps, so the caller need not know which kind of field it was.
void MwRotationText::forget(const SoField *field)
{
    RotationMemo &memo = rotationMemo();
    std::lock_guard<std::mutex> lock(memo.mutex);
    memo.single.erase(field);
    memo.byField.erase(field);
}

// --- node lists -------------------------------------------------------------

namespace {

// TRUE when the next word is NULL, which is then taken; otherwise the input
// is left as it was. Only a word starting with N is read whole.
bool nextIsNull(SoInput *in)
{
    char c = 0;
    if (!in->read(c))
        return false;
    // The letter goes back before the test, as the word read below has to begin with it.
    // NavigationInfo, for example, is read as a word, found not to be NULL and put back whole for
    // the node reader.
    in->putBack(c);
    if (c != 'N')
        return false;
    SbName token(SbName::empty());
    if (!in->read(token, TRUE))
        return false;
    if (token == "NULL")
        return true;
    in->putBack(token.getString());
    return false;
}

}  // namespace

// Most node lists hold one node or a few: room is made for one at first.
SbBool MwChildren::readValue(SoInput *in) { return mwReadMultipleValues(this, in, &MwChildren::readOne, TRUE, 1); }

// Reads one node into a slot that exists. NULL takes a place in the list here, unlike in
// appendOne. Nodes are stored with set1Value rather than straight into values, because it keeps
// the reference counts right.
SbBool MwChildren::read1Value(SoInput *in, int idx)
{
    if (nextIsNull(in)) {
        set1Value(idx, nullptr);
        return TRUE;
    }
    SoBase *base = nullptr;
    if (!SoBase::read(in, base, SoNode::getClassTypeId())) {
        set1Value(idx, nullptr);
        return FALSE;
    }
    // SoBase::read can succeed without giving a node, when no node name stands at that point. That
    // counts as a failure, so the list loop ends with an error.
    if (!base)
        return FALSE;
    set1Value(idx, static_cast<SoNode *>(base));
    return TRUE;
}

// Adds one node at the end of the list; NULL is taken from the input and adds nothing, yet counts
// as success.
SbBool MwChildren::appendOne(SoInput *in)
{
    const int idx = getNum();
    if (nextIsNull(in))
        return TRUE;
    SoBase *base = nullptr;
    if (!SoBase::read(in, base, SoNode::getClassTypeId()) || !base)
        return FALSE;
    set1Value(idx, static_cast<SoNode *>(base));
    return TRUE;
}

// Writes any node list in the form writeValue gives. A list of another class is first copied into
// a temporary MwChildren, which holds its own references to the nodes until it has been written.
void MwChildren::writeNodeList(SoOutput *out, const SoMFNode &list)
{
    if (list.isOfType(MwChildren::getClassTypeId())) {
        static_cast<const MwChildren &>(list).writeValue(out);
        return;
    }
    MwChildren copy;
    copy.setValues(0, list.getNum(), list.getValues(0));
    copy.writeValue(out);
}

void MwChildren::setValue(SoNode *node)
{
    // A null node leaves the list empty rather than holding one NULL entry.
    deleteValues(0);
    if (node)
        SoMFNode::setValue(node);
}

namespace {
// Skip and Hidden both keep a value out of the output, and writeValue treats them alike.
enum class ListEntry { Skip, Write, Hidden };

// How one value of a node list is written: ROUTE statements, label nodes and
// NULL are never written inside a list; a PROTO instance without its PROTO, or a PROTO
// without a name, writes nothing.
ListEntry classify(const SoNode *node, SbBool &ownLine)
{
    ownLine = FALSE;
    if (!node)
        return ListEntry::Skip;
    if (MwRuntime::isRoute(node) || MwOutput::writesNothing(node))
        return ListEntry::Skip;
    // The VRML name decides the cast below: a node type named PROTO has to be an MwProto.
    const char *vrml = MwRuntime::vrmlNameOf(node->getTypeId());
    if (vrml && strcmp(vrml, "PROTO") == 0) {
        if (static_cast<const MwProto *>(node)->protoName.getLength() == 0)
            return ListEntry::Hidden;
        ownLine = TRUE;
        return ListEntry::Write;
    }
    MwDataLink *link = MwRuntime::getDataLink(node);
    if (link && link->isProtoInstance()) {
        if (!link->proto)
            return ListEntry::Hidden;
        // ownLine has an effect only for a list of one, where writeValue then starts a new line
        // before the node.
        ownLine = TRUE;
    }
    return ListEntry::Write;
}
}  // namespace

void MwChildren::write1Value(SoOutput *out, int idx) const
{
    SoNode *node = values[idx];
    if (node)
        node->writeInstance(out);
    else
        out->write("NULL");
}

// Writes "[]" for an empty list, "[ ]" for a single value that is left out, a lone node without
// brackets, and anything longer as a bracketed list.
void MwChildren::writeValue(SoOutput *out) const
{
    const SbBool text = !out->isBinary();
    if (getNum() == 0) {
        out->write("[]");
        if (text)
            out->write('\n');
        return;
    }
    // The number of values held decides the form, not the number written: a ROUTE and a Shape make
    // two, so the Shape is written inside brackets even though it stands there alone.
    if (getNum() == 1) {
        SbBool ownLine;
        switch (classify(values[0], ownLine)) {
        case ListEntry::Skip:
        case ListEntry::Hidden:
            out->write("[ ]");
            if (text)
                out->write('\n');
            return;
        case ListEntry::Write:
            if (ownLine && text) {
                out->write('\n');
                out->indent();
            }
            values[0]->writeInstance(out);
            return;
        }
    }
    out->write('[');
    if (text)
        out->write(" \n");
    out->incrementIndent();
    for (int i = 0; i < getNum(); i++) {
        SbBool ownLine;
        // Entries left out get no indentation either, so they leave no blank line behind. This
        // test also keeps null pointers from the writeInstance call.
        if (classify(values[i], ownLine) != ListEntry::Write)
            continue;
        if (text)
            out->indent();
        else if (i > 0)
            out->write(' ');
        values[i]->writeInstance(out);
    }
    // The indentation is taken back first, so that the closing bracket lines up with the field and
    // not with its nodes.
    out->decrementIndent();
    if (text)
        out->indent();
    out->write(']');
    if (text)
        out->write('\n');
}
