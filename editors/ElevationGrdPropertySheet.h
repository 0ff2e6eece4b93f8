// The modal "ElevationGrid Editor": the pages "Elevation" and "Color" sharing
// one editing window that edits the grid in place. OK and Cancel only (no
// Apply). The sheet holds the grid until its window takes it, and again once
// the sheet is finished; the caller keeps or reverts the edits.
//
// Entry point (what the object tree's ElevationGrid item calls):
//   int answer = editElevationGrid(grid, parentWidget);
// runs the sheet modally on `grid` through the UI service; IdOk keeps the
// edits, trimmed to the grid (TrimGridFields), IdCancel puts the node back
// exactly as it was. The caller marks its document modified on IdOk.
#pragma once

#include "editors/EditorPropertySheet.h"

class CPropertyGridElevation;
class ElevationGridWindow;
class MwElevationGrid;

class ElevationGrdPropertySheet : public EditorPropertySheet {
    Q_OBJECT
public:
    ElevationGrdPropertySheet(const QString &caption, MwElevationGrid *grid, QWidget *parent = nullptr,
                              int selectPage = 0);
    ~ElevationGrdPropertySheet() override;

    // After OK: heights and colours cut to the grid, an all-grey Color node
    // dropped.
    static void TrimGridFields(MwElevationGrid *grid);

    MwElevationGrid *grid() const;
    ElevationGridWindow *window() const;
    CPropertyGridElevation *elevationPage() const;

protected:
    EditorWindow *createWindow(SoNode *node) override;
    SoNode *windowNode() const override;
};

// Runs the editor on `grid` (see above). IdOk or IdCancel; IdCancel without a grid.
int editElevationGrid(MwElevationGrid *grid, QWidget *parent = nullptr);
