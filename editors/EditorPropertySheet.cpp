/*
 * Runs one modal editing session on a node. DoModal sets up the pages and the window, runs the
 * dialog, and takes the window down only afterwards, so accept and reject can still work on the
 * window's node. A null m_window means there is nothing to finish or cancel, and the pages then
 * show without one.
 */
#include "editors/EditorPropertySheet.h"

#include "dialogs/DialogParts.h"
#include "editors/EditorWindow.h"
#include "editors/IFSEditorColorPage.h"
#include "editors/RenderingPropPage.h"
#include "platform/DialogChecks.h"
#include "platform/Ui.h"

#include <Inventor/nodes/SoNode.h>

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

EditorPropertySheet::EditorPropertySheet(const QString &caption, const QString &objectName, SoNode *node,
                                         RenderingPropPage *shapePage, QWidget *parent, int selectPage)
    : QDialog(parent), m_node(node), m_shape(shapePage), m_selectPage(selectPage)
{
    setWindowTitle(caption);
    setObjectName(objectName);
    if (m_node)
        m_node->ref();
    m_tabs = new QTabWidget(this);
    m_color = new IFSEditorColorPage;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    layout->addLayout(buttons);
    addOkCancel(this, buttons);
}

EditorPropertySheet::~EditorPropertySheet()
{
    // Pages never put in the tabs have no parent to delete them.
    if (m_tabs->count() == 0) {
        delete m_shape;
        delete m_color;
    }
    releaseNode();
}

void EditorPropertySheet::releaseNode()
{
    if (m_node) {
        m_node->unref();
        m_node = nullptr;
    }
}

void EditorPropertySheet::OnInitDialog()
{
    // Tabs already present mean the sheet is set up, so a second call makes no second window.
    if (m_tabs->count() > 0)
        return;
    editorsheet::addPages(m_tabs, m_shape, m_shape->windowTitle(), m_color);
    if (EditorWindow *window = m_node ? createWindow(m_node) : nullptr) {
        m_window = window;
        editorsheet::shareWindow(m_window, m_shape, m_color);
        // The window holds the node now.
        releaseNode();
    }
    editorsheet::showPage(m_tabs, m_selectPage);
}

void EditorPropertySheet::OnDestroy()
{
    if (!m_window)
        return;
    // The node is referenced before the old one is let go, as both may be the same, and before the
    // window is deleted, as the window's reference may be the last.
    if (SoNode *n = windowNode()) {
        n->ref();
        if (m_node)
            m_node->unref();
        m_node = n;
    }
    // Both pages must drop the window before it is deleted, or they could still reach it.
    editorsheet::shareWindow(nullptr, m_shape, m_color);
    delete m_window;
    m_window = nullptr;
}

void EditorPropertySheet::accept()
{
    // Return in the colour page's number field commits the field, not the
    // sheet.
    if (m_color->CommitTypedValue())
        return;
    // The colour page settles first, then the sheet's own hook runs while the window still exists.
    m_color->OnOK();
    if (m_window)
        finishEditing();
    QDialog::accept();
}

void EditorPropertySheet::reject()
{
    m_color->OnCancel();
    if (m_window)
        cancelEditing();
    QDialog::reject();
}

int EditorPropertySheet::DoModal()
{
    OnInitDialog();
    const int answer = runDialog(this);
    OnDestroy();
    return answer;
}
