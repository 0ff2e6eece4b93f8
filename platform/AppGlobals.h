// Program-wide state shared by the editor's windows.
#pragma once

#include <QString>

// The panes' suspend state: 1 while a modal box or the help is up, 99 while
// the main window or a document closes, 0 otherwise.
extern int ViewSuspendCount;

enum LibraryDragKind { LibDragTexture = 1, LibDragMaterial = 2, LibDragObject = 3,
                       LibDragSceneNode = 4, LibDragNone = 5 };

// The MIME type of a library drag's in-process payload; the drag itself is
// described by the LibraryDragState.
inline constexpr char kLibraryDragMimeType[] = "application/x-qbbuild-library-item";

// The one drag of a library item (or of the paint material) into the scene.
struct LibraryDragState {
    int active = 0;
    int overTarget = 0;     // set by the object tree while over a drop place
    int moveSource = 0;
    int kind = LibDragNone;
    void *item = nullptr;   // the dragged library item
    QString path;           // an object's item file

    void Set(void *dragItem, int dragKind, int isActive)
    {
        item = dragItem;
        kind = dragKind;
        active = isActive;
    }
    void Clear()
    {
        kind = LibDragNone;
        item = nullptr;
        active = 0;
    }
};

extern LibraryDragState theLibraryDrag;
