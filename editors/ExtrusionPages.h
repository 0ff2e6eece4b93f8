// The four pages of the "Extrusion Editor": Cross Section and Spine (an
// editing window and a tool bar each), Scale/Rotate (the spine to pick a
// point from, a preview of the cross section as that point scales and turns
// it, and its scale and rotation edits) and Styles (caps, solid, ccw, crease
// angle). Every change goes into the sheet's node at once. Each page builds
// its controls in OnInitDialog, which the sheet runs once it has its node.
#pragma once

#include <QWidget>

#include <memory>

#include "editors/EditorToolBarCtrl.h"

class CPSExtrusion;
class CrossSectionPreviewWindow;
class ExtrusionScaleRotate;
class ExtrusionStyles;
class ExtrusionWindow;
class MwExtrusion;
class NumericEdit;
class QCheckBox;
class QLineEdit;
class QPushButton;
class SpinButton;
class SpineSelectWindow;
struct ExtrusionEditOutcome;

class CPPCrossSection : public QWidget {
    Q_OBJECT
public:
    explicit CPPCrossSection(CPSExtrusion *sheet);
    ~CPPCrossSection() override;

    virtual void OnInitDialog();
    // The tool bar's commands; each does nothing without a window.
    void OnCommand(int id);
    virtual void OnReset();
    virtual void OnCreateCircle();
    virtual void OnCreateTriangle();
    virtual void OnCreateSquare();
    virtual void OnConnectEnds();
    virtual void OnInsertVertex();
    virtual void OnRemoveEveryOther();
    virtual void OnSelectVertices();
    virtual void OnModel();
    virtual void OnZoomInOut();
    virtual void OnRemoveSelected();
    virtual void OnResetViewer();
    virtual void OnCreateSemicircle() {}
    virtual void OnCreateLine() {}
    // The sheet took another node: the window follows (Cross Section only).
    virtual void OnExtrusionAttached();

    CPSExtrusion *GetSheet() const { return m_sheet; }
    MwExtrusion *GetExtrusion() const;
    ExtrusionWindow *window() const { return m_window; }
    EditorToolBarCtrl *toolBar() { return &m_toolBar; }

    // Where a curve page puts its window and tool bar, and its commands.
    struct Layout {
        int placeholderId, windowId, firstCommand, lastCommand, toolBarId, toolBarRight;
        const int *groups;
    };

protected:
    CPPCrossSection(CPSExtrusion *sheet, const Layout &layout, const QString &caption);
    virtual ExtrusionWindow *makeWindow();

    CPSExtrusion *m_sheet;
    ExtrusionWindow *m_window = nullptr;
    EditorToolBarCtrl m_toolBar;

private:
    const Layout &m_layout;
};

class CPPSpine : public CPPCrossSection {
    Q_OBJECT
public:
    explicit CPPSpine(CPSExtrusion *sheet);

    void OnResetViewer() override;
    void OnCreateSemicircle() override;
    void OnCreateLine() override;
    void OnExtrusionAttached() override {}

protected:
    ExtrusionWindow *makeWindow() override;
};

class CPPScaleRotate : public QWidget {
    Q_OBJECT
public:
    explicit CPPScaleRotate(CPSExtrusion *sheet);
    ~CPPScaleRotate() override;

    void OnInitDialog();
    // Both windows show the node again; the edits show the selected point.
    void OnSetActive();
    // The values typed go to the previously selected point, then `index` is
    // selected and shown.
    void SelectSpinePoint(int index, bool enable);
    void ResetScaleAndRotation();
    void EnableControls(bool on);
    void OnSelectVertices();
    void OnModel();
    void OnZoomInOut();
    void OnResetViewer();

    MwExtrusion *GetExtrusion() const;
    ExtrusionScaleRotate *values() const { return m_values.get(); }
    SpineSelectWindow *selectWindow() const { return m_select; }
    CrossSectionPreviewWindow *previewWindow() const { return m_preview; }
    QLineEdit *scaleEdit(int axis) const { return m_edits[axis]; }
    QLineEdit *rotationEdit() const { return m_edits[2]; }
    QCheckBox *uniformBox() const { return m_uniform; }
    QPushButton *resetButton() const { return m_reset; }
    EditorToolBarCtrl *toolBar() { return &m_toolBar; }

private:
    void onEdited(int which, const QString &text);
    void showValues();
    void showPreview();

    CPSExtrusion *m_sheet;
    std::unique_ptr<ExtrusionScaleRotate> m_values;
    SpineSelectWindow *m_select = nullptr;
    CrossSectionPreviewWindow *m_preview = nullptr;
    QLineEdit *m_edits[3] = {};
    SpinButton *m_spins[3] = {};
    QCheckBox *m_uniform = nullptr;
    QPushButton *m_reset = nullptr;
    EditorToolBarCtrl m_toolBar;
    bool m_showing = false;
};

class CPPStyles : public QWidget {
    Q_OBJECT
public:
    enum { StartCap = 57376, EndCap = 57373, Solid = 57372, Convex = 57374, CounterClockwise = 57375,
           CreaseEdit = 3411, CreaseSpin = 57381, Reset = 57386 };

    explicit CPPStyles(CPSExtrusion *sheet);
    ~CPPStyles() override;

    void OnInitDialog();
    // The check boxes and the edit show the node's values.
    void OnSetActive();
    void LockConvex(bool lock);

    ExtrusionStyles *values() const { return m_values.get(); }
    QCheckBox *box(int id) const;
    QLineEdit *creaseEdit() const;
    QPushButton *resetButton() const { return m_reset; }

private:
    void showValues();

    CPSExtrusion *m_sheet;
    std::unique_ptr<ExtrusionStyles> m_values;
    NumericEdit *m_crease = nullptr;
    SpinButton *m_spin = nullptr;
    QPushButton *m_reset = nullptr;
    bool m_showing = false;
};
