/*
 * Shows a KeyFrameTimeLine and feeds it the user's mouse input. The widget keeps nothing but a
 * pointer to the model: sizes and mouse positions go in, and the rectangles and times to draw come
 * out. Frame rectangles are brought up to date with LayoutFrames before they are used, both for
 * painting and for the tool tip's hit test.
 */
#include "keyframe/ui/KeyFrameTimeLineWidget.h"

#include "keyframe/KeyFrameTimeLine.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

unsigned keyFrameMouseFlags(Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= KF_CONTROL;
    if (modifiers & Qt::ShiftModifier)
        flags |= KF_SHIFT;
    return flags;
}

KeyFrameTimeLineWidget::KeyFrameTimeLineWidget(KeyFrameTimeLine *model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("10000"));
    setMouseTracking(true);
}

void KeyFrameTimeLineWidget::resizeEvent(QResizeEvent *)
{
    m_model->OnSize(width(), height());
}

// Handles the tool tip request itself. A frame's time is a fraction of the duration, so 0.25 in an
// 8 second animation shows as 2.000. Where frames overlap, the first one in the list wins.
bool KeyFrameTimeLineWidget::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        m_model->LayoutFrames();
        for (const KeyFrameKey &f : m_model->frames)
            if (f.rect.contains(help->pos().x(), help->pos().y())) {
                const float seconds = f.time * m_model->options->duration;
                QToolTip::showText(help->globalPos(), QString::number(seconds, 'f', 3), this);
                return true;
            }
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

void KeyFrameTimeLineWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const KeyRect &a = m_model->axis;
    p.fillRect(rect(), palette().base());
    p.setPen(palette().dark().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    // Ticks: every fifth one long.
    p.setPen(palette().text().color());
    // The spacing stays a float, so rounding errors do not add up: 10 ticks over 105 pixels are
    // 10.5 apart, and tick 3 falls on pixel 31. Both ends get a tick. With a height of 20, long
    // ticks run from 3 to 17 and short ones from 5 to 15.
    const int h = a.height(), q = h / 2;
    const float ticks = m_model->options->tickCount;
    const float w = static_cast<float>(a.width()) / ticks;
    for (int i = 0; static_cast<float>(i) <= ticks; i++) {
        const int x = a.left + static_cast<int>(static_cast<float>(i) * w);
        if (i % 5 == 0)
            p.drawLine(x, a.top + q - q / 2 - 2, x, a.top + q + (q - q / 2) + 2);
        else
            p.drawLine(x, a.top + q - 2 - h / 6, x, a.top + q + 2 - h / 6 + h / 3);
    }
    p.drawLine(a.left, a.top + q, a.right, a.top + q);

    m_model->LayoutFrames();
    p.setRenderHint(QPainter::Antialiasing);
    for (const KeyFrameKey &f : m_model->frames) {
        if (f.rect.isEmpty())
            continue;
        p.setBrush(f.selected ? QColor(255, 0, 0) : QColor(0, 0, 255));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(f.rect.left + 1, f.rect.top + 1, f.rect.width() - 2, f.rect.height() - 2));
    }
    // The cursor mark: a downward triangle over the current time.
    const KeyRect &m = m_model->cursorMark;
    if (!m.isEmpty()) {
        p.setBrush(QColor(0, 128, 0));
        const QPoint tri[3] = {QPoint(m.left, m.top), QPoint(m.right, m.top),
                               QPoint((m.left + m.right) / 2, m.bottom)};
        p.drawPolygon(tri, 3);
    }
}

void KeyFrameTimeLineWidget::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_model->OnLButtonDown(e->pos().x(), e->pos().y(), keyFrameMouseFlags(e->modifiers()));
    update();
}

// Only drags with the left button reach the model. No update is asked for here; redrawing during a
// drag is left to the model's repaint callback, which the Time Bar ties to this widget.
void KeyFrameTimeLineWidget::mouseMoveEvent(QMouseEvent *e)
{
    if (e->buttons() & Qt::LeftButton)
        m_model->OnMouseMove(e->pos().x(), e->pos().y(), keyFrameMouseFlags(e->modifiers()));
}

void KeyFrameTimeLineWidget::mouseReleaseEvent(QMouseEvent *e)
{
    m_model->OnLButtonUp(e->pos().x(), keyFrameMouseFlags(e->modifiers()));
    update();
}
