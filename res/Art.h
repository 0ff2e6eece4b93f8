// The program's art: SVG pictures in res/art/ (compiled in as Qt resources),
// named by their resource numbers and rendered at the size each one is used at,
// for 1x and 2x screens alike. Backgrounds are transparent.
#pragma once

#include <QSize>
#include <QVector>

class QCursor;
class QIcon;
class QImage;
class QPixmap;
class QString;

enum class ArtKind { Command, Tree, Cursor, Bitmap, Icon };

struct ArtEntry {
    ArtKind kind;
    int id;          // command id, tree image index or resource number
    QSize size;      // size in use, in device-independent pixels
    int window = 0;  // a command's: 0 the main window, else its editor's tool-bar resource
};

// Every picture the program names: the tool-bar images (by command: the main
// window's bars, the Time Bar's and the geometry editors'), the 81 tree
// images, the cursors, the bitmaps and the icons. The editors' buttons share
// a picture where they do the same thing (Model, Zoom, Undo, ...).
const QVector<ArtEntry> &qbArtTable();
const ArtEntry *qbArtEntry(ArtKind kind, int id);
// The picture of an entry at its size times scale; a null image when the
// table names no such picture.
QImage qbRenderArt(ArtKind kind, int id, double scale = 1.0);

// The 16 x 16 tool-bar image of a command, with its checked (On) state drawn
// on a plate so that a checked button or menu item stands out; Qt derives the
// disabled look from the same picture. A null icon for a command without art.
QIcon qbCommandIcon(int commandId);
// The same for many commands at once, drawn on all cores, in their order.
QVector<QIcon> qbCommandIcons(const QVector<int> &commandIds);
// The image of a tree item type code (0-80; 77 the hidden item).
QIcon qbTreeIcon(int typeCode);
// A bitmap or icon by resource number: 105 and 277 the splash pictures
// (460 x 260), 304 the strip of the 81 tree images, 411/412 the Tool Bars
// dialog's hidden/shown images, 240-251 pane buttons, 216-219 spin buttons,
// 401/402 and 404/405 the Time Bar's scroll buttons, 128 the program, 129 a
// world document. A number without art gives a null pixmap.
QPixmap qbBitmap(int resourceId);
// A cursor by resource number; the arrow for a number without art.
QCursor qbCursor(int resourceId);
// The program's icon (main and document windows, the desktop entry).
QIcon qbAppIcon();
