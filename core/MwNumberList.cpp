#include "core/MwNumberList.h"

#include "core/MwReader.h"

#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFVec2f.h>
#include <Inventor/fields/SoMFVec3f.h>

#include <charconv>
#include <cstdint>
#include <vector>

namespace {

// Shorter lists go the usual way: the scan would not pay for itself.
constexpr size_t kShortestList = 64;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool ends(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ']'; }

enum class Kind { None, Floats, Ints };

Kind kindOf(const SoMField *field, int &perValue)
{
    perValue = 1;
    if (field->isOfType(SoMFInt32::getClassTypeId()))
        return Kind::Ints;
    if (field->isOfType(SoMFFloat::getClassTypeId()))
        return Kind::Floats;
    perValue = 3;
    if (field->isOfType(SoMFVec3f::getClassTypeId()) || field->isOfType(SoMFColor::getClassTypeId()))
        return Kind::Floats;
    perValue = 2;
    if (field->isOfType(SoMFVec2f::getClassTypeId()))
        return Kind::Floats;
    return Kind::None;
}

// A float as the library reads it: an optional sign, digits with an
// optional point, an optional exponent; converted through a double.
bool scanFloat(const char *&p, const char *end, float &value)
{
    const char *q = p;
    if (*q == '+')
        q++;
    const char *digits = *q == '-' ? q + 1 : q;
    if (digits >= end || !(isDigit(*digits) || *digits == '.'))
        return false;
    double d = 0;
    const std::from_chars_result r = std::from_chars(q, end, d);
    if (r.ec != std::errc() || (r.ptr < end && !ends(*r.ptr)))
        return false;
    value = static_cast<float>(d);
    p = r.ptr;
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

}  // namespace

bool mwReadNumberList(SoMField *field, SoInput *in)
{
    int perValue = 1;
    const Kind kind = kindOf(field, perValue);
    if (kind == Kind::None)
        return false;
    MwInput *input = dynamic_cast<MwInput *>(in);
    if (!input || !input->bufferText())
        return false;
    const char *text = input->bufferText();
    const size_t start = input->getNumBytesRead();
    if (start == 0 || start > input->bufferSize() || text[start - 1] != '[')
        return false;
    const char *p = text + start;
    const char *end = text + input->bufferSize();

    std::vector<float> floats;
    std::vector<int32_t> ints;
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
    if (numbers < kShortestList || numbers % static_cast<size_t>(perValue) != 0)
        return false;
    if (!input->skipScanned(static_cast<size_t>(p - (text + start)), lineBreaks))
        return false;

    const int values = static_cast<int>(numbers / static_cast<size_t>(perValue));
    if (kind == Kind::Ints) {
        static_cast<SoMFInt32 *>(field)->setValues(0, values, ints.data());
    } else if (perValue == 1) {
        static_cast<SoMFFloat *>(field)->setValues(0, values, floats.data());
    } else if (perValue == 2) {
        static_cast<SoMFVec2f *>(field)->setValues(0, values, reinterpret_cast<const float(*)[2]>(floats.data()));
    } else if (field->isOfType(SoMFColor::getClassTypeId())) {
        static_cast<SoMFColor *>(field)->setValues(0, values, reinterpret_cast<const float(*)[3]>(floats.data()));
    } else {
        static_cast<SoMFVec3f *>(field)->setValues(0, values, reinterpret_cast<const float(*)[3]>(floats.data()));
    }
    field->setNum(values);
    return true;
}
