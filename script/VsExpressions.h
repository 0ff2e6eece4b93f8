// Expression nodes of the script syntax tree: constants, assignment, the
// arithmetic, bit, comparison and logical operators, the conditional,
// increment and decrement, the comma and element access.
#pragma once

#include "script/VsStatement.h"

class VsConstant : public VsExpr {
public:
    explicit VsConstant(double number) : m_value(number) {}
    // Takes over a malloc'ed text.
    explicit VsConstant(char *text);
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;
    double evaluateNumber(VsFunctionCall *) override { return m_value.toNumber(); }
    const VsValue &evaluateInPlace(VsValue &, VsFunctionCall *) override { return m_value; }
    bool isPlain() const override { return true; }
    bool givesNumber() const override { return m_value.isNumber(); }

private:
    VsValue m_value;
};

class VsAssign : public VsExpr {
public:
    VsAssign(VsVar *target, VsExpr *value);
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;

private:
    VsHeld<VsVar> m_target;
    VsHeld<VsExpr> m_value;
    int m_local;   // the target's slot when it is an argument or a local, else -1
};

// How an operand of a number operator is read: a constant's number or an
// argument's or local's slot directly, anything else through the expression.
struct VsNumberSource {
    int local = -1;          // the slot of an argument or a local
    bool constant = false;   // the operand is the number `value`
    double value = 0.0;
    explicit VsNumberSource(VsExpr *operand);
    bool direct() const { return constant || local >= 0; }
};

class VsArith : public VsExpr {
public:
    enum Op { Add, Sub, Mul, Div, Mod, And, Or, Xor, Shl, Shr, Ushr };
    VsArith(VsExpr *left, VsExpr *right, Op op);
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;
    double evaluateNumber(VsFunctionCall *context) override;
    bool givesNumber() const override { return true; }
    static double apply(Op op, double a, double b);

private:
    VsHeld<VsExpr> m_left;
    VsHeld<VsExpr> m_right;
    Op m_op;
    VsNumberSource m_leftSource, m_rightSource;
};

class VsUArithOp : public VsExpr {
public:
    enum Op { Negate, Complement };
    VsUArithOp(VsExpr *operand, Op op);
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;
    double evaluateNumber(VsFunctionCall *context) override;
    bool givesNumber() const override { return true; }

private:
    VsHeld<VsExpr> m_operand;
    Op m_op;
};

class VsLogicOp : public VsExpr {
public:
    enum Op { Eq, Ne, Lt, Le, Ge, Gt, AndAnd, OrOr };
    VsLogicOp(VsExpr *left, VsExpr *right, Op op);
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;
    double evaluateNumber(VsFunctionCall *context) override { return truth(context); }
    bool evaluateCondition(VsFunctionCall *context) override { return truth(context) != 0; }
    bool givesNumber() const override { return true; }
    // 1 or 0 for a comparison of two values.
    static int compare(Op op, const VsValue &a, const VsValue &b);

private:
    int truth(VsFunctionCall *context);
    VsHeld<VsExpr> m_left;
    VsHeld<VsExpr> m_right;
    Op m_op;
    VsNumberSource m_leftSource, m_rightSource;
};

class VsULogicOp : public VsExpr {
public:
    explicit VsULogicOp(VsExpr *operand);
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;
    bool evaluateCondition(VsFunctionCall *context) override { return m_operand && !m_operand->evaluateCondition(context); }
    bool givesNumber() const override { return true; }

private:
    VsHeld<VsExpr> m_operand;
};

class VsCondExpr : public VsExpr {
public:
    VsCondExpr(VsExpr *condition, VsExpr *thenExpr, VsExpr *elseExpr);
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;

private:
    VsHeld<VsExpr> m_condition;
    VsHeld<VsExpr> m_then;
    VsHeld<VsExpr> m_else;
};

class VsIncDec : public VsExpr {
public:
    VsIncDec(VsExpr *operand, bool increment, bool prefix);
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;

private:
    VsHeld<VsExpr> m_operand;
    VsVar *m_var;   // the operand when it can be assigned, else null
    int m_local;    // the operand's slot when it is an argument or a local, else -1
    bool m_increment;
    bool m_prefix;
};

class VsComma : public VsExpr {
public:
    VsComma(VsExpr *left, VsExpr *right);
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;

private:
    VsHeld<VsExpr> m_left;
    VsHeld<VsExpr> m_right;
};

class VsArrayVar : public VsVar {
public:
    VsArrayVar(VsExpr *array, VsExpr *index);
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;
    VsValue &assign(VsValue &out, const VsValue &value, VsFunctionCall *context) override;

private:
    bool evaluateIndex(int &index, VsFunctionCall *context);
    // The array and the index of the access (`numeric` when the index is a
    // number); FALSE, with 0 in `out`, when there is no array to access.
    bool evaluateArray(VsValue &array, int &index, bool &numeric, VsValue &out, VsFunctionCall *context);
    VsHeld<VsExpr> m_array;
    VsVar *m_arrayVar;   // the array expression when it can be assigned
    VsHeld<VsExpr> m_index;
};
