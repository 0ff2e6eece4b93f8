/*
 * Turns a left-button drag on the item list or the preview into a Qt drag. Both widgets pass their
 * mouse events to a LibDragGesture, which keeps the press point and, after a long enough move, has
 * SetLibraryDrag fill the global theLibraryDrag; RunLibraryDrag then blocks until the drag ends.
 * The MIME data holds just the kind number, while the node and the object's path travel in
 * theLibraryDrag, so the state has to be filled before RunLibraryDrag is called.
 */
#include "library/ui/LibDragSources.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "library/Library.h"
#include "library/LibraryPaths.h"
#include "platform/AppGlobals.h"
#include "res/Art.h"

// Each axis is tested on its own: from (10, 10) the point (13, 13) is still no drag, while (14,
// 10) is one.
bool LibDragMoved(const QPoint &press, const QPoint &now)
{
    return std::abs(now.x() - press.x()) > 3 || std::abs(now.y() - press.y()) > 3;
}

int LibDragCursorId(int dragKind)
{
    switch (dragKind) {
    case LibDragTexture: return 389;
    case LibDragMaterial: return 388;
    case LibDragObject: return 390;
    default: return 0;
    }
}

bool SetLibraryDrag(int kind, Library *library)
{
    if (!library || !library->currentItem)
        return false;
    switch (kind) {
    case LibCatMaterial:
        theLibraryDrag.Set(library->GetPreviewNode(), LibDragMaterial, 1);
        break;
    case LibCatTexture:
        theLibraryDrag.Set(library->GetPreviewNode(), LibDragTexture, 1);
        break;
    case LibCatObject: {
        // The object folder less its own name is the base folder, against
        // which the item's file path is stored.
        std::string folder = LibraryPaths::typeFolder(LibCatObject);
        // The 7 characters cut are "object" and one separator, so "lib/object/" becomes "lib/". A
        // folder without "object" in it is used whole.
        if (LibraryPaths::lowerCase(folder).find("object") != std::string::npos && folder.size() >= 7)
            folder.erase(folder.size() - 7);
        theLibraryDrag.Set(library->GetPreviewNode(), LibDragObject, 1);
        theLibraryDrag.path = QString::fromStdString(LibraryPaths::onDisk(folder + library->currentItem->filePath));
        break;
    }
    default:
        return false;
    }
    theLibraryDrag.moveSource = 0;
    return true;
}

namespace {
QPixmap LibDragCursorPixmap(int dragKind)
{
    // A drag's cursor has its hot spot in the middle of its picture: the
    // picture is set in a larger clear one whose middle is the arrow's tip,
    // so that the drop lands where the arrow points.
    const QCursor cursor = qbCursor(LibDragCursorId(dragKind));
    const QPixmap picture = cursor.pixmap();
    const QPoint tip = cursor.hotSpot();
    // Twice the longer side of the tip makes the tip the middle and still fits the picture. A
    // 32-pixel picture with its tip at x = 4 gives max(4, 28) * 2 = 56; it is drawn at 28 - 4 =
    // 24, which puts the tip at 28 and the right edge at 56.
    const int w = 2 * std::max(tip.x(), picture.width() - tip.x());
    const int h = 2 * std::max(tip.y(), picture.height() - tip.y());
    QPixmap centred(w, h);
    centred.fill(Qt::transparent);
    QPainter(&centred).drawPixmap(w / 2 - tip.x(), h / 2 - tip.y(), picture);
    return centred;
}
}  // namespace

void RunLibraryDrag(QWidget *source)
{
    // Neither object is deleted here: setMimeData hands the data to the drag, and Qt disposes of
    // the drag when it is over.
    auto *drag = new QDrag(source);
    auto *data = new QMimeData;
    data->setData(QLatin1String(kLibraryDragMimeType), QByteArray::number(theLibraryDrag.kind));
    drag->setMimeData(data);
    drag->setDragCursor(LibDragCursorPixmap(theLibraryDrag.kind), Qt::CopyAction);
    drag->exec(Qt::CopyAction);
    if (theLibraryDrag.active)
        theLibraryDrag.Clear();
}

void LibDragGesture::press(const QMouseEvent *event)
{
    // Other buttons leave the gesture as it is, so a right click during a left-button drag neither
    // moves the starting point nor allows a second drag.
    if (event->button() != Qt::LeftButton)
        return;
    pressAt = event->position().toPoint();
    dragged = false;
}

bool LibDragGesture::starts(const QWidget *source, const QPoint &at)
{
    // SetLibraryDrag stands last because it writes the global state; the tests before it must all
    // pass first. If it refuses, dragged stays false and the next move tries again.
    if (dragged || !source->rect().contains(at) || !LibDragMoved(pressAt, at) || !SetLibraryDrag(kind, library))
        return false;
    dragged = true;
    return true;
}

// --- the item list ---------------------------------------------------------------------------------

LibDragListBox::LibDragListBox(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("1347"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own item drag stays off, so RunLibraryDrag is the one way a drag leaves this list.
    setDragEnabled(false);
}

void LibDragListBox::mousePressEvent(QMouseEvent *event)
{
    gesture.press(event);
    // The base class goes first so that currentRow() is already the pressed row. The library is
    // then told directly, even if the row did not change. The count check keeps out the "Library
    // is Empty" row: with no items, row 0 is not below 0.
    QListWidget::mousePressEvent(event);
    Library *library = gesture.library;
    if (event->button() == Qt::LeftButton && library && currentRow() >= 0 && currentRow() < library->items.GetCount())
        library->SelectItem(short(currentRow()));
}

void LibDragListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    // With the button held the list's own selection tracking stays out.
    if (gesture.starts(this, event->position().toPoint()))
        RunLibraryDrag(this);
}

void LibDragListBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (theLibraryDrag.active)
        theLibraryDrag.Clear();
    QListWidget::mouseReleaseEvent(event);
}

// --- the preview ---------------------------------------------------------------------------------------

LibPreviewWnd::LibPreviewWnd(short kind, Library *library) : SoMfcRenderWnd(nullptr, false), gesture(kind, library) {}

void LibPreviewWnd::mousePressEvent(QMouseEvent *event)
{
    gesture.press(event);
    SoMfcRenderWnd::mousePressEvent(event);
}

void LibPreviewWnd::mouseMoveEvent(QMouseEvent *event)
{
    // Unlike the list, the preview passes the move on to its base class in every case, also after
    // a drag has just run.
    if ((event->buttons() & Qt::LeftButton) && gesture.starts(this, event->position().toPoint()))
        RunLibraryDrag(this);
    SoMfcRenderWnd::mouseMoveEvent(event);
}

void LibPreviewWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (theLibraryDrag.active)
        theLibraryDrag.Clear();
    SoMfcRenderWnd::mouseReleaseEvent(event);
}
