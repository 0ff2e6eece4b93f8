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

#include <QDialog>

class CPropertyGridElevation;
class ElevationGridWindow;
class IFSEditorColorPage;
class MwElevationGrid;
class QTabWidget;

class ElevationGrdPropertySheet : public QDialog {
    Q_OBJECT
public:
    ElevationGrdPropertySheet(const QString &caption, MwElevationGrid *grid, QWidget *parent = nullptr,
                              int selectPage = 0);
    ~ElevationGrdPropertySheet() override;

    // Creates the pages' controls and the editing window.
    void OnInitDialog();
    // The sheet's close: takes the grid back from the window and deletes it.
    void OnDestroy();
    // After OK: heights and colours cut to the grid, an all-grey Color node
    // dropped.
    static void TrimGridFields(MwElevationGrid *grid);

    MwElevationGrid *grid() const { return m_grid; }
    ElevationGridWindow *window() const { return m_window; }
    CPropertyGridElevation *elevationPage() const { return m_elevation; }
    IFSEditorColorPage *colorPage() const { return m_color; }
    QTabWidget *tabs() const { return m_tabs; }

public slots:
    void accept() override;
    void reject() override;

private:
    MwElevationGrid *m_grid = nullptr;
    ElevationGridWindow *m_window = nullptr;
    CPropertyGridElevation *m_elevation;
    IFSEditorColorPage *m_color;
    QTabWidget *m_tabs;
    int m_selectPage;
};

// Runs the editor on `grid` (see above). IdOk or IdCancel; IdCancel without a grid.
int editElevationGrid(MwElevationGrid *grid, QWidget *parent = nullptr);
