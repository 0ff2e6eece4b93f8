/*
 * Moves nodes between the statements met in a body, the VRML list and the library's child list,
 * and writes the VRML list's ROUTEs back out. For a list bound to a PROTO, a field sensor starts
 * the rebuild of the library list.
 */
#include "nodes/MwChildList.h"

#include "core/MwProto.h"
#include "core/MwRuntime.h"

#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>

void MwChildList::rebuild(SoGroup *group, const SoMFNode &list)
{
    // The SoGroup:: qualifier bypasses overrides in the node's class, so only the library's list
    // changes.
    group->SoGroup::removeAllChildren();
    for (int i = 0; i < list.getNum(); i++)
        if (SoNode *n = list[i])
            group->SoGroup::addChild(n);
}

void MwChildList::takeRouteStatements(MwDataLink *link, SoMFNode &list)
{
    for (int i = 0; i < link->statements.getNum(); i++) {
        SoNode *n = link->statements[i];
        if (MwRuntime::isRoute(n))
            list.set1Value(list.getNum(), n);
    }
    // Comes after the loop: by now the list holds its own reference to each ROUTE, so dropping it
    // from the statements does not destroy it.
    if (link->statements.getNum() > 0)
        MwProto::keepOnlyProtoStatements(link->statements);
}

void MwChildList::writeBody(SoNode *node, MwDataLink *link, const SoMFNode &list, SoWriteAction *action)
{
    SoOutput *out = action->getOutput();
    if (link->writeHeader(out, node))
        return;
    link->writeFields(out, TRUE);
    out->incrementIndent();
    for (int i = 0; i < list.getNum(); i++) {
        SoNode *n = list[i];
        if (MwRuntime::isRoute(n)) {
            out->indent();
            n->writeInstance(out);
        }
    }
    out->decrementIndent();
    MwDataLink::writeFooter(out);
}

namespace {
void listChanged(void *data, SoSensor *sensor)
{
    SoGroup *group = static_cast<SoGroup *>(data);
    SoFieldSensor *fs = static_cast<SoFieldSensor *>(sensor);
    SoMFNode *list = static_cast<SoMFNode *>(fs->getAttachedField());
    MwDataLink *link = MwRuntime::getDataLink(group);
    if (!link || !list)
        return;
    MwFieldLink *e = link->findLinkByField(list);
    if (e && e->isTarget())
        MwChildList::rebuild(group, *list);
}
}  // namespace

void MwChildList::attachListSensor(SoFieldSensor *&sensor, SoGroup *group, SoMFNode &list)
{
    // The sensor is created once and kept in the caller's pointer; a later call only attaches it
    // again.
    if (!sensor)
        sensor = new SoFieldSensor(&listChanged, group);
    sensor->attach(&list);
}
