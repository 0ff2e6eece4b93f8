/*
 * Runs the operator, assignment and element nodes of a script expression tree. A node evaluates
 * its operands against the current call, writes its result into the VsValue its caller supplies
 * and returns that reference; for arithmetic and comparison, evaluate only wraps evaluateNumber or
 * truth. VsNumberSource sorts operands when a node is built, so constants and locals are later
 * read without walking the operand. Stores go through VsVar::assign or assignElement, except that
 * numbers for locals are written straight to the call's slot. A node lacking an operand it needs
 * yields 0.
 */
#include "script/VsExpressions.h"

#include "script/VsField.h"
#include "script/VsFunctionCall.h"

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

VsAssign::VsAssign(VsVar *target, VsExpr *value)
    : m_target(target), m_value(value), m_local(VsNumberSource(target).local) {}

VsValue &VsAssign::evaluate(VsValue &out, VsFunctionCall *context)
{
    if (!m_target || !m_value) {
        out.setNumber(0.0);
        return out;
    }
    // A number for a local goes straight into its slot.
    if (m_local >= 0 && m_value->givesNumber()) {
        // The right side runs before the slot is fetched, so no slot pointer is held across an
        // evaluation that may change locals itself. Without a slot nothing is stored, yet the
        // number is still the result.
        const double d = m_value->evaluateNumber(context);
        if (VsValue *slot = context ? context->slot(m_local) : nullptr)
            slot->setNumber(d);
        out.setNumber(d);
        return out;
    }
    VsValue v;
    m_value->evaluate(v, context);
    return m_target->assign(out, v, context);
}

// ---------------------------------------------------------------- arithmetic

VsNumberSource::VsNumberSource(VsExpr *operand)
{
    // A constant's number is taken once, here; VsConstant ignores the context, so null will do. A
    // string constant leaves both constant and local unset, as does a null operand, and is
    // converted through the expression on each read.
    if (const VsConstant *c = dynamic_cast<VsConstant *>(operand)) {
        constant = c->givesNumber();
        value = constant ? operand->evaluateNumber(nullptr) : 0.0;
    } else if (const VsArgOrLocal *l = dynamic_cast<VsArgOrLocal *>(operand)) {
        local = l->index();
    }
}

namespace {
inline double numberOf(const VsNumberSource &source, VsExpr *operand, VsFunctionCall *context)
{
    if (source.constant)
        return source.value;
    if (source.local >= 0 && context)
        return context->readSlot(source.local).toNumber();
    return operand->evaluateNumber(context);
}
}  // namespace

VsArith::VsArith(VsExpr *left, VsExpr *right, Op op)
    : m_left(left), m_right(right), m_op(op), m_leftSource(left), m_rightSource(right) {}

inline double VsArith::apply(Op op, double a, double b)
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
        // The remainder is an integer one and takes the sign of the left side: -7 and 3 give -1.
        // Zero must be caught before the % below, where it would be undefined.
        std::int32_t l = vsToInt32(a), r = vsToInt32(b);
        if (r == 0)
            return std::nan("");
        if (r == -1)
            return 0.0;   // also for the smallest integer, whose quotient overflows
        return double(l % r);
    }
    case And:
        // And, Or and Xor hand back the 32-bit pattern as unsigned, so all bits set reads
        // 4294967295 and not -1.
        return double(std::uint32_t(vsToInt32(a) & vsToInt32(b)));
    case Or:
        return double(std::uint32_t(vsToInt32(a) | vsToInt32(b)));
    case Xor:
        return double(std::uint32_t(vsToInt32(a) ^ vsToInt32(b)));
    case Shl:
        // Shifting as unsigned lets high bits drop off without overflow, and the mask keeps the
        // count in 0 to 31: 1 shifted by 33 gives 2.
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
    out.setNumber(evaluateNumber(context));
    return out;
}

