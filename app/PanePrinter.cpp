/*
 * Sends a picture to a printer through one routine, printPicture, which the print commands and the
 * preview share, so both use the same placement. The dialogs and direct printing work on one
 * printer object, made on first use, so its settings carry over from one command to the next.
 */
#include "app/PanePrinter.h"

#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

#include <algorithm>

#include "platform/Ui.h"

namespace PanePrinter {

QPrinter &printer()
{
    static QPrinter *p = new QPrinter(QPrinter::HighResolution);   // lives to the end of the program
    return *p;
}

QRect placement(const QSize &size, const QRect &page)
{
    if (size.isEmpty() || page.isEmpty())
        return QRect();
    // A 600 x 800 picture on a 4000 x 4000 page becomes 3000 x 4000 and starts 500 pixels from the
    // left.
    const QSize fitted = size.scaled(page.size(), Qt::KeepAspectRatio);
    return QRect(page.left() + (page.width() - fitted.width()) / 2, page.top(), fitted.width(),
                 fitted.height());
}

bool printPicture(QPrinter &printer, const QImage &picture)
{
    if (picture.isNull())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Only the size of the printable area is used: the painter's origin is already at its corner,
    // so adding the margins again would shift the picture.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect target = placement(picture.size(), QRect(QPoint(0, 0), page.size()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    return painter.end();
}

bool print(QWidget *parent, const QImage &picture)
{
    QPrintDialog dialog(&printer(), parent);
    // Cancelling returns false, just as a failed print does.
    if (UiService::get().runModal(&dialog) != QDialog::Accepted)
        return false;
    return printPicture(printer(), picture);
}

bool printDirect(const QImage &picture) { return printPicture(printer(), picture); }

void printPreview(QWidget *parent, const QImage &picture)
{
    QPrintPreviewDialog dialog(&printer(), parent);
    // Large enough to read the page: most of the screen's free area.
    QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // A 1920 x 1080 area gives 1440 x 810. The minimum of 640 x 480 can exceed a small screen,
        // so the next step cuts the size back to the free area.
        dialog.resize(std::max(640, area.width() * 3 / 4), std::max(480, area.height() * 3 / 4));
        dialog.resize(dialog.size().boundedTo(area.size()));
        dialog.move(area.center() - dialog.rect().center());
    }
    // The preview asks for its page again whenever it needs repainting, so the handler keeps its
    // own copy of the picture and must be connected before the dialog runs.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [picture](QPrinter *p) { printPicture(*p, picture); });
    UiService::get().runModal(&dialog);
}

void printSetup(QWidget *parent)
{
    QPageSetupDialog dialog(&printer(), parent);
    UiService::get().runModal(&dialog);
}

}  // namespace PanePrinter
