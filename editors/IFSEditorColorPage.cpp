/*
 * Turns the page's tool, history and frame controls into calls on one editing window. Colours
 * travel both ways: ApplyColor puts the page's new colour into the window's paintColor, and the
 * window's colorPicked signal brings paintColor back into the page. The toolbar's checked button
 * and the window's mode have to agree: ActivateTools derives the mode from the button, and the
 * refusal and history paths set the button again themselves. With no window set, the handlers
 * leave the editing side alone.
 */
#include "editors/IFSEditorColorPage.h"

#include "editors/EditorMessages.h"
#include "editors/EditorWindow.h"
#include "platform/Ui.h"

#include <QCheckBox>

IFSEditorColorPage::IFSEditorColorPage(QWidget *parent) : CPropertyColor(357, parent)
{
    undoButtonId = 33791;
    redoButtonId = 33792;
    placeholderId = 33793;
}

void IFSEditorColorPage::OnInitDialog()
{
    CPropertyColor::OnInitDialog();
    if (auto *box = findChild<QCheckBox *>(QStringLiteral("1453"))) {
        box->setChecked(frameShown);
        connect(box, &QCheckBox::clicked, this, &IFSEditorColorPage::OnFrame);
    }
}

void IFSEditorColorPage::SetEditorWindow(EditorWindow *window)
{
    // Drops every connection from the old window to this page, so setting the same window twice
    // still delivers each colorPicked once.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window)
        connect(m_window, &EditorWindow::colorPicked, this, &IFSEditorColorPage::OnColorPicked);
}

void IFSEditorColorPage::OnFrame()
{
    if (auto *box = findChild<QCheckBox *>(QStringLiteral("1453")))
        frameShown = box->isChecked();
    if (m_window)
        m_window->ShowFrame(frameShown);
}

void IFSEditorColorPage::OnColorPicked()
{
    if (m_window)
        SetColor(m_window->paintColor);
}

void IFSEditorColorPage::ActivateTools()
{
    if (!m_window)
        return;
    m_window->SetSubMode(1);
    // Only a button that is both checked and enabled counts; with none, the window keeps the mode
    // it had.
    const QVector<int> checked = m_toolBar.FindButtonsInState(TBSTATE_CHECKED | TBSTATE_ENABLED);
    if (!checked.isEmpty()) {
        switch (checked.first()) {
        case 33785:
        case 33786:
            // Coming back to the page with a paint button still checked can raise the question
            // again. On No there is no earlier tool to return to here, so the page falls back to
            // Model: button 33788, mode 5.
            if (!choosePaintTool(checked.first() == 33785 ? 1 : 2)) {
                m_toolBar.CheckOnly(33788, TBSTATE_ENABLED);
                m_window->SetMode(5);
            }
            break;
        case 33787: m_window->SetMode(3); break;
        case 33788: m_window->SetMode(5); break;
        case 33789: m_window->SetMode(6); break;
        default: break;
        }
    }
    disableEmptyHistory();
    m_window->ShowFrame(frameShown);
}

void IFSEditorColorPage::toolMode(int mode, bool clearHistory)
{
    if (!m_window)
        return;
    m_window->SetMode(mode);
    if (clearHistory) {
        m_window->ClearUndoRedo();
        m_window->PostUndoRedoDisabled();
    } else {
        disableEmptyHistory();
    }
}

// A paint tool changes the shape's colour binding when it has the other
// one, which paints the whole shape in the paint slot's colour: when that
// would paint over colours the user gave it, the user is asked first. No
// keeps the colours and the tool that was on; Yes can be undone.
bool IFSEditorColorPage::choosePaintTool(int mode)
{
    // Asked before anything is touched, so a No returns with the mode and the history as they
    // were.
    const bool replaces = m_window->PaintToolReplacesColors(mode);
    if (replaces) {
        const QString question =
            mode == 2 ? QStringLiteral("Painting faces gives every face one colour and replaces the colours of its "
                                       "vertices.  Continue?")
                      : QStringLiteral("Painting vertices gives every vertex one colour and replaces the colours of "
                                       "its faces.  Continue?");
        if (showMessage(question, MsgIcon::Question, MsgYesNo) != IdYes)
            return false;
    }
    // Older steps are dropped first, so after a replacing switch the one step left to undo is the
    // switch itself. SaveUndoState has to come before SetMode, which changes the binding.
    m_window->ClearUndoRedo();
    if (replaces)
        m_window->SaveUndoState();
    m_window->SetMode(mode);
    if (replaces)
        m_window->PostUndoRedoAfterChange();
    else
        m_window->PostUndoRedoDisabled();
    return true;
}

void IFSEditorColorPage::paintTool(int mode)
{
    if (!m_window)
        return;
    const int before = m_window->mode();
    if (!choosePaintTool(mode)) {
        // Indexed by the window's mode: mode 2 gives 33786 and mode 6 gives 33789. Modes 0 and 4
        // have no tool on this page and give Model, as does a mode outside 0 to 6.
        static const int kTools[7] = {33788, 33785, 33786, 33787, 33788, 33788, 33789};
        m_toolBar.CheckOnly(before >= 0 && before < 7 ? kTools[before] : 33788, TBSTATE_ENABLED);
        disableEmptyHistory();
    }
}

void IFSEditorColorPage::OnPaintVertexTool() { paintTool(1); }
void IFSEditorColorPage::OnPaintFaceTool() { paintTool(2); }
void IFSEditorColorPage::OnEyedropperTool() { toolMode(3, false); }
void IFSEditorColorPage::OnModelTool() { toolMode(5, true); }
void IFSEditorColorPage::OnZoomTool() { toolMode(6, false); }

void IFSEditorColorPage::OnResetViewerTool()
{
    if (m_window)
        m_window->ResetViewer();
}

void IFSEditorColorPage::OnUndoTool() { history(true); }

void IFSEditorColorPage::OnRedoTool() { history(false); }

// Undo and Redo go back to the Model tool.
void IFSEditorColorPage::history(bool undo)
{
    if (!m_window)
        return;
    stepHistory(undo);
    // The button must be set before ActivateTools, which reads the toolbar to choose the mode and
    // would otherwise bring the previous tool back.
    m_toolBar.CheckOnly(33788, TBSTATE_ENABLED);
    m_window->SetMode(5);
    ActivateTools();
}

void IFSEditorColorPage::ApplyColor()
{
    CPropertyColor::ApplyColor();
    if (m_window)
        m_window->paintColor = m_new.GetColor();
}
