// Base classes of the script syntax tree: statements, expressions, variables
// and statement lists. The tree is walked directly; there is no byte code.
#pragma once

#include "script/VsValue.h"

#include <vector>

class VsFunctionCall;

// Execution codes of VsStatement::execute.
enum VsExecCode {
    VsNormal = 0,
    VsBreakCode = 1,
    VsContinueCode = 2,
    VsReturnCode = 3,
    VsStopCode = 4   // the run was stopped (runaway script); unwinds like a return
};

class VsStatement {
public:
    virtual ~VsStatement() = default;
    virtual int execute(VsFunctionCall *context) = 0;

    // Taking and giving up ownership as a member of a statement list: plain
    // statements are owned outright, expressions are reference-counted.
    virtual void adopt() {}
    virtual void dispose() { delete this; }
};

class VsExpr : public VsStatement {
public:
    virtual VsValue &evaluate(VsValue &out, VsFunctionCall *context) = 0;
    // The value as a number, for arithmetic: what evaluate() gives, made a
    // number. Leaves and arithmetic answer without a value in between.
    virtual double evaluateNumber(VsFunctionCall *context);
    // The value where it already stands (a local's slot, a constant), else
    // evaluated into `scratch`. Valid until the next change of a local.
    virtual const VsValue &evaluateInPlace(VsValue &scratch, VsFunctionCall *context);
    // Whether evaluating it changes nothing (a constant or a local).
    virtual bool isPlain() const { return false; }
    // Whether its value is always a number (arithmetic, a comparison).
    virtual bool givesNumber() const { return false; }
    // Whether its value counts as true, for a condition.
    virtual bool evaluateCondition(VsFunctionCall *context);
    int execute(VsFunctionCall *context) override;

    void retain() { ++m_refs; }
    void release()
    {
        if (--m_refs <= 0)
            delete this;
    }
    int refCount() const { return m_refs; }

    void adopt() override { retain(); }
    void dispose() override { release(); }

    // Levels of expression nodes from this one down to its deepest leaf, as
    // the parser records it; evaluating and releasing recurse that deep.
    int depth() const { return m_depth; }
    void setDepth(int depth) { m_depth = depth; }

private:
    int m_refs = 0;
    int m_depth = 1;
};

class VsVar : public VsExpr {
public:
    virtual VsValue &assignElement(VsValue &out, const VsValue &value, int index,
                                   VsFunctionCall *context);
    virtual VsValue &assign(VsValue &out, const VsValue &value, VsFunctionCall *context) = 0;
};

class VsStatementList {
public:
    VsStatementList() = default;
    VsStatementList(const VsStatementList &) = delete;
    VsStatementList &operator=(const VsStatementList &) = delete;
    ~VsStatementList();

    // Takes the statement over (an absent one is skipped).
    void append(VsStatement *statement);
    int run(VsFunctionCall *context);
    // Runs a function body: break and continue do not end it, return does.
    void runBody(VsFunctionCall *context);
    std::size_t size() const { return m_items.size(); }

private:
    std::vector<VsStatement *> m_items;
};

// A sub-expression (or none) that its holder retains for its own life.
template <class T>
class VsHeld {
public:
    explicit VsHeld(T *e) : m_e(e)
    {
        if (m_e)
            m_e->retain();
    }
    ~VsHeld()
    {
        if (m_e)
            m_e->release();
    }
    VsHeld(const VsHeld &) = delete;
    VsHeld &operator=(const VsHeld &) = delete;
    operator T *() const { return m_e; }
    T *operator->() const { return m_e; }

private:
    T *m_e;
};
