#include "core/MwNumberList.h"

#include "core/MwReader.h"
#include "core/MwTypeAnswer.h"

#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFVec2f.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/SbColor.h>
#include <Inventor/SbVec2f.h>
#include <Inventor/SbVec3f.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Shorter lists go the usual way: the scan would not pay for itself.
constexpr size_t kShortestList = 64;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool ends(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ']'; }

// The list fields taken, with the numbers of one value.
enum class Kind { None, Ints, Floats, Vec2, Vec3, Colors };

// Worked out once per field type: node lists come here at every "[".
Kind kindOf(const SoMField *field)
{
    thread_local std::vector<signed char> known;
    return static_cast<Kind>(mwAnswerOncePerType(known, field->getTypeId(), [](SoType t) {
        const Kind kind = t.isDerivedFrom(SoMFInt32::getClassTypeId())   ? Kind::Ints
                          : t.isDerivedFrom(SoMFFloat::getClassTypeId()) ? Kind::Floats
                          : t.isDerivedFrom(SoMFVec2f::getClassTypeId()) ? Kind::Vec2
                          : t.isDerivedFrom(SoMFVec3f::getClassTypeId()) ? Kind::Vec3
                          : t.isDerivedFrom(SoMFColor::getClassTypeId()) ? Kind::Colors
                                                                          : Kind::None;
        return static_cast<int>(kind);
    }));
}

size_t numbersPerValue(Kind kind) { return kind == Kind::Vec2 ? 2 : kind == Kind::Vec3 || kind == Kind::Colors ? 3 : 1; }

// A number of a list ends at a blank or the list's end.
bool scanFloat(const char *&p, const char *end, float &value)
{
    const char *q = p;
    if (!mwScanFloat(q, end, value) || (q < end && !ends(*q)))
        return false;
    p = q;
    return true;
}

// Only plain decimal integers: a leading zero (octal to the library) or a
// value out of range goes the usual way.
bool scanInt(const char *&p, const char *end, int32_t &value)
{
    const char *digits = *p == '-' ? p + 1 : p;
    if (digits >= end || !isDigit(*digits))
        return false;
    if (*digits == '0' && digits + 1 < end && isDigit(digits[1]))
        return false;
    const std::from_chars_result r = std::from_chars(p, end, value);
    if (r.ec != std::errc() || (r.ptr < end && !ends(*r.ptr)))
        return false;
    p = r.ptr;
    return true;
}

// A block of `count` values of `Value` as the field class allocates its own,
// so that it frees this one as any of its own: the integer and float lists
// keep raw bytes, the vector and colour lists arrays of their value class.
template <class Value, bool bytes>
Value *newBlock(int count)
{
    if constexpr (bytes)
        return reinterpret_cast<Value *>(new unsigned char[sizeof(Value) * static_cast<size_t>(count)]);
    else
        return new Value[static_cast<size_t>(count)];
}

// Gives `field` `count` values from `numbers` in a block of its own; the
// old values go.
template <class Value, bool bytes, class Field, class Number>
void give(Field *field, int count, const Number *numbers)
{
    static_assert(sizeof(Value) % sizeof(Number) == 0, "whole numbers per value");
    Value *block = newBlock<Value, bytes>(count);
    std::memcpy(static_cast<void *>(block), numbers, sizeof(Value) * static_cast<size_t>(count));
    field->setValuesPointer(count, block);
    field->enableDeleteValues();
}

}  // namespace

bool mwScanFloat(const char *&p, const char *end, float &value)
{
    if (p >= end)
        return false;
    const char *q = p;
    if (*q == '+')
        q++;
    // One sign at most.
    const char *digits = q == p && q < end && *q == '-' ? q + 1 : q;
    if (digits >= end || !(isDigit(*digits) || *digits == '.'))
        return false;
    double d = 0;
    const std::from_chars_result r = std::from_chars(q, end, d);
    // A number past the float range is the library's to refuse.
    if (r.ec != std::errc() || !std::isfinite(static_cast<float>(d)))
        return false;
    value = static_cast<float>(d);
    p = r.ptr;
    return true;
}

bool mwReadNumberList(SoMField *field, SoInput *in)
{
    const Kind kind = kindOf(field);
    if (kind == Kind::None)
        return false;
    MwInput *input = dynamic_cast<MwInput *>(in);
    if (!input || !input->bufferText())
        return false;
    const char *text = input->bufferText();
    const size_t start = input->getNumBytesRead();
    if (start == 0 || start > input->bufferSize() || text[start - 1] != '[')
        return false;
    // The list is read at once when its end is in the text: a window over
    // a file's text takes more of it until the end is there.
    size_t looked = start;
    while (!std::memchr(text + looked, ']', input->bufferSize() - looked)) {
        looked = input->bufferSize();
        if (!input->moreText())
            return false;
        text = input->heldText();
    }
    const char *p = text + start;
    const char *end = text + input->bufferSize();

    // The numbers wait here before they go into the field: the room stays
    // from list to list on this thread (up to a size), so that a big world's
    // lists do not each take fresh memory only to copy it once.
    thread_local std::vector<float> floats;
    thread_local std::vector<int32_t> ints;
    floats.clear();
    ints.clear();
    const struct Trim {
        ~Trim()
        {
            constexpr size_t kKept = 1 << 20;
            if (floats.capacity() * sizeof(float) > kKept)
                std::vector<float>().swap(floats);
            if (ints.capacity() * sizeof(int32_t) > kKept)
                std::vector<int32_t>().swap(ints);
        }
    } trim;
    int lineBreaks = 0;
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) {
            // The library counts "\r\n" as one line break, a lone "\r" as one.
            if (*p == '\n' || (*p == '\r' && (p + 1 >= end || p[1] != '\n')))
                lineBreaks++;
            p++;
        }
        if (p >= end)
            return false;
        if (*p == ']') {
            p++;
            break;
        }
        if (kind == Kind::Ints) {
            int32_t v = 0;
            if (!scanInt(p, end, v))
                return false;
            ints.push_back(v);
        } else {
            float v = 0;
            if (!scanFloat(p, end, v))
                return false;
            floats.push_back(v);
        }
    }
    const size_t numbers = kind == Kind::Ints ? ints.size() : floats.size();
    const size_t perValue = numbersPerValue(kind);
    if (numbers < kShortestList || numbers % perValue != 0)
        return false;
    if (!input->skipScanned(static_cast<size_t>(p - (text + start)), lineBreaks))
        return false;

    // The numbers go to the field in a block it then owns: one copy, where
    // setting them would zero a fresh block first and copy value by value.
    const int values = static_cast<int>(numbers / perValue);
    const float *f = floats.data();
    switch (kind) {
    case Kind::Ints:
        give<int32_t, true>(static_cast<SoMFInt32 *>(field), values, ints.data());
        break;
    case Kind::Floats:
        give<float, true>(static_cast<SoMFFloat *>(field), values, f);
        break;
    case Kind::Vec2:
        give<SbVec2f, false>(static_cast<SoMFVec2f *>(field), values, f);
        break;
    case Kind::Vec3:
        give<SbVec3f, false>(static_cast<SoMFVec3f *>(field), values, f);
        break;
    case Kind::Colors:
        give<SbColor, false>(static_cast<SoMFColor *>(field), values, f);
        break;
    case Kind::None:
        return false;
    }
    return true;
}
