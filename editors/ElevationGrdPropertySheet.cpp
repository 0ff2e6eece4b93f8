/*
 * Fits the general property sheet to an elevation grid and runs it modally with a saved copy to
 * fall back on. The sheet edits the caller's grid in place; on OK the grid is trimmed, and on any
 * other answer the copy is written back over it. The typed accessors only cast the pointers the
 * base sheet holds.
 */
#include "editors/ElevationGrdPropertySheet.h"

#include "editors/CPropertyGridElevation.h"
#include "editors/ElevationGridWindow.h"
#include "editors/GridOperations.h"
#include "nodes/MwElevationGrid.h"
#include "platform/Ui.h"

ElevationGrdPropertySheet::ElevationGrdPropertySheet(const QString &caption, MwElevationGrid *grid, QWidget *parent,
                                                     int selectPage)
    : EditorPropertySheet(caption, QStringLiteral("ElevationGrdPropertySheet"), grid, new CPropertyGridElevation,
                          parent, selectPage)
{
}

// Called here, while this class's overrides are still in force; from the base destructor a virtual
// call would no longer reach them.
ElevationGrdPropertySheet::~ElevationGrdPropertySheet() { OnDestroy(); }

MwElevationGrid *ElevationGrdPropertySheet::grid() const { return static_cast<MwElevationGrid *>(m_node); }

ElevationGridWindow *ElevationGrdPropertySheet::window() const { return static_cast<ElevationGridWindow *>(m_window); }

CPropertyGridElevation *ElevationGrdPropertySheet::elevationPage() const
{
    return static_cast<CPropertyGridElevation *>(m_shape);
}

EditorWindow *ElevationGrdPropertySheet::createWindow(SoNode *node)
{
    auto *window = new ElevationGridWindow;
    if (window->Create(this, static_cast<MwElevationGrid *>(node)))
        return window;
    delete window;
    return nullptr;
}

SoNode *ElevationGrdPropertySheet::windowNode() const { return window()->grid(); }

void ElevationGrdPropertySheet::TrimGridFields(MwElevationGrid *grid) { gridops::TrimGridFields(grid); }

int editElevationGrid(MwElevationGrid *grid, QWidget *parent)
{
    if (!grid)
        return IdCancel;
    // Both nodes are reference counted: holding one here keeps the grid alive through the sheet's
    // own ref and unref.
    grid->ref();
    auto *saved = new MwElevationGrid;
    saved->ref();
    saved->copyFrom(grid);
    int answer;
    {
        // The block destroys the sheet before the references below are dropped.
        ElevationGrdPropertySheet sheet(QStringLiteral("ElevationGrid Editor"), grid, parent, 0);
        answer = sheet.DoModal();
        if (answer == IdOk && sheet.grid()) {
            ElevationGrdPropertySheet::TrimGridFields(grid);
            // The editor gives every grid a Color node to paint on; a grid
            // that had none and was not painted keeps its colorPerVertex.
            if (!grid->color.getValue() && !saved->color.getValue()) {
                grid->colorPerVertex = saved->colorPerVertex.getValue();
                // Assigning the value clears the field's default flag, so the flag is restored
                // after it, not before.
                grid->colorPerVertex.setDefault(saved->colorPerVertex.isDefault());
            }
        } else
            grid->copyFrom(saved);
    }
    saved->unref();
    grid->unref();
    return answer;
}
