/*
 * Opens the geometry editors in two manners. Elevation grids and face sets run to their end and
 * report acceptance as the return value, while OpenExtrusion returns once its sheet is open and
 * reports acceptance later through a callback. The item being edited is kept in the static
 * CPSExtrusion::editedItem until EndExtrusion clears it.
 */
#include "app/TreeGeometryEditors.h"

#include "editors/ElevationGrdPropertySheet.h"
#include "editors/ExtrusionSheet.h"
#include "editors/IFSPropSheet.h"
#include "platform/Ui.h"

void TreeGeometryEditors::installOnce()
{
    static TreeGeometryEditors editors;
    GeometryEditors::install(&editors);
}

bool TreeGeometryEditors::EditElevationGrid(MwElevationGrid *grid) { return editElevationGrid(grid, nullptr) == IdOk; }

bool TreeGeometryEditors::EditIndexedFaceSet(MwIndexedFaceSet *faces)
{
    IFSPropSheet sheet("Indexed FaceSet Editor", faces, nullptr, 0);
    return sheet.DoModal() == IdOk;
}

bool TreeGeometryEditors::OpenExtrusion(MwExtrusion *node, QWidget *parent, ExtrusionItem *item,
                                        std::function<void()> accepted)
{
    CPSExtrusion *sheet = CPSExtrusion::open(node, parent);
    if (!sheet)
        return false;
    // The sheet is also the connection's context, so the connection goes with it; the lambda holds
    // its own copy of the callback.
    if (accepted)
        QObject::connect(sheet, &QDialog::finished, sheet, [accepted](int result) {
            if (result == QDialog::Accepted)
                accepted();
        });
    CPSExtrusion::editedItem = item;
    return true;
}

ExtrusionItem *TreeGeometryEditors::EditedExtrusion() { return static_cast<ExtrusionItem *>(CPSExtrusion::editedItem); }

void TreeGeometryEditors::EndExtrusion(ExtrusionItem *item)
{
    // Ending an item that is not the edited one must leave the open sheet alone.
    if (CPSExtrusion::editedItem != item)
        return;
    if (CPSExtrusion::openSheet)
        CPSExtrusion::openSheet->DestroyWindow();
    CPSExtrusion::editedItem = nullptr;
}
