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

// The writer of the grouping nodes: the library child list is taken out
// while the node is written (the library sees no children), ROUTE entries of
// `list` are written after the fields inside the braces. `restore` puts the
// library children back afterwards (in both passes, also after a USE).
// `counting` is the node's counting pass (MwNode::countingPass).
template <class Node>
void write(Node *node, const SoMFNode &list, SoWriteAction *action, void (*restore)(SoGroup *),
           void (*beforeEmpty)(SoGroup *) = nullptr)
{
    if (beforeEmpty)
        beforeEmpty(node);
    node->SoGroup::removeAllChildren();
    if (!node->countingPass(action))
        writeBody(node, node, list, action);
    restore(node);
}

// A sensor on the VRML list that rebuilds the library list only when the list
// is bound by IS to a PROTO instance (whose changes reach it by connection).
void attachListSensor(SoFieldSensor *&sensor, SoGroup *group, SoMFNode &list);

}  // namespace MwChildList
