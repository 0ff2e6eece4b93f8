#include "script/VsExpressions.h"

#include "script/VsField.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------- constants

VsConstant::VsConstant(char *text)
{
    m_value = VsValue::string(text ? text : "");
    std::free(text);
}

VsValue &VsConstant::evaluate(VsValue &out, VsFunctionCall *)
{
    out = m_value;
    return out;
}

// ---------------------------------------------------------------- assignment

VsAssign::VsAssign(VsVar *target, VsExpr *value) : m_target(target), m_value(value) {}

VsValue &VsAssign::evaluate(VsValue &out, VsFunctionCall *context)
{
    if (!m_target || !m_value) {
        out.setNumber(0.0);
        return out;
    }
    VsValue v;
    m_value->evaluate(v, context);
    return m_target->assign(out, v, context);
}

// ---------------------------------------------------------------- arithmetic

VsArith::VsArith(VsExpr *left, VsExpr *right, Op op) : m_left(left), m_right(right), m_op(op) {}

double VsArith::apply(Op op, double a, double b)
{
    switch (op) {
    case Add:
        return a + b;
    case Sub:
        return a - b;
    case Mul:
        return a * b;
    case Div:
        return a / b;
    case Mod: {
        std::int32_t l = vsToInt32(a), r = vsToInt32(b);
        if (r == 0)
            return std::nan("");
        if (r == -1)
            return 0.0;   // also for the smallest integer, whose quotient overflows
        return double(l % r);
    }
    case And:
        return double(std::uint32_t(vsToInt32(a) & vsToInt32(b)));
    case Or:
        return double(std::uint32_t(vsToInt32(a) | vsToInt32(b)));
    case Xor:
        return double(std::uint32_t(vsToInt32(a) ^ vsToInt32(b)));
    case Shl:
        return double(std::uint32_t(vsToInt32(a)) << (std::uint32_t(vsToInt32(b)) & 31u));
    case Shr:
        return double(std::uint32_t(vsToInt32(a)) >> (std::uint32_t(vsToInt32(b)) & 31u));
    case Ushr: {
        std::uint32_t l = std::uint32_t(vsToInt32(a));
        if (!(b < 1.0))
            l &= 0x7fffffffu;
        return double(std::int32_t(l) >> (std::uint32_t(vsToInt32(b)) & 31u));
    }
    }
    return 0.0;
}

VsValue &VsArith::evaluate(VsValue &out, VsFunctionCall *context)
{
    if (!m_left || !m_right) {
        out.setNumber(0.0);
        return out;
    }
    m_left->evaluate(out, context);
    double a = out.toNumber();
    m_right->evaluate(out, context);
    out.setNumber(apply(m_op, a, out.toNumber()));
    return out;
}

VsUArithOp::VsUArithOp(VsExpr *operand, Op op) : m_operand(operand), m_op(op) {}

VsValue &VsUArithOp::evaluate(VsValue &out, VsFunctionCall *context)
{
    if (!m_operand) {
        out.setNumber(0.0);
        return out;
    }
    m_operand->evaluate(out, context);
    double v = out.toNumber();
    out.setNumber(m_op == Negate ? -v : double(~vsToInt32(v)));
    return out;
}

// ---------------------------------------------------------------- comparison and logic

VsLogicOp::VsLogicOp(VsExpr *left, VsExpr *right, Op op) : m_left(left), m_right(right), m_op(op) {}

static int orderResult(VsLogicOp::Op op, int order)
{
    switch (op) {
    case VsLogicOp::Eq:
        return order == 0;
    case VsLogicOp::Ne:
        return order != 0;
    case VsLogicOp::Lt:
        return order < 0;
    case VsLogicOp::Le:
        return order <= 0;
    case VsLogicOp::Ge:
        return order >= 0;
    case VsLogicOp::Gt:
        return order > 0;
    default:
        return 0;
    }
}

int VsLogicOp::compare(Op op, const VsValue &a, const VsValue &b)
{
    if (a.isNumber() && b.isNumber()) {
        double x = a.number(), y = b.number();
        switch (op) {
        case Eq:
            return !(x < y || x > y);
        case Ne:
            return x < y || x > y;
        case Lt:
            return x < y;
        case Le:
            return x <= y;
        case Ge:
            return !(x < y);
        case Gt:
            return !(x <= y);
        default:
            return 0;
        }
    }
    char left[16], right[16];
    const char *l, *r;
    if (a.isString())
        l = a.text();
    else if (a.isNumber()) {
        std::snprintf(left, sizeof left, "%d", int(vsToInt32(a.number())));
        l = left;
    } else
        return 0;
    if (b.isString())
        r = b.text();
    else if (b.isNumber()) {
        std::snprintf(right, sizeof right, "%d", int(vsToInt32(b.number())));
        r = right;
    } else
        return 0;
    return orderResult(op, std::strcmp(l, r));
}