double VsArith::evaluateNumber(VsFunctionCall *context)
{
    if (!m_left || !m_right)
        return 0.0;
    // Both sides are reduced to doubles in order, so a right side that changes a local cannot
    // alter the left value already read.
    const double a = numberOf(m_leftSource, m_left, context);
    const double b = numberOf(m_rightSource, m_right, context);
    return apply(m_op, a, b);
}

VsUArithOp::VsUArithOp(VsExpr *operand, Op op) : m_operand(operand), m_op(op) {}

VsValue &VsUArithOp::evaluate(VsValue &out, VsFunctionCall *context)
{
    out.setNumber(evaluateNumber(context));
    return out;
}

double VsUArithOp::evaluateNumber(VsFunctionCall *context)
{
    if (!m_operand)
        return 0.0;
    const double v = m_operand->evaluateNumber(context);
    return m_op == Negate ? -v : double(~vsToInt32(v));
}

// ---------------------------------------------------------------- comparison and logic

VsLogicOp::VsLogicOp(VsExpr *left, VsExpr *right, Op op)
    : m_left(left), m_right(right), m_op(op), m_leftSource(left), m_rightSource(right) {}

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

namespace {
// The negated forms decide what NaN does: Eq, Ge and Gt give 1, while Ne, Lt and Le give 0.
// Rewriting Ge as x >= y would change that.
inline int compareNumbers(VsLogicOp::Op op, double x, double y)
{
    switch (op) {
    case VsLogicOp::Eq:
        return !(x < y || x > y);
    case VsLogicOp::Ne:
        return x < y || x > y;
    case VsLogicOp::Lt:
        return x < y;
    case VsLogicOp::Le:
        return x <= y;
    case VsLogicOp::Ge:
        return !(x < y);
    case VsLogicOp::Gt:
        return !(x <= y);
    default:
        return 0;
    }
}
}  // namespace

namespace {
// A whole number as decimal text, written from the end of `buffer` (16
// chars); the start of the text.
const char *decimalText(std::int32_t n, char *buffer)
{
    char *p = buffer + 15;
    *p = '\0';
    // Negating in unsigned arithmetic also works for -2147483648, whose positive counterpart does
    // not fit an int32. Its 11 characters are the longest text.
    std::uint32_t u = n < 0 ? 0u - std::uint32_t(n) : std::uint32_t(n);
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0)
        *--p = '-';
    return p;
}
}  // namespace

// Two numbers compare by value; as soon as one side is a string, both compare as text, with the
// number turned into a decimal integer first. The string 10 is thus less than the number 9, since
// 1 sorts before 9. A side that is neither gives 0 for every operator, Ne included.
int VsLogicOp::compare(Op op, const VsValue &a, const VsValue &b)
{
    if (a.isNumber() && b.isNumber())
        return compareNumbers(op, a.number(), b.number());
    char left[16], right[16];
    const char *l, *r;
    if (a.isString())
        l = a.text();
    else if (a.isNumber()) {
        l = decimalText(vsToInt32(a.number()), left);
    } else
        return 0;
    if (b.isString())
        r = b.text();
    else if (b.isNumber()) {
        r = decimalText(vsToInt32(b.number()), right);
    } else
        return 0;
    return orderResult(op, std::strcmp(l, r));
}

VsValue &VsLogicOp::evaluate(VsValue &out, VsFunctionCall *context)
{
    out.setNumber(truth(context));
    return out;
}

