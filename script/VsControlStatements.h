// The statements of a script function body other than expressions.
#pragma once

#include "script/VsStatement.h"

// Stores its value in the call context and then ends the function through VsReturnCode. The value
// may be null, for a return without one.
class VsReturn : public VsStatement {
public:
    explicit VsReturn(VsExpr *value);
    int execute(VsFunctionCall *context) override;

private:
    VsHeld<VsExpr> m_value;
};

class VsIf : public VsStatement {
public:
    // Takes the lists over.
    VsIf(VsExpr *condition, VsStatementList *thenList, VsStatementList *elseList);
    ~VsIf() override;
    int execute(VsFunctionCall *context) override;

private:
    VsHeld<VsExpr> m_condition;
    // Either list may be null and then counts as an empty branch. The destructor deletes both, so
    // they must not be the same list.
    VsStatementList *m_then;
    VsStatementList *m_else;
};

class VsFor : public VsStatement {
public:
    // Takes the body over. The condition is passed before the step, though the members are
    // declared the other way round.
    VsFor(VsExpr *init, VsExpr *condition, VsExpr *step, VsStatementList *body);
    ~VsFor() override;
    int execute(VsFunctionCall *context) override;

private:
    VsHeld<VsExpr> m_init;
    VsHeld<VsExpr> m_step;
    VsHeld<VsExpr> m_condition;
    VsStatementList *m_body;
};

class VsWhile : public VsStatement {
public:
    VsWhile(VsExpr *condition, VsStatementList *body);
    ~VsWhile() override;
    int execute(VsFunctionCall *context) override;

private:
    VsHeld<VsExpr> m_condition;
    VsStatementList *m_body;
};

// Ends the innermost loop only, because runLoopBody turns the code into VsNormal.
class VsBreak : public VsStatement {
public:
    int execute(VsFunctionCall *) override { return VsBreakCode; }
};

// Counts as a finished pass in runLoopBody, so the loop goes on.
class VsContinue : public VsStatement {
public:
    int execute(VsFunctionCall *) override { return VsContinueCode; }
};

// Refused by the parser; they never run.
class VsForIn : public VsStatement {
public:
    VsForIn(VsExpr *variable, VsExpr *object, VsStatementList *body);
    ~VsForIn() override;
    int execute(VsFunctionCall *) override { return VsNormal; }

private:
    VsHeld<VsExpr> m_variable;
    VsHeld<VsExpr> m_object;
    // Owned and deleted by the destructor, even though execute does not touch it.
    VsStatementList *m_body;
};

class VsWith : public VsStatement {
public:
    VsWith(VsExpr *object, VsStatementList *body);
    ~VsWith() override;
    int execute(VsFunctionCall *) override { return VsNormal; }

private:
    VsHeld<VsExpr> m_object;
    VsStatementList *m_body;
};
