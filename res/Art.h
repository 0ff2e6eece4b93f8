// The program's art (icons, bitmaps, tool-bar images), drawn in code. Images
// are named by their resource numbers; backgrounds are transparent.
#pragma once

class QIcon;
class QPixmap;

// The 16 x 16 tool-bar image of a command.
QIcon qbCommandIcon(int commandId);
// A bitmap or icon by resource number: 105 and 277 the splash pictures
// (460 x 260), 411/412 the Tool Bars dialog's hidden/shown images, 240-251 pane
// buttons, 216-219 spin buttons, 401-406 Time Bar buttons, 128 the program.
// A number without art gives a null pixmap.
QPixmap qbBitmap(int resourceId);
// The program's icon.
QIcon qbAppIcon();