int VsLogicOp::truth(VsFunctionCall *context)
{
    if (!m_left)
        return 0;
    VsValue left, right;
    if (m_op == AndAnd || m_op == OrOr) {
        const bool a = m_left->evaluateInPlace(left, context).isTrue();
        // For AndAnd a false left side settles the result, for OrOr a true one; the right side is
        // then not evaluated, so its effects do not happen. Otherwise the right side alone
        // decides. The result is 1 or 0, not an operand's value.
        if (a != (m_op == AndAnd))
            return a;
        return m_right && m_right->evaluateInPlace(right, context).isTrue();
    }
    if (!m_right)
        return 0;
    // Two numbers from constants or locals are compared where they stand.
    if (context && m_leftSource.direct() && m_rightSource.direct()) {
        // A null pointer here stands for a constant, whose number comes from the source's value.
        // If a slot holds something other than a number, control drops to the general path below,
        // which can compare text.
        const VsValue *a = m_leftSource.constant ? nullptr : &context->readSlot(m_leftSource.local);
        const VsValue *b = m_rightSource.constant ? nullptr : &context->readSlot(m_rightSource.local);
        if ((!a || a->isNumber()) && (!b || b->isNumber()))
            return compareNumbers(m_op, a ? a->number() : m_leftSource.value, b ? b->number() : m_rightSource.value);
    }
    // A left side read in place must not change before the right side is
    // read: only when the right side changes nothing.
    const VsValue &a = m_right->isPlain() ? m_left->evaluateInPlace(left, context) : m_left->evaluate(left, context);
    const VsValue &b = m_right->evaluateInPlace(right, context);
    return compare(m_op, a, b);
}

VsULogicOp::VsULogicOp(VsExpr *operand) : m_operand(operand) {}

VsValue &VsULogicOp::evaluate(VsValue &out, VsFunctionCall *context)
{
    if (!m_operand) {
        out.setNumber(0.0);
        return out;
    }
    out.setNumber(evaluateCondition(context) ? 1.0 : 0.0);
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
    // Only the chosen branch is evaluated, so the other one's assignments do not take place.
    VsExpr *branch = m_condition->evaluateCondition(context) ? m_then : m_else;
    if (branch)
        return branch->evaluate(out, context);
    out.setNumber(0.0);
    return out;
}

VsIncDec::VsIncDec(VsExpr *operand, bool increment, bool prefix)
    : m_operand(operand), m_var(dynamic_cast<VsVar *>(operand)), m_local(VsNumberSource(operand).local),
      m_increment(increment), m_prefix(prefix) {}

VsValue &VsIncDec::evaluate(VsValue &out, VsFunctionCall *context)
{
    if (!m_operand) {
        out.setNumber(0.0);
        return out;
    }
    // A number in a local changes where it stands.
    if (VsValue *slot = m_local >= 0 && context ? context->slot(m_local) : nullptr) {
        if (slot->isNumber()) {
            // With 5 in the slot, a postfix increment leaves 6 there and returns 5, a prefix one
            // returns 6.
            const double old = slot->number();
            slot->setNumber(old + (m_increment ? 1.0 : -1.0));
            out.setNumber(m_prefix ? slot->number() : old);
            return out;
        }
    }
    VsValue v;
    m_operand->evaluate(v, context);
    // A value that is not a number is assigned back unchanged. An operand that cannot be assigned
    // still gives the computed result, with nothing stored.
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
    // The index is converted even when it is text, but the return value reports that and the
    // callers then give undefined.
    index = vsToInt32(i.toNumber());
    return i.isNumber();
}

bool VsArrayVar::evaluateArray(VsValue &array, int &index, bool &numeric, VsValue &out, VsFunctionCall *context)
{
    if (!m_array || !m_index) {
        out.setNumber(0.0);
        return false;
    }
    // The index is evaluated before the array expression, so its side effects are visible there,
    // and they happen even if no array is found.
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
    // The store is left to the variable holding the array, since a field wrapper checks there
    // whether it may write. An array from another kind of expression is not changed.
    if (m_arrayVar) {
        VsValue ignored;
        m_arrayVar->assignElement(ignored, value, index, context);
    }
    // The element is read back, so the result is what the array now holds, for instance a number
    // rounded to float.
    if (!a.arrayRecord()->owner->readElement(index, out))
        out = VsValue::undefined();
    return out;
}
