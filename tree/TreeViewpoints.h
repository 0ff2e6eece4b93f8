// The Viewpoints dialog's requests answered from an object tree: the
// viewpoints of the items below a root, bound through the tree's host.
#pragma once

#include <vector>

#include "dialogs/ViewpointsDlg.h"

class SoNode;
class TreeHost;
class TreeItem;

class TreeViewpoints : public ViewpointRequests {
public:
    TreeViewpoints(TreeHost *host, TreeItem *root) : m_host(host), m_root(root) {}

    // Every item that is shown and stands for a Viewpoint, depth first; the
    // walk goes on below hidden items.
    std::vector<SoNode *> Viewpoints() override;
    void BindNode(SoNode *viewpoint) override;

private:
    TreeHost *m_host;
    TreeItem *m_root;
};
