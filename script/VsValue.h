// The value that script expressions produce: a number, a text, a node or an
// array that refers to a scene field through its wrapper.
#pragma once

#include <cstdint>

class SoNode;
class VsField;

// Text of a string value. Shared and reference-counted, so a string kept in a
// local variable stays valid when the field it came from changes.
struct VsString {
    int refs;
    char text[1];

    static VsString *make(const char *text);
    static VsString *make(const char *text, std::size_t length);
    void retain() { ++refs; }
    void release();
};

// What an array value refers to: the wrapper that owns it and the number of
// elements as the wrapper last knew it. Elements are always read through the
// wrapper, from the field's current storage.
struct VsArray {
    VsField *owner;
    int count;
};

class VsValue {
public:
    enum Kind : std::uint8_t {
        Node = 1,
        Number = 2,
        String = 3,
        FloatArray = 6,
        IntArray = 7,
        StringArray = 8,
        NodeArray = 9
    };

    VsValue() : m_kind(Number) { m_u.num = 0.0; }
    explicit VsValue(double d) : m_kind(Number) { m_u.num = d; }
    VsValue(const VsValue &o) : m_u(o.m_u), m_kind(o.m_kind) { if (o.holdsRef()) retainRef(); }
    VsValue(VsValue &&o) noexcept : m_u(o.m_u), m_kind(o.m_kind)
    {
        o.m_kind = Number;
        o.m_u.num = 0.0;
    }
    ~VsValue()
    {
        if (holdsRef())
            releaseRef();
    }
    VsValue &operator=(const VsValue &o)
    {
        if (this != &o) {
            if (o.holdsRef())
                o.retainRef();
            if (holdsRef())
                releaseRef();
            m_u = o.m_u;
            m_kind = o.m_kind;
        }
        return *this;
    }
    VsValue &operator=(VsValue &&o) noexcept
    {
        if (this != &o) {
            if (holdsRef())
                releaseRef();
            m_u = o.m_u;
            m_kind = o.m_kind;
            o.m_kind = Number;
            o.m_u.num = 0.0;
        }
        return *this;
    }

    static VsValue undefined() { return node(nullptr); }
    static VsValue node(SoNode *n);
    // Takes over one reference of s.
    static VsValue adoptString(VsString *s);
    static VsValue string(const char *text) { return adoptString(VsString::make(text)); }
    static VsValue array(Kind kind, VsArray *a);

    void setNumber(double d)
    {
        if (holdsRef())
            releaseRef();
        m_kind = Number;
        m_u.num = d;
    }
    void setUndefined() { *this = undefined(); }

    Kind kind() const { return Kind(m_kind); }
    bool isNumber() const { return m_kind == Number; }
    bool isString() const { return m_kind == String; }
    bool isNode() const { return m_kind == Node; }
    bool isArray() const { return m_kind >= FloatArray; }
    bool isUndefined() const { return m_kind == Node && !m_u.ptr; }

    double number() const { return m_u.num; }
    // The number, or NaN for every other kind.
    double toNumber() const { return m_kind == Number ? m_u.num : __builtin_nan(""); }
    const char *text() const { return static_cast<const VsString *>(m_u.ptr)->text; }
    VsString *stringRecord() const { return static_cast<VsString *>(m_u.ptr); }
    SoNode *nodePtr() const { return static_cast<SoNode *>(m_u.ptr); }
    VsArray *arrayRecord() const { return static_cast<VsArray *>(m_u.ptr); }

    bool isTrue() const
    {
        if (m_kind == Number)
            return m_u.num != 0.0;   // -0 is false, NaN is true
        if (m_kind == String)
            return m_u.ptr && static_cast<const VsString *>(m_u.ptr)->text[0] != '\0';
        return false;
    }

private:
    bool holdsRef() const { return (m_kind == Node || m_kind == String) && m_u.ptr; }
    void retainRef() const;
    void releaseRef() const;

    union {
        double num;
        void *ptr;
    } m_u;
    std::uint8_t m_kind;
};

// Integer conversion used by the operators: truncation toward zero, low 32 bits
// as two's complement. NaN and infinities give 0.
std::int32_t vsToInt32Slow(double d);
inline std::int32_t vsToInt32(double d)
{
    if (d > -2147483649.0 && d < 2147483648.0)
        return static_cast<std::int32_t>(d);
    return vsToInt32Slow(d);
}
