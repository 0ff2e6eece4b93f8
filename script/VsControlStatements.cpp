/*
 * Runs the return, if and loop statements of a script by passing completion codes up through
 * nested statement lists. A loop absorbs break and continue in runLoopBody, while return and stop
 * end it and travel on to its caller. VsRunGuard::step can end a for or while loop before any
 * pass.
 */
#include "script/VsControlStatements.h"

#include "script/VsFunctionCall.h"
#include "script/VsRunGuard.h"

namespace {
// Runs a loop's body once: TRUE when the loop goes on, else FALSE with what
// the loop returns in `result` (a break ends it normally; return and stop
// pass on).
bool runLoopBody(VsStatementList *body, VsFunctionCall *context, int &result)
{
    const int code = body ? body->run(context) : VsNormal;
    if (code == VsBreakCode) {
        result = VsNormal;
        return false;
    }
    if (code == VsReturnCode || code == VsStopCode) {
        result = code;
        return false;
    }
    // VsContinueCode also ends up here, so a for loop still runs its step after a continue. result
    // stays unset, and callers read it only on false.
    return true;
}
}  // namespace

VsReturn::VsReturn(VsExpr *value) : m_value(value) {}

int VsReturn::execute(VsFunctionCall *context)
{
    // A return without a value leaves the context's result as it was.
    if (m_value) {
        VsValue v;
        m_value->evaluate(v, context);
        if (context)
            context->setResult(v);
    }
    return VsReturnCode;
}

VsIf::VsIf(VsExpr *condition, VsStatementList *thenList, VsStatementList *elseList)
    : m_condition(condition), m_then(thenList), m_else(elseList) {}

VsIf::~VsIf()
{
    delete m_then;
    delete m_else;
}

int VsIf::execute(VsFunctionCall *context)
{
    // A missing condition takes the else branch.
    if (m_condition && m_condition->evaluateCondition(context))
        return m_then ? m_then->run(context) : VsNormal;
    return m_else ? m_else->run(context) : VsNormal;
}

VsFor::VsFor(VsExpr *init, VsExpr *condition, VsExpr *step, VsStatementList *body)
    : m_init(init), m_step(step), m_condition(condition), m_body(body) {}

VsFor::~VsFor()
{
    delete m_body;
}

int VsFor::execute(VsFunctionCall *context)
{
    VsValue v;
    if (m_init)
        m_init->evaluate(v, context);
    for (;;) {
        // Comes before the condition so that for (;;) with an empty body can be stopped too. A
        // loop counting i from 0 while i < 3 takes four guard steps, four tests and three bodies.
        if (!VsRunGuard::step())
            return VsStopCode;
        if (m_condition && !m_condition->evaluateCondition(context))
            return VsNormal;
        int result;
        if (!runLoopBody(m_body, context, result))
            return result;
        if (m_step)
            m_step->evaluate(v, context);
    }
}

VsWhile::VsWhile(VsExpr *condition, VsStatementList *body) : m_condition(condition), m_body(body) {}

VsWhile::~VsWhile()
{
    delete m_body;
}

int VsWhile::execute(VsFunctionCall *context)
{
    for (;;) {
        if (!VsRunGuard::step())
            return VsStopCode;
        // Unlike in a for loop, a missing condition ends the loop at once.
        if (!m_condition || !m_condition->evaluateCondition(context))
            return VsNormal;
        int result;
        if (!runLoopBody(m_body, context, result))
            return result;
    }
}

VsForIn::VsForIn(VsExpr *variable, VsExpr *object, VsStatementList *body)
    : m_variable(variable), m_object(object), m_body(body) {}

VsForIn::~VsForIn()
{
    delete m_body;
}

VsWith::VsWith(VsExpr *object, VsStatementList *body) : m_object(object), m_body(body) {}

VsWith::~VsWith()
{
    delete m_body;
}
