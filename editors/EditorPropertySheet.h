// The modal sheet of a shape editor: the shape page and the "Color" page in
// tabs sharing one editing window that edits the node in place, OK and Cancel
// only (no Apply). The sheet holds the node until its window takes it, and
// again once the window is gone.
//
// Calling order: OnInitDialog makes the window (createWindow) and hands it
// to both pages; OnDestroy takes the node back from the window (windowNode)
// and deletes the window. A sheet's destructor calls OnDestroy; the base
// releases the node it holds.
#pragma once

#include <QDialog>

class EditorWindow;
class IFSEditorColorPage;
class QTabWidget;
class RenderingPropPage;
class SoNode;

class EditorPropertySheet : public QDialog {
    Q_OBJECT
public:
    ~EditorPropertySheet() override;

    // Runs the sheet modally (through the UI service): IdOk or IdCancel.
    int DoModal();
    // Creates the pages' controls and the editing window.
    void OnInitDialog();
    // Takes the node back from the window and deletes the window.
    void OnDestroy();

    IFSEditorColorPage *colorPage() const { return m_color; }
    QTabWidget *tabs() const { return m_tabs; }

public slots:
    void accept() override;
    void reject() override;

protected:
    // The sheet takes `shapePage`; its window title names its tab.
    EditorPropertySheet(const QString &caption, const QString &objectName, SoNode *node,
                        RenderingPropPage *shapePage, QWidget *parent, int selectPage);

    // A window editing `node` under this sheet, or nullptr when it cannot.
    virtual EditorWindow *createWindow(SoNode *node) = 0;
    // The node the window edits now.
    virtual SoNode *windowNode() const = 0;
    // What OK and Cancel do to the window's node besides the colour page.
    virtual void finishEditing() {}
    virtual void cancelEditing() {}
    // Lets go of the node the sheet holds.
    void releaseNode();

    SoNode *m_node = nullptr;
    EditorWindow *m_window = nullptr;
    RenderingPropPage *m_shape;
    IFSEditorColorPage *m_color;
    QTabWidget *m_tabs;
    int m_selectPage;
};
