// The document's Viewpoints command.
#include "app/QbBuildDoc.h"

#include "app/QbBuildView.h"
#include "dialogs/ViewpointsDlg.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

void QbBuildDoc::OnViewpoints()
{
    if (loading)
        return;
    TreeView *tree = objectTree();
    bool changed = false;
    {
        CameraPosDlg dialog(0, this, tree ? tree->root() : nullptr, GetMainView());
        dialog.DoModal();
        changed = dialog.changed;
    }
    if (changed)
        SetModifiedFlag();
}
