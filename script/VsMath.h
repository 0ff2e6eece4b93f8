// The Math object: its methods and its constants.
#pragma once

#include "script/VsStatement.h"

#include <vector>

// Syntax tree nodes for calls and constants of the Math object. Both look their name up at
// construction and keep the index, from which evaluate() produces a fresh result each time. The
// constant node is a VsVar and so has to answer assignments, which leave the constant unchanged.
class VsMethodCall : public VsExpr {
public:
    enum { UnknownMethod = 17 };
    // Retains the arguments (absent ones are skipped).
    VsMethodCall(void *object, const char *name, const std::vector<VsExpr *> &arguments);
    ~VsMethodCall() override;
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;
    int methodCode() const { return m_code; }

    // The process's 15-bit pseudo-random generator (never seeded).
    static int nextRandom();

private:
    double argument(std::size_t i, VsFunctionCall *context);

    void *m_object;
    int m_code;
    std::vector<VsExpr *> m_arguments;
    VsValue m_result;
};

class VsMemberAccess : public VsVar {
public:
    // Equals the number of names in the constant table, so valid codes are 0 to 5.
    enum { UnknownConstant = 6 };
    VsMemberAccess(void *object, const char *name);
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;
    VsValue &assign(VsValue &out, const VsValue &value, VsFunctionCall *context) override;
    VsValue &assignElement(VsValue &out, const VsValue &value, int index,
                           VsFunctionCall *context) override;
    int constantCode() const { return m_code; }

private:
    void *m_object;
    int m_code;
    VsValue m_result;
};
