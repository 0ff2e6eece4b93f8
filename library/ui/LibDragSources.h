// The two windows of a Select Library Item palette that the user drags an
// item from: the item list and the 3-D preview. After the mouse has moved
// more than 3 pixels with the left button held, the source fills the
// program's LibraryDragState and runs a drag with the tree's private MIME
// type; the object tree and the 3-D views insert the item when it is dropped
// on them. A drop that nobody takes clears the state.
#pragma once

#include <QListWidget>
#include <QPoint>

#include "kit/SoMfcRenderWnd.h"

class Library;
class QMouseEvent;

// TRUE when now lies more than 3 pixels from press in x or in y.
bool LibDragMoved(const QPoint &press, const QPoint &now);
// Fills the drag state for an item of a library of the kind (0 material,
// 1 object, 2 texture); FALSE, and nothing changes, for transforms and for a
// library without a selected item.
bool SetLibraryDrag(int kind, Library *library);
// The cursor resource of a drag kind (389 texture, 388 material, 390
// object), 0 for the others.
int LibDragCursorId(int dragKind);
// Runs the drag from source until the button is released (a nested event
// loop); afterwards a drag that no target ended is cleared.
void RunLibraryDrag(QWidget *source);

// The press a drag starts from, one drag per press: moves still queued when
// a drag ends start no other.
class LibDragGesture {
public:
    LibDragGesture(short kind, Library *library) : kind(kind), library(library) {}

    // A left-button press is where the next drag starts from.
    void press(const QMouseEvent *event);
    // TRUE, with the drag state filled, when the move to `at` inside `source`
    // with the left button held starts this press's drag.
    bool starts(const QWidget *source, const QPoint &at);

    short kind;
    Library *library;

private:
    QPoint pressAt;
    bool dragged = false;
};

class LibDragListBox : public QListWidget {
    Q_OBJECT
public:
    explicit LibDragListBox(QWidget *parent = nullptr);

    LibDragGesture gesture{0, nullptr};

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class LibPreviewWnd : public SoMfcRenderWnd {
public:
    LibPreviewWnd(short kind, Library *library);

    LibDragGesture gesture;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
