#include "res/Art.h"

#include <QFont>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include "res/CommandIds.h"
#include "res/Strings.h"

namespace {

QPixmap blank(int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

// Colour family of a command's image.
QColor familyColour(int id)
{
    if (id >= 34771 && id <= 34778) return QColor(40, 120, 200);     // groups
    if (id >= 34791 && id <= 34797) return QColor(200, 120, 30);     // sensors
    if ((id >= 34804 && id <= 34813) || id == 34787 || (id >= 59150 && id <= 59156))
        return QColor(60, 150, 60);                                  // geometry, appearance
    if ((id >= 34779 && id <= 34790) || id == 59148 || id == 33047 || id == 59174 || id == 59175)
        return QColor(150, 70, 160);                                 // common nodes
    if (id >= 33048 && id <= 33151) return QColor(190, 50, 50);      // key frames
    return QColor(70, 80, 110);
}

// A short label from the command's tool tip ("Cylinder" -> "Cy").
QString glyphText(int id)
{
    const CommandText *t = qbCommandText(id);
    if (!t)
        return QStringLiteral("?");
    QString tip = QString::fromLatin1(t->prompt);
    const int nl = tip.indexOf(QLatin1Char('\n'));
    if (nl >= 0)
        tip = tip.mid(nl + 1);
    QString caps;
    for (QChar c : tip)
        if (c.isUpper() || c.isDigit())
            caps += c;
    if (caps.size() >= 2)
        return caps.left(2);
    return tip.left(2);
}

void drawFolder(QPainter &p)
{
    p.setBrush(QColor(230, 190, 60));
    p.setPen(QColor(120, 90, 20));
    p.drawRect(1, 4, 13, 9);
    p.drawRect(1, 2, 5, 2);
}

void drawPage(QPainter &p)
{
    p.setBrush(Qt::white);
    p.setPen(Qt::black);
    QPolygonF page;
    page << QPointF(3, 1) << QPointF(10, 1) << QPointF(13, 4) << QPointF(13, 14) << QPointF(3, 14);
    p.drawPolygon(page);
}

void drawDisk(QPainter &p)
{
    p.setBrush(QColor(40, 60, 140));
    p.setPen(Qt::black);
    p.drawRect(1, 1, 13, 13);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
}

QPixmap commandPixmap(int id)
{
    QPixmap pm = blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (id) {
    case CmdFileNew: drawPage(p); return pm;
    case CmdFileOpen: drawFolder(p); return pm;
    case CmdFileSave: drawDisk(p); return pm;
    default: break;
    }
    const QColor c = familyColour(id);
    p.setPen(c.darker(150));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f;
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    const QString text = id == CmdHelpTopics ? QStringLiteral("?") : glyphText(id);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
    return pm;
}

QPixmap splash(bool fewColours)
{
    QPixmap pm(460, 260);
    QPainter p(&pm);
    if (fewColours) {
        p.fillRect(pm.rect(), QColor(0, 0, 128));
        p.fillRect(QRect(0, 200, 460, 60), QColor(0, 128, 128));
    } else {
        QLinearGradient g(0, 0, 0, 260);
        g.setColorAt(0, QColor(20, 30, 90));
        g.setColorAt(1, QColor(40, 140, 170));
        p.fillRect(pm.rect(), g);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    // A wire-frame cube as the emblem.
    p.setPen(QPen(QColor(255, 220, 80), 3));
    const QPointF a(60, 80), d(30, -22);
    const QRectF front(a, QSizeF(70, 70));
    p.drawRect(front);
    p.drawRect(front.translated(d));
    p.drawLine(front.topLeft(), front.topLeft() + d);
    p.drawLine(front.topRight(), front.topRight() + d);
    p.drawLine(front.bottomLeft(), front.bottomLeft() + d);
    p.drawLine(front.bottomRight(), front.bottomRight() + d);
    QFont f;
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(180, 60, 270, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorbel"));
    p.drawText(QRect(180, 105, 270, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Builder 2.0"));
    f.setPixelSize(14);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(20, 215, 420, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VRML 2.0 world editor"));
    return pm;
}

QPixmap arrow(int direction, QColor colour)   // 0 up, 1 down, 2 left, 3 right
{
    QPixmap pm = blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPolygonF t;
    switch (direction) {
    case 0: t << QPointF(8, 4) << QPointF(13, 11) << QPointF(3, 11); break;
    case 1: t << QPointF(3, 5) << QPointF(13, 5) << QPointF(8, 12); break;
    case 2: t << QPointF(4, 8) << QPointF(11, 3) << QPointF(11, 13); break;
    default: t << QPointF(5, 3) << QPointF(12, 8) << QPointF(5, 13); break;
    }
    p.drawPolygon(t);
    return pm;
}

// One half of the spin control: a 16 x 11 button face, raised or pressed,
// with an arrow up or down.
QPixmap spinHalf(bool up, bool pressed)
{
    QPixmap pm(16, 11);
    pm.fill(QColor(212, 208, 200));
    QPainter p(&pm);
    const QColor light = Qt::white, dark(128, 128, 128);
    p.setPen(pressed ? dark : light);
    p.drawLine(0, 0, 15, 0);
    p.drawLine(0, 0, 0, 10);
    p.setPen(pressed ? light : dark);
    p.drawLine(0, 10, 15, 10);
    p.drawLine(15, 0, 15, 10);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const double d = pressed ? 1 : 0;
    QPolygonF t;
    if (up)
        t << QPointF(8 + d, 3 + d) << QPointF(12 + d, 7.5 + d) << QPointF(4 + d, 7.5 + d);
    else
        t << QPointF(4 + d, 3.5 + d) << QPointF(12 + d, 3.5 + d) << QPointF(8 + d, 8 + d);
    p.drawPolygon(t);
    return pm;
}

} // namespace

QIcon qbCommandIcon(int commandId) { return QIcon(commandPixmap(commandId)); }

QPixmap qbBitmap(int id)
{
    switch (id) {
    case 105: return splash(false);
    case 277: return splash(true);
    case 411: {   // hidden
        QPixmap pm = blank(16, 16);
        QPainter p(&pm);
        p.setPen(QColor(128, 128, 128));
        p.drawRect(2, 2, 11, 11);
        return pm;
    }
    case 412: {   // shown
        QPixmap pm = blank(16, 16);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::black);
        p.drawRect(2, 2, 11, 11);
        p.setPen(QPen(QColor(0, 140, 0), 2));
        p.drawLine(4, 8, 7, 11);
        p.drawLine(7, 11, 12, 4);
        return pm;
    }
    case 216: return spinHalf(false, false);
    case 217: return spinHalf(true, true);
    case 218: return spinHalf(false, true);
    case 219: return spinHalf(true, false);
    case 128: {
        QPixmap pm = blank(32, 32);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(QColor(30, 60, 140));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
        p.setPen(QPen(QColor(255, 220, 80), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(7, 12, 13, 13);
        p.drawRect(12, 7, 13, 13);
        return pm;
    }
    default: break;
    }
    if (id >= 240 && id <= 251) {   // pane buttons: a frame with the enlarged pane marked
        QPixmap pm = blank(16, 16);
        QPainter p(&pm);
        p.setPen(Qt::black);
        p.drawRect(1, 1, 13, 13);
        p.fillRect(QRect(2 + (id % 2) * 6, 2 + ((id / 2) % 2) * 6, 6, 6), QColor(0, 0, 160));
        return pm;
    }
    if (id >= 401 && id <= 406) {   // Time Bar: first, back, play, stop, forward, last
        static const int dirs[] = {2, 2, 3, 0, 3, 3};
        if (id == 404) {
            QPixmap pm = blank(16, 16);
            QPainter p(&pm);
            p.fillRect(QRect(4, 4, 8, 8), Qt::black);
            return pm;
        }
        return arrow(dirs[id - 401], id == 403 ? QColor(0, 130, 0) : Qt::black);
    }
    return QPixmap();
}

QIcon qbAppIcon() { return QIcon(qbBitmap(128)); }
