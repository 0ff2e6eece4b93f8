// The document's Viewpoints command, and painting in COLOR mode: the painter's
// link to the document and the click that paints or takes a shape's material.
#include "app/QbBuildDoc.h"

#include <QPointer>

#include <Inventor/SoPath.h>
#include <Inventor/fields/SoSFNode.h>

#include "app/DocPainterLink.h"
#include "app/QbBuildApp.h"
#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "dialogs/ViewpointsDlg.h"
#include "nodes/MwAppearance.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwShape.h"
#include "tree/FieldItems.h"
#include "tree/LibraryDrop.h"
#include "tree/SpecNodeItem.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"
#include "tree/TreeViewpoints.h"

void QbBuildDoc::OnViewpoints()
{
    if (loading)
        return;
    TreeView *tree = objectTree();
    // The pane (and with it the dialog) may go while the dialog is up, when
    // the program is told to end.
    TreeViewpoints viewpoints(this, tree ? tree->root() : nullptr);
    QPointer<CameraPosDlg> dialog = new CameraPosDlg(0, &viewpoints, GetMainView());
    dialog->DoModal();
    if (!dialog)
        return;
    const bool changed = dialog->changed;
    delete dialog;
    if (changed)
        SetModifiedFlag();
}

// --- painting ---------------------------------------------------------------------------------

MwMaterial *DocPainterLink::ApplicationPaintMaterial()
{
    QbBuildApp *app = QbBuildApp::instance();
    SoNode *paint = app ? app->paintMaterial : nullptr;
    return paint && paint->isOfType(MwMaterial::getClassTypeId()) ? static_cast<MwMaterial *>(paint) : nullptr;
}

MwMaterial *DocPainterLink::PaintMaterial() { return ApplicationPaintMaterial(); }

void DocPainterLink::UpdatePaintMode()
{
    if (m_doc)
        m_doc->UpdatePaintMode();
}

void DocPainterLink::RestorePreviousViewerMode()
{
    if (m_doc)
        m_doc->RestorePreviousMode(m_doc->previousViewerMode);
}

void DocPainterLink::CloseColorPainter()
{
    if (m_doc)
        m_doc->CloseColorPainter();
    else
        MaterialPainterDlg::Close();
}

void QbBuildDoc::PaintShape(SoPath *path)
{
    TreeView *tree = objectTree();
    if (!path || !tree)
        return;
    // The nearest Shape from the tail that has an item.
    NodeItem *shapeItem = nullptr;
    for (int i = path->getLength() - 1; i >= 0 && !shapeItem; --i) {
        SoNode *n = path->getNode(i);
        if (!n->isOfType(MwShape::getClassTypeId()))
            continue;
        const NodeItemList *items = tree->ItemsOfNode(n);
        if (items && !items->empty())
            shapeItem = items->front();
    }
    if (!shapeItem)
        return;
    SoNode *appearance = static_cast<MwShape *>(shapeItem->node)->appearance.getValue();
    auto *shape = dynamic_cast<SpecNodeItem *>(shapeItem);
    TreeItem *appearanceField = shape ? shape->FieldItemNamed("appearance") : nullptr;
    TreeItem *appearanceItem = appearanceField ? appearanceField->GetChild(0) : nullptr;
    auto *appearanceSpec = dynamic_cast<SpecNodeItem *>(appearanceItem);
    if (!appearance || !appearance->isOfType(MwAppearance::getClassTypeId()) || !appearanceSpec)
        return;
    MwMaterial *paint = DocPainterLink::ApplicationPaintMaterial();
    if (!paint)
        return;
    if (!MaterialPainterDlg::acquireFlag) {
        // The paint material goes in as a material dropped from the library:
        // a new node with its values, one Undo takes it out again.
        auto *material = new MwMaterial;
        material->ref();
        CopyMaterialFields(material, paint);
        DropLibraryNode(tree, appearanceSpec->FieldItemNamed("material"), material);
        material->unref();
        return;
    }
    SoNode *held = static_cast<MwAppearance *>(appearance)->material.getValue();
    if (!held || !held->isOfType(MwMaterial::getClassTypeId()))
        return;
    CopyMaterialFields(paint, static_cast<MwMaterial *>(held));
    if (MaterialPainterDlg *painter = MaterialPainterDlg::Instance())
        painter->ShowPaintMaterial();
}
