// Printing of a scene pane: the pane's picture, scaled to fit the page and
// kept in proportion, at the top of one page. The printer is shared, so that
// Print Setup chooses the printer and paper of later prints.
#pragma once

#include <QImage>

class QPrinter;
class QWidget;

namespace PanePrinter {

QPrinter &printer();
// Paints the picture on one page; false when the printer cannot be opened
// or there is nothing to print.
bool printPicture(QPrinter &printer, const QImage &picture);
// The rectangle, in page pixels, that a picture of `size` fills on a page
// of `page` (scaled to fit, centred across, at the top).
QRect placement(const QSize &size, const QRect &page);

// The commands. Each dialog runs through the UI service.
bool print(QWidget *parent, const QImage &picture);          // with the print dialog
bool printDirect(const QImage &picture);                     // to the current printer
void printPreview(QWidget *parent, const QImage &picture);
void printSetup(QWidget *parent);

}  // namespace PanePrinter
