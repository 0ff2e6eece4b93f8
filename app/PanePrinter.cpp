#include "app/PanePrinter.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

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
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect target = placement(picture.size(), QRect(QPoint(0, 0), page.size()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    return painter.end();
}

bool print(QWidget *parent, const QImage &picture)
{
    QPrintDialog dialog(&printer(), parent);
    if (UiService::get().runModal(&dialog) != QDialog::Accepted)
        return false;
    return printPicture(printer(), picture);
}

bool printDirect(const QImage &picture) { return printPicture(printer(), picture); }

void printPreview(QWidget *parent, const QImage &picture)
{
    QPrintPreviewDialog dialog(&printer(), parent);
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
