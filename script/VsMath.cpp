/*
 * Evaluates the method calls and constants of the script's Math object. Each syntax node turns its
 * name into a table index once, when it is built, and evaluation then works from that index.
 * Method arguments are computed as numbers through argument(), and a name outside the tables gives
 * undefined. The only changing state that nodes share is that of the random generator.
 */
#include "script/VsMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
// The position of a name here is its case number in VsMethodCall::evaluate, so "pow" at index 11
// must stay case 11; adding a name also moves UnknownMethod.
const char *const kMethods[] = {"abs", "acos", "asin", "atan", "ceil", "cos",
                                "exp", "floor", "log", "max", "min", "pow",
                                "random", "round", "sin", "sqrt", "tan"};
const char *const kConstants[] = {"E", "LN10", "LN2", "PI", "SQRT1_2", "SQRT2"};
// Runs parallel to kConstants: the same index picks name and value.
const double kConstantValues[] = {2.718281828459045, 2.302585092994046, 0.6931471805599453,
                                  3.141592653589793, 0.7071067811865476, 1.4142135623730951};

std::uint32_t g_randomState = 1;

// A null or unlisted name gives count, one past the last index, which the callers use as their
// unknown code.
int codeOf(const char *name, const char *const *names, int count)
{
    for (int i = 0; i < count; ++i)
        if (name && std::strcmp(name, names[i]) == 0)
            return i;
    return count;
}
} // namespace

int VsMethodCall::nextRandom()
{
    // Unsigned arithmetic wraps at 32 bits. From the initial state 1 the next state is 2745024,
    // and its bits 16 to 30 give 41.
    g_randomState = g_randomState * 214013u + 2531011u;
    return int((g_randomState >> 16) & 0x7fffu);
}

VsMethodCall::VsMethodCall(void *object, const char *name, const std::vector<VsExpr *> &arguments)
    : m_object(object), m_code(codeOf(name, kMethods, UnknownMethod))
{
    for (VsExpr *e : arguments) {
        if (!e)
            continue;
        e->retain();
        m_arguments.push_back(e);
    }
}

VsMethodCall::~VsMethodCall()
{
    for (VsExpr *e : m_arguments)
        e->release();
}

double VsMethodCall::argument(std::size_t i, VsFunctionCall *context)
{
    // A missing argument counts as NaN, as does one whose value is not a number.
    if (i >= m_arguments.size())
        return std::nan("");
    VsValue v;
    return m_arguments[i]->evaluate(v, context).toNumber();
}

VsValue &VsMethodCall::evaluate(VsValue &out, VsFunctionCall *context)
{
    m_result = VsValue::undefined();
    double r = 0.0;
    switch (m_code) {
    case 0:
        r = std::fabs(argument(0, context));
        break;
    case 1:
        r = std::acos(argument(0, context));
        break;
    case 2:
        r = std::asin(argument(0, context));
        break;
    case 3:
        r = std::atan2(argument(0, context), 1.0);
        break;
    case 4:
        r = std::ceil(argument(0, context));
        break;
    case 5:
        r = std::cos(argument(0, context));
        break;
    case 6:
        r = std::exp(argument(0, context));
        break;
    case 7:
        r = std::floor(argument(0, context));
        break;
    case 8:
        r = std::log(argument(0, context));
        break;
    case 9: {
        // The second argument is evaluated first, so side effects run right to left; min and pow
        // do the same.
        double b = argument(1, context);
        double a = argument(0, context);
        r = a > b ? a : b;
        break;
    }
    case 10: {
        double b = argument(1, context);
        double a = argument(0, context);
        r = (a < b || std::isnan(a) || std::isnan(b)) ? a : b;
        break;
    }
    case 11: {
        double y = argument(1, context);
        double x = argument(0, context);
        r = std::pow(x, y);
        break;
    }
    case 12:
        // Dividing by the largest possible draw makes both 0 and 1 reachable results.
        r = nextRandom() / 32767.0;
        break;
    case 13:
        r = std::round(argument(0, context));   // halves away from zero
        break;
    case 14:
        r = std::sin(argument(0, context));
        break;
    case 15:
        r = std::sqrt(argument(0, context));
        break;
    case 16:
        r = std::tan(argument(0, context));
        break;
    default:
        // No argument is evaluated for an unknown method.
        out = m_result;
        return out;
    }
    m_result.setNumber(r);
    out = m_result;
    return out;
}

VsMemberAccess::VsMemberAccess(void *object, const char *name)
    : m_object(object), m_code(codeOf(name, kConstants, UnknownConstant))
{
}

VsValue &VsMemberAccess::evaluate(VsValue &out, VsFunctionCall *)
{
    m_result = VsValue::undefined();
    if (m_code < UnknownConstant)
        m_result.setNumber(kConstantValues[m_code]);
    out = m_result;
    return out;
}

VsValue &VsMemberAccess::assign(VsValue &out, const VsValue &, VsFunctionCall *)
{
    // Constants cannot be changed: the value is dropped and the assignment itself yields 0.
    out.setNumber(0.0);
    return out;
}

VsValue &VsMemberAccess::assignElement(VsValue &out, const VsValue &, int, VsFunctionCall *)
{
    out.setNumber(0.0);
    return out;
}
