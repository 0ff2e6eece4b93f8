/*
 * Gives its command through a RepeatCounter: the press starts counter and timer, each timer tick
 * asks the counter whether a command is due, and the release asks once more.
 */
#include "keyframe/ui/RepeatButton.h"

#include "res/Art.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

RepeatButton::RepeatButton(int id, int up, int down, QWidget *parent)
    : QAbstractButton(parent), m_id(id), m_up(up), m_down(down), m_timer(new QTimer(this))
{
    setObjectName(QString::number(id));
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    m_timer->setInterval(RepeatCounter::PeriodMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_counter.tick())
            emit command(m_id);
    });
}

// The base class handler is not called, so the pressed look is set by hand and clicked() is not
// emitted; listeners must use command().
void RepeatButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    m_counter.press();
    m_timer->start();
    setDown(true);
}

void RepeatButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_timer->stop();
    setDown(false);
    if (m_counter.release())
        emit command(m_id);
}

void RepeatButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPixmap pm = qbBitmap(isDown() ? m_down : m_up);
    if (!pm.isNull())
        p.drawPixmap(rect(), pm);
    else
        p.fillRect(rect(), palette().button());
    if (!isEnabled())
        p.fillRect(rect(), QColor(255, 255, 255, 110));
}
