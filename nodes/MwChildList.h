// The child-list family shared by the grouping nodes: a VRML node list (the
// one files, ROUTEs, PROTO bindings, the object tree and the writer see) kept
// in step with the library's own child list (what rendering, picking and
// searching traverse).
#pragma once

#include "core/MwDataLink.h"

#include <Inventor/nodes/SoGroup.h>
#include <Inventor/sensors/SoFieldSensor.h>

class SoWriteAction;

namespace MwChildList {

// The library child list becomes the non-NULL entries of `list`.
void rebuild(SoGroup *group, const SoMFNode &list);

// ROUTE statements met in the body move to the end of `list`; PROTO
// statements stay where they are; the rest of the statements are dropped.
void takeRouteStatements(MwDataLink *link, SoMFNode &list);

// The writing pass proper: header, fields, ROUTE statements, footer.
void writeBody(SoNode *node, MwDataLink *link, const SoMFNode &list, SoWriteAction *action);

// The writer of the grouping nodes: the fields, then the ROUTE entries of
// `list` inside the braces. The library child list is left as it is: the
// counting pass (MwNode::countingPass) does not visit it and the writing
// pass writes the VRML list.
template <class Node>
void write(Node *node, const SoMFNode &list, SoWriteAction *action)
{
    if (!node->countingPass(action))
        writeBody(node, node, list, action);
}

// A sensor on the VRML list that rebuilds the library list only when the list
// is bound by IS to a PROTO instance (whose changes reach it by connection).
void attachListSensor(SoFieldSensor *&sensor, SoGroup *group, SoMFNode &list);

}  // namespace MwChildList