VsValue &VsLogicOp::evaluate(VsValue &out, VsFunctionCall *context)
{
    if (!m_left) {
        out.setNumber(0.0);
        return out;
    }
    VsValue a;
    m_left->evaluate(a, context);
    if (m_op == AndAnd && !a.isTrue()) {
        out.setNumber(0.0);
        return out;
    }
    if (m_op == OrOr && a.isTrue()) {
        out.setNumber(1.0);
        return out;
    }
    if (!m_right) {
        out.setNumber(0.0);
        return out;
    }
    m_right->evaluate(out, context);
    int r = (m_op == AndAnd || m_op == OrOr) ? out.isTrue() : compare(m_op, a, out);
    out.setNumber(r);
    return out;
}

VsULogicOp::VsULogicOp(VsExpr *operand) : m_operand(operand) {}

VsValue &VsULogicOp::evaluate(VsValue &out, VsFunctionCall *context)
{
    if (!m_operand) {
        out.setNumber(0.0);
        return out;
    }
    m_operand->evaluate(out, context);
    out.setNumber(out.isTrue() ? 0.0 : 1.0);
    return out;
}

// ---------------------------------------------------------------- conditional, inc/dec, comma

VsCondExpr::VsCondExpr(VsExpr *condition, VsExpr *thenExpr, VsExpr *elseExpr)
    : m_condition(condition), m_then(thenExpr), m_else(elseExpr) {}

VsValue &VsCondExpr::evaluate(VsValue &out, VsFunctionCall *context)
{
    if (!m_condition) {
        out.setNumber(0.0);
        return out;
    }
    m_condition->evaluate(out, context);
    VsExpr *branch = out.isTrue() ? m_then : m_else;
    if (branch)
        return branch->evaluate(out, context);
    out.setNumber(0.0);
    return out;
}

VsIncDec::VsIncDec(VsExpr *operand, bool increment, bool prefix)
    : m_operand(operand), m_var(dynamic_cast<VsVar *>(operand)), m_increment(increment),
      m_prefix(prefix) {}

VsValue &VsIncDec::evaluate(VsValue &out, VsFunctionCall *context)
{
    if (!m_operand) {
        out.setNumber(0.0);
        return out;
    }
    VsValue v;
    m_operand->evaluate(v, context);
    VsValue changed = v;
    if (v.isNumber())
        changed.setNumber(v.number() + (m_increment ? 1.0 : -1.0));
    if (m_var) {
        VsValue ignored;
        m_var->assign(ignored, changed, context);
    }
    out = m_prefix ? std::move(changed) : std::move(v);
    return out;
}

VsComma::VsComma(VsExpr *left, VsExpr *right) : m_left(left), m_right(right) {}

VsValue &VsComma::evaluate(VsValue &out, VsFunctionCall *context)
{
    if (m_left)
        m_left->evaluate(out, context);
    if (m_right)
        return m_right->evaluate(out, context);
    out.setNumber(0.0);
    return out;
}

// ---------------------------------------------------------------- element access

VsArrayVar::VsArrayVar(VsExpr *array, VsExpr *index)
    : m_array(array), m_arrayVar(dynamic_cast<VsVar *>(array)), m_index(index) {}

bool VsArrayVar::evaluateIndex(int &index, VsFunctionCall *context)
{
    VsValue i;
    m_index->evaluate(i, context);
    index = vsToInt32(i.toNumber());
    return i.isNumber();
}

bool VsArrayVar::evaluateArray(VsValue &array, int &index, bool &numeric, VsValue &out, VsFunctionCall *context)
{
    if (!m_array || !m_index) {
        out.setNumber(0.0);
        return false;
    }
    numeric = evaluateIndex(index, context);
    m_array->evaluate(array, context);
    if (!array.isArray()) {
        out.setNumber(0.0);
        return false;
    }
    return true;
}

VsValue &VsArrayVar::evaluate(VsValue &out, VsFunctionCall *context)
{
    int index = 0;
    bool numeric = false;
    VsValue a;
    if (!evaluateArray(a, index, numeric, out, context))
        return out;
    if (!numeric || !a.arrayRecord()->owner->readElement(index, out))
        out = VsValue::undefined();
    return out;
}

VsValue &VsArrayVar::assign(VsValue &out, const VsValue &value, VsFunctionCall *context)
{
    int index = 0;
    bool numeric = false;
    VsValue a;
    if (!evaluateArray(a, index, numeric, out, context))
        return out;
    if (!numeric) {
        out = VsValue::undefined();
        return out;
    }
    if (m_arrayVar) {
        VsValue ignored;
        m_arrayVar->assignElement(ignored, value, index, context);
    }
    if (!a.arrayRecord()->owner->readElement(index, out))
        out = VsValue::undefined();
    return out;
}
