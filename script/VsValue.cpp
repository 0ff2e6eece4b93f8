/*
 * Manages the storage behind script values and the slow path of integer conversion. Strings are
 * malloc blocks with their own count and nodes use the scene library's count, while array values
 * hold a bare pointer that is not counted.
 */
#include "script/VsValue.h"

#include <Inventor/nodes/SoNode.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

VsString *VsString::make(const char *text, std::size_t length)
{
    // The struct's one-character array already provides the byte for the terminator.
    void *mem = std::malloc(sizeof(VsString) + length);
    if (!mem)
        throw std::bad_alloc();
    VsString *s = static_cast<VsString *>(mem);
    s->refs = 1;
    std::memcpy(s->text, text, length);
    s->text[length] = '\0';
    return s;
}

VsString *VsString::make(const char *text)
{
    if (!text)
        text = "";
    return make(text, std::strlen(text));
}

void VsString::release()
{
    if (--refs <= 0)
        std::free(this);
}

VsValue VsValue::node(SoNode *n)
{
    VsValue v;
    v.m_kind = Node;
    v.m_u.ptr = n;
    if (n)
        n->ref();
    return v;
}

VsValue VsValue::adoptString(VsString *s)
{
    VsValue v;
    v.m_kind = String;
    v.m_u.ptr = s;
    return v;
}

VsValue VsValue::array(Kind kind, VsArray *a)
{
    VsValue v;
    v.m_kind = kind;
    v.m_u.ptr = a;
    return v;
}

// Called only after holdsRef() has ruled out null and the uncounted kinds, so whatever is not a
// node is a string.
void VsValue::retainRef() const
{
    if (m_kind == Node)
        static_cast<SoNode *>(m_u.ptr)->ref();
    else
        static_cast<VsString *>(m_u.ptr)->retain();
}

void VsValue::releaseRef() const
{
    if (m_kind == Node)
        static_cast<SoNode *>(m_u.ptr)->unref();
    else
        static_cast<VsString *>(m_u.ptr)->release();
}

std::int32_t vsToInt32Slow(double d)
{
    if (!std::isfinite(d))
        return 0;
    double t = std::trunc(d);
    if (t >= -2147483648.0 && t <= 2147483647.0)
        return static_cast<std::int32_t>(t);
    // Keeps the low 32 bits: 4294967295 ends up as -1, while -2147483649 has 4294967296 added and
    // becomes 2147483647.
    double m = std::fmod(t, 4294967296.0);   // exact for doubles
    if (m < 0)
        m += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}
