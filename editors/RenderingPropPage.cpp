/*
 * Hands a sheet's editing window from page to page and keeps it over the current page's
 * placeholder. Showing a page or changing the tab runs LayoutEditorWindow, which clears the
 * history, makes this page the window's holder and then places it. Later moves and resizes, seen
 * by resizeEvent and the event filter, repeat the placement alone. The window's page() is the
 * shared state that decides which page may place it.
 */
#include "editors/RenderingPropPage.h"

#include "editors/EditorMessages.h"
#include "editors/EditorWindow.h"

#include <QEvent>
#include <QTabWidget>

#include <algorithm>

#include "kit/SoMfcRenderArea.h"

QRect dialogUnits(int x, int y, int w, int h)
{
    // Two pixels a unit: room for today's fonts in rows laid out for a small
    // bitmap font.
    return QRect(2 * x, 2 * y, 2 * w, 2 * h);
}

RenderingPropPage::RenderingPropPage(int templateId, QWidget *parent)
    : QWidget(parent), m_toolBar(nullptr), m_templateId(templateId)
{
    setObjectName(QString::number(templateId));
}

void RenderingPropPage::SetUndoEnabled(bool on)
{
    // An id of -1 means that the page has no such button.
    if (undoButtonId != -1)
        m_toolBar.SetState(undoButtonId, on ? TBSTATE_ENABLED : 0);
}

void RenderingPropPage::SetRedoEnabled(bool on)
{
    if (redoButtonId != -1)
        m_toolBar.SetState(redoButtonId, on ? TBSTATE_ENABLED : 0);
}

// Switches buttons off but never on. Call it only on a page that has a window and both buttons, as
// neither is checked here.
void RenderingPropPage::disableEmptyHistory()
{
    int u = 0, r = 0;
    GetEditorWindow()->GetUndoRedoCounts(&u, &r);
    if (u == 0)
        m_toolBar.SetState(undoButtonId, 0);
    if (r == 0)
        m_toolBar.SetState(redoButtonId, 0);
}

void RenderingPropPage::stepHistory(bool undo)
{
    EditorWindow *window = GetEditorWindow();
    // The step comes before the post, which reports the history as the step left it. Redo shares
    // its post with ordinary changes.
    if (undo) {
        window->Undo();
        window->PostUndoRedoAfterUndo();
    } else {
        window->Redo();
        window->PostUndoRedoAfterChange();
    }
}

void RenderingPropPage::PlaceEditorWindow()
{
    QWidget *placeholder = findChild<QWidget *>(QString::number(placeholderId));
    EditorWindow *window = GetEditorWindow();
    // A page that does not hold the window must not pull it over when it is merely resized.
    if (!placeholder || !window || window->page() != this)
        return;
    QWidget *host = window->parentWidget();
    // The page and the widgets between it and the window's parent move when
    // they are laid out (a tab widget puts its pages below its tabs): the
    // window follows them.
    for (QWidget *w = this; host && w && w != host; w = w->parentWidget()) {
        // Placement runs again and again; removing the filter first keeps it installed once per
        // widget.
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
    // mapTo needs an ancestor, so without one the placeholder's position in its own parent is
    // used.
    const QPoint topLeft = host && host->isAncestorOf(placeholder) ? placeholder->mapTo(host, QPoint(0, 0))
                                                                  : placeholder->pos();
    // One pixel stays free on each side for the frame: a 100 by 50 placeholder gives a window of
    // 98 by 48.
    window->setGeometry(QRect(topLeft, placeholder->size()).adjusted(1, 1, -1, -1));
    window->raise();
}

void RenderingPropPage::LayoutEditorWindow()
{
    QWidget *placeholder = findChild<QWidget *>(QString::number(placeholderId));
    EditorWindow *window = GetEditorWindow();
    if (!placeholder || !window)
        return;
    placeholder->setEnabled(false);
    window->ClearUndoRedo();
    window->PostUndoRedoDisabled();   // to the page it leaves
    // Must come before PlaceEditorWindow, which returns early while another page holds the window.
    window->setPage(this);
    window->OnWindowPlaced();
    PlaceEditorWindow();
    window->show();
    window->update();
    ActivateTools();
    RefreshFromWindow();
}

bool RenderingPropPage::eventFilter(QObject *watched, QEvent *e)
{
    if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && isVisible())
        PlaceEditorWindow();
    // The event is passed on, so the watched widgets still handle their own moves and resizes.
    return QWidget::eventFilter(watched, e);
}

void RenderingPropPage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    LayoutEditorWindow();
}

void RenderingPropPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    PlaceEditorWindow();
}

namespace editorsheet {

void addPages(QTabWidget *tabs, RenderingPropPage *shape, const QString &shapeTitle, RenderingPropPage *color)
{
    // Comes to 610 by 386 pixels.
    const QSize page = dialogUnits(0, 0, 305, 193).size();
    for (RenderingPropPage *p : {shape, color}) {
        p->OnInitDialog();
        p->setFixedSize(page);
    }
    tabs->addTab(shape, shapeTitle);
    tabs->addTab(color, QStringLiteral("Color"));
}

void shareWindow(EditorWindow *window, RenderingPropPage *shape, RenderingPropPage *color)
{
    if (window) {
        window->raise();
        window->GetRenderArea()->SetAutoRedraw(true);
        window->SetMode(4);
    }
    shape->SetEditorWindow(window);
    color->SetEditorWindow(window);
}

void showPage(QTabWidget *tabs, int select)
{
    // Out-of-range values go to the nearest page: -1 to 0, 5 to 1. The index is set before the
    // signal is connected, so this first choice does not run the handler.
    tabs->setCurrentIndex(std::clamp(select, 0, 1));
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs](int i) {
        if (auto *p = qobject_cast<RenderingPropPage *>(tabs->widget(i)))
            p->LayoutEditorWindow();
    });
}

}  // namespace editorsheet
