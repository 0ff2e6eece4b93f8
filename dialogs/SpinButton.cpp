/*
 * A press on one half marks it as held, makes one step at once and starts a timer that repeats
 * Step. Each step moves the stored value, stops it at the bound it is heading for, writes it as
 * text into the buddy edit box and emits stepped. Setting that text can run the owner's
 * textChanged handler inside the step, and the owner may call SetValue from there. Releasing the
 * mouse or dragging off the control ends the press.
 */
#include "dialogs/SpinButton.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "res/Art.h"

SpinButton::SpinButton(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &SpinButton::Step);
    setFixedSize(16, 22);
    // Without focus of its own, the control leaves the keyboard focus in the edit box when it is
    // clicked.
    setFocusPolicy(Qt::NoFocus);
    SetButtonRects(rect());
}

SpinButton::~SpinButton() = default;

bool SpinButton::Create(const QRect &rect, QWidget *parent, int id)
{
    setParent(parent);
    setObjectName(QString::number(id));
    setFixedSize(rect.size());
    move(rect.topLeft());
    // The halves are in the widget's own coordinates, so they start at 0,0 and not at the position
    // in the parent.
    SetButtonRects(QRect(QPoint(0, 0), rect.size()));
    show();
    return true;
}

void SpinButton::SetBuddy(int editId, QWidget *buddyParent)
{
    m_buddyId = editId;
    m_buddyParent = buddyParent;
}

void SpinButton::SetBitmapIds(int upNormal, int upPressed, int downNormal, int downPressed)
{
    m_bitmaps[0] = upNormal;
    m_bitmaps[1] = upPressed;
    m_bitmaps[2] = downNormal;
    m_bitmaps[3] = downPressed;
}

void SpinButton::SetButtonRects(const QRect &r)
{
    // QRect::right() is left + width - 1, so the edges are worked out from width and height. For a
    // 16 by 22 control mid is 11: the upper half covers rows -1 to 10 and the lower one rows 10 to
    // 21.
    const int left = r.left(), top = r.top(), right = r.left() + r.width(),
              bottom = r.top() + r.height();
    const int h = bottom - top;
    const int mid = top + (h + 1) / 2;
    m_upper = QRect(QPoint(left - 1, top - 1), QPoint(right - 1, mid - 1));
    m_lower = QRect(QPoint(left - 1, mid - 1), QPoint(right - 1, bottom - 1));
}

void SpinButton::SetRange(float minimum, float maximum)
{
    m_min = minimum;
    m_max = maximum;
}

void SpinButton::SetStep(float step) { m_step = step; }

void SpinButton::SetValue(float value) { m_value = value; }

QString SpinButton::formatValue(float v, int decimals)
{
    if (decimals == 0)
        return QString::number(long(v));
    const int places = decimals >= 1 && decimals <= 5 ? decimals : 6;
    return QString::asprintf("%0.*f", places, double(v));
}

QLineEdit *SpinButton::buddy() const
{
    if (!m_buddyParent)
        return nullptr;
    // Looked up by object name on each call, so the edit box may be created after SetBuddy. The
    // result is null when no such child exists, and ShowValue then writes nothing.
    return m_buddyParent->findChild<QLineEdit *>(QString::number(m_buddyId));
}

void SpinButton::ShowValue(float value)
{
    if (value < m_min)
        value = m_min;
    else if (value > m_max)
        value = m_max;
    if (QLineEdit *edit = buddy())
        edit->setText(formatValue(value, decimals));
}

void SpinButton::Step()
{
    float v;
    if (m_upPressed)
        v = m_value + m_step > m_max ? m_max : m_value + m_step;
    else if (m_downPressed)
        v = m_value - m_step < m_min ? m_min : m_value - m_step;
    else
        return;
    // Stored before the text is shown, because a textChanged handler may call SetValue with the
    // number it parsed; storing afterwards would undo that.
    m_value = v;
    ShowValue(v);
    emit stepped(v);
}

bool SpinButton::repeating() const { return m_timer->isActive(); }

void SpinButton::endPress()
{
    m_upPressed = m_downPressed = false;
    m_captured = false;
    m_timer->stop();
    update();
}

void SpinButton::StopRepeat()
{
    endPress();
    // The grab is released only if this widget holds it, so a grab by another widget is not
    // disturbed.
    if (mouseGrabber() == this)
        releaseMouse();
}

void SpinButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_captured = true;
    // Both halves share a row: the upper one wins it.
    if (m_upper.contains(e->position().toPoint()))
        m_upPressed = true;
    else
        m_downPressed = true;
    update();
    // Stepping before the timer starts makes a short click count; holding adds a further step at
    // each timeout.
    Step();
    m_timer->start();
}

void SpinButton::mouseReleaseEvent(QMouseEvent *) { endPress(); }

void SpinButton::mouseMoveEvent(QMouseEvent *e)
{
    // Coming back over the control with the button still down does not resume stepping; that takes
    // a new press.
    if (m_captured && !rect().contains(e->position().toPoint()))
        endPress();
}

void SpinButton::resizeEvent(QResizeEvent *) { SetButtonRects(rect()); }

void SpinButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The lower half is drawn second, so its image covers the row both halves share.
    const int ids[2] = {m_upPressed ? 217 : 219, m_downPressed ? 218 : 216};
    const QRect rects[2] = {m_upper, m_lower};
    for (int i = 0; i < 2; ++i) {
        const QPixmap pm = qbBitmap(ids[i]);
        // Copied at the half's size from the image's origin, never stretched.
        if (!pm.isNull())
            p.drawPixmap(rects[i].topLeft(), pm, QRect(QPoint(0, 0), rects[i].size()));
        else
            p.fillRect(rects[i], palette().button());
    }
}

// Stores the settings without writing to the edit box, so the caller has to put the starting text
// there itself.
void SpinButton::setUp(int editId, QWidget *dialog, float step, int decimals_, float value,
                       float minimum, float maximum)
{
    SetBuddy(editId, dialog);
    SetBitmapIds(219, 217, 216, 218);
    SetButtonRects(rect());
    SetStep(step);
    decimals = short(decimals_);
    SetValue(value);
    SetRange(minimum, maximum);
    update();
}
