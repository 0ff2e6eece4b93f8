/*
 * Supplies the default behaviour of syntax tree nodes and runs statement lists. The expression
 * defaults all lead back to evaluate(), so a node that overrides only that one still works as a
 * number, a condition or a statement.
 */
#include "script/VsStatement.h"

#include "script/VsRunGuard.h"

double VsExpr::evaluateNumber(VsFunctionCall *context)
{
    VsValue v;
    return evaluate(v, context).toNumber();
}

const VsValue &VsExpr::evaluateInPlace(VsValue &scratch, VsFunctionCall *context)
{
    return evaluate(scratch, context);
}

bool VsExpr::evaluateCondition(VsFunctionCall *context)
{
    VsValue scratch;
    return evaluateInPlace(scratch, context).isTrue();
}

int VsExpr::execute(VsFunctionCall *context)
{
    VsValue discard;
    evaluate(discard, context);
    return VsNormal;
}

VsValue &VsVar::assignElement(VsValue &out, const VsValue &value, int, VsFunctionCall *context)
{
    return assign(out, value, context);
}

VsStatementList::~VsStatementList()
{
    for (VsStatement *s : m_items)
        s->dispose();
}

void VsStatementList::append(VsStatement *statement)
{
    if (!statement)
        return;
    // Adopted on entry to the list; dispose() in the destructor gives that ownership up again.
    statement->adopt();
    m_items.push_back(statement);
}

int VsStatementList::run(VsFunctionCall *context)
{
    for (VsStatement *s : m_items) {
        int code = s->execute(context);
        if (code)
            return code;
        // An expression statement returns VsNormal even after the guard has stopped the run, so
        // the guard is asked as well.
        if (VsRunGuard::stopped())
            return VsStopCode;
    }
    return VsNormal;
}

void VsStatementList::runBody(VsFunctionCall *context)
{
    for (VsStatement *s : m_items) {
        int code = s->execute(context);
        if (code == VsReturnCode || code == VsStopCode || VsRunGuard::stopped())
            return;
    }
}
