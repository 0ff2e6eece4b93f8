// A library item dropped on a 3-D pane goes to the shape under the pointer.
#include "app/QbBuildView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <Inventor/SoDB.h>
#include <Inventor/SoPath.h>
#include <Inventor/fields/SoSFBool.h>

#include "app/QbBuildDoc.h"
#include "platform/AppGlobals.h"
#include "tree/ObjectTreeWidget.h"

namespace {
bool isLibraryDrag(const QDropEvent *event)
{
    return theLibraryDrag.active && event->mimeData()->hasFormat(QLatin1String(ObjectTreeWidget::libraryMimeType()));
}
}  // namespace

void QbBuildView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!isLibraryDrag(event)) {
        event->ignore();
        return;
    }
    // The manipulator steps aside while a library item is over the pane, so
    // the drop reaches the shape under it rather than the dragger.
    if (m_doc)
        m_doc->SuspendManipulator();
    event->acceptProposedAction();
}

void QbBuildView::dragLeaveEvent(QDragLeaveEvent *event)
{
    if (m_doc)
        m_doc->ResumeManipulator();
    event->accept();
}

void QbBuildView::dragMoveEvent(QDragMoveEvent *event)
{
    // The cursor says no where the drop would do nothing (a material or
    // texture away from any shape).
    bool takes = isLibraryDrag(event) && m_doc;
    if (takes) {
        const QPoint pos = event->position().toPoint();
        SoPath *path = PickPath(pos.x(), pos.y());
        takes = m_doc->LibraryDropTakes(path);
        if (path)
            path->unref();
    }
    if (takes)
        event->acceptProposedAction();
    else
        event->ignore();
}

void QbBuildView::dropEvent(QDropEvent *event)
{
    if (!isLibraryDrag(event)) {
        event->ignore();
        return;
    }
    DropLibraryItemAt(event->position().toPoint());
    event->acceptProposedAction();
}

void QbBuildView::DropLibraryItemAt(const QPoint &pos)
{
    auto *globalTest = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"));
    const bool testMode = globalTest && globalTest->getValue();
    if (theLibraryDrag.active && !testMode && m_doc) {
        SoPath *path = PickPath(pos.x(), pos.y());
        m_doc->DropLibraryItem(path);
        if (path)
            path->unref();
    }
    theLibraryDrag.Clear();
    if (m_doc)
        m_doc->ResumeManipulator();
}
