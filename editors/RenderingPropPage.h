// A page of a geometry editor's sheet that shows the sheet's one editing
// window over its placeholder frame (the control whose objectName is the
// placeholder id) and carries a tool bar of editing tools. Showing the page
// moves the window onto it, empties the window's undo history and lets the
// page push its tool into the window (ActivateTools) and read the window's
// values back (RefreshFromWindow).
//
// Calling order: the sheet creates the window and calls SetEditorWindow on
// every page; tool commands call the window's operations; the window reports
// Undo and Redo availability back through SetUndoEnabled/SetRedoEnabled
// (queued) and a picked colour through its colorPicked signal.
#pragma once

#include <QWidget>

#include "editors/EditorToolBarCtrl.h"

class EditorWindow;
class QTabWidget;

// Dialog units of the pages' layouts (MS Sans Serif 8) in pixels.
QRect dialogUnits(int x, int y, int w, int h);

class RenderingPropPage : public QWidget {
    Q_OBJECT
public:
    explicit RenderingPropPage(int templateId, QWidget *parent = nullptr);

    virtual void SetEditorWindow(EditorWindow *window) {}
    virtual EditorWindow *GetEditorWindow() { return nullptr; }
    virtual void LayoutEditorWindow();
    virtual void RefreshFromWindow() {}
    virtual void ActivateTools() {}
    virtual void SetUndoEnabled(bool on);
    virtual void SetRedoEnabled(bool on);
    // Builds the controls (the page's dialog initialisation).
    virtual void OnInitDialog() {}

    // Moves the window over the placeholder again (size changes).
    void PlaceEditorWindow();

    int templateId() const { return m_templateId; }
    int placeholderId = 0;
    int undoButtonId = -1;
    int redoButtonId = -1;
    EditorToolBarCtrl *toolBar() { return &m_toolBar; }
    bool initialised = false;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    // The window sits over the placeholder wherever the page and the
    // widgets around it are laid out to, also after it was placed.
    bool eventFilter(QObject *watched, QEvent *e) override;
    // Undo and Redo are off when the window's history has nothing for them.
    void disableEmptyHistory();
    // The window's Undo (true) or Redo, and the buttons' states after it.
    void stepHistory(bool undo);
    EditorToolBarCtrl m_toolBar;

private:
    int m_templateId;
};

// The sheets of the face-set and ElevationGrid editors: a shape page and a
// colour page in tabs, sharing one editing window.
namespace editorsheet {
// Builds both pages' controls and puts them in the tabs at the pages' size.
void addPages(QTabWidget *tabs, RenderingPropPage *shape, const QString &shapeTitle, RenderingPropPage *color);
// Hands the window to both pages (nullptr takes it back); a new window draws
// itself and starts in the select tool.
void shareWindow(EditorWindow *window, RenderingPropPage *shape, RenderingPropPage *color);
// Shows page `select` (0 or 1); from then on a page shown places the window.
void showPage(QTabWidget *tabs, int select);
}  // namespace editorsheet
