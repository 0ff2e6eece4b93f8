/*
 * Gathers the viewpoint nodes with a recursive walk of the item tree into one vector and hands
 * bind requests to the tree's host.
 */
#include "tree/TreeViewpoints.h"

#include "nodes/MwViewpoint.h"
#include "tree/TreeHost.h"
#include "tree/TreeItem.h"

namespace {

void collectViewpoints(TreeItem *item, std::vector<SoNode *> &out)
{
    if (!item)
        return;
    // A field item's node is the node that owns the field.
    SoNode *n = IsFieldTypeCode(item->typeCode) ? nullptr : item->GetNode();
    if (item->visible && n && n->isOfType(MwViewpoint::getClassTypeId()))
        out.push_back(n);
    for (TreeItem *child : item->children)
        collectViewpoints(child, out);
}

}  // namespace

std::vector<SoNode *> TreeViewpoints::Viewpoints()
{
    std::vector<SoNode *> out;
    collectViewpoints(m_root, out);
    // A node that several shown items stand for is listed once for each of them.
    return out;
}

void TreeViewpoints::BindNode(SoNode *viewpoint)
{
    // Without a host the request is dropped.
    if (m_host)
        m_host->BindNode(viewpoint);
}
