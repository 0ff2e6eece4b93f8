/*
 * Builds a slider row for one value from 0 to 1: a label, a track painted with a colour ramp, and
 * a numeric field. Dragging the track goes through OnHScroll and typing goes through CommitEdit;
 * both store the value, bring the other control into line and emit colorRowChanged with the row's
 * id. SetValue updates both controls without that signal. m_setting is raised while code moves the
 * track, so that the move is not taken for the user's. Create has to run first to lay out the row
 * and give it its id.
 */
#include "kit/SoMfcFullSlider.h"

#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "platform/DialogChecks.h"

namespace {
QString display(float v) { return QString::asprintf("%02.2f", double(v)); }

QColor fromRef(uint32_t ref) { return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff); }

}  // namespace

void drawSunkenEdge(QPainter &p, const QRect &r)
{
    p.setPen(QColor(128, 128, 128));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // The white lines come last, so they own the top-right and bottom-left corner pixels.
    p.setPen(Qt::white);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// --- numeric field ------------------------------------------------------------

SoMfcFloatEdit::SoMfcFloatEdit(QWidget *parent) : QLineEdit(parent) { setText(display(0)); }

bool SoMfcFloatEdit::SetValue(float v)
{
    if (v < 0.0f || v > 1.0f)
        return false;
    setText(display(v));
    lastValue = v;
    return true;
}

namespace {
// Only digits and the point: "0,3" is no 0, and "-0" no number at all.
bool digitsAndPoint(const QString &t)
{
    for (QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char('.')))
            return false;
    return true;
}
}  // namespace

// Returns the typed value, or -1 when the text is no number from 0 to 1; callers can test for that
// because -1 is out of range. Typing 0.456 shows 0.46 but returns 0.456.
float SoMfcFloatEdit::GetValue()
{
    double v;
    float result = -1.0f;
    const QString t = text().left(31);
    if (digitsAndPoint(t) && readDouble(t, v) && v >= 0.0 && v <= 1.0) {
        setText(display(float(v)));
        result = float(v);
        // Only a good value is kept: it is what a refused text goes back to.
        lastValue = result;
    }
    return result;
}

void SoMfcFloatEdit::leave()
{
    const QString t = text().left(31);
    if (!digitsAndPoint(t)) {
        showMessage(QStringLiteral("Please enter a valid value"), MsgIcon::None, MsgOk);
        return;
    }
    const double v = textToDouble(t);
    if (v < 0.0 || v > 1.0) {
        showMessage(QStringLiteral("Please enter a valid value"), MsgIcon::None, MsgOk);
        setText(display(lastValue));
    } else {
        setText(display(float(v)));
    }
    editing = false;
}

void SoMfcFloatEdit::focusInEvent(QFocusEvent *e)
{
    editing = true;
    QLineEdit::focusInEvent(e);
}

void SoMfcFloatEdit::focusOutEvent(QFocusEvent *e)
{
    // leave() rewrites the text first and CommitEdit then reads it, so a typed 0.456 is committed
    // as 0.46 on this path. A field whose parent is not a SoMfcFullSlider is checked but not
    // committed.
    leave();
    QLineEdit::focusOutEvent(e);
    if (auto *row = qobject_cast<SoMfcFullSlider *>(parentWidget()))
        row->CommitEdit();
}

// --- ramp track ---------------------------------------------------------------

SoMfcColorSlider::SoMfcColorSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    m_stops = {0x000000u, 0xFFFFFFu};
    // Positions are hundredths: 37 stands for 0.37.
    setRange(0, 100);
    setPageStep(10);
    setTickPosition(QSlider::NoTicks);
}

bool SoMfcColorSlider::Create(const QRect &rect, QWidget *parent, int id)
{
    setParent(parent);
    setObjectName(QString::number(id));
    setGeometry(rect);
    // Qt holds back the resize event of a widget that is not shown, so the ramp is drawn here to
    // fit the new size at once.
    RenderRamp();
    return true;
}

QRect SoMfcColorSlider::channel() const
{
    // Keeps room at both ends for the thumb's triangles, which reach 5 pixels each way: a
    // 110-pixel track gets a 100-pixel channel from x = 5. The lower bounds of 1 keep the ramp
    // image from being empty.
    const int thumbHalf = 5;
    const int fifth = height() / 5;
    return QRect(thumbHalf, fifth, qMax(1, width() - 2 * thumbHalf), qMax(1, height() - 2 * fifth));
}

void SoMfcColorSlider::SetColorRange(uint32_t from, uint32_t to)
{
    if (m_stops.size() == 2 && m_stops[0] == from && m_stops[1] == to)
        return;
    m_stops = {from, to};
    RenderRamp();
    update();
}

void SoMfcColorSlider::SetColorStops(const uint32_t *stops, int n)
{
    m_stops.clear();
    for (int i = 0; i < n; ++i)
        m_stops.push_back(stops[i]);
    RenderRamp();
    update();
}

const QImage &SoMfcColorSlider::ramp() const { return m_ramp; }

void SoMfcColorSlider::RenderRamp()
{
    const QRect ch = channel();
    m_ramp = QImage(ch.size(), QImage::Format_RGB32);
    const int n = m_stops.size();
    if (n == 0) {
        m_ramp.fill(Qt::lightGray);
        return;
    }
    const int w = ch.width();
    for (int x = 0; x < w; ++x) {
        QColor c;
        // One stop has no neighbour to blend with, and w = 1 would divide by zero below.
        if (n == 1 || w == 1) {
            c = fromRef(m_stops[0]);
        } else {
            // t runs from 0 at the first pixel to n - 1 at the last. With 3 stops and w = 101, x =
            // 75 gives t = 1.5, halfway between stops 1 and 2. At x = 100, t is 2; the limit n - 2
            // holds i at 1 with f = 1, so stop i + 1 still exists.
            const double t = double(x) / (w - 1) * (n - 1);
            const int i = qMin(int(t), n - 2);
            const double f = t - i;
            const QColor a = fromRef(m_stops[i]), b = fromRef(m_stops[i + 1]);
            c = QColor(int(a.red() + (b.red() - a.red()) * f + 0.5),
                       int(a.green() + (b.green() - a.green()) * f + 0.5),
                       int(a.blue() + (b.blue() - a.blue()) * f + 0.5));
        }
        const QRgb px = c.rgb();
        for (int y = 0; y < m_ramp.height(); ++y)
            m_ramp.setPixel(x, y, px);
    }
}

void SoMfcColorSlider::resizeEvent(QResizeEvent *e)
{
    QSlider::resizeEvent(e);
    RenderRamp();
}

void SoMfcColorSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect ch = channel();
    p.drawImage(ch.topLeft(), m_ramp);
    drawSunkenEdge(p, ch.adjusted(-1, -1, 0, 0));
    // The thumb: a pointer under the channel at the value's place.
    const int span = ch.width() - 1;
    // With a 100-pixel channel from x = 5, value 50 lands at 5 + 50 * 99 / 100 = 54 in whole
    // numbers.
    const int x = ch.left() + (maximum() > minimum()
                                   ? (value() - minimum()) * span / (maximum() - minimum())
                                   : 0);
    const QPoint tri[3] = {QPoint(x, ch.bottom() + 1), QPoint(x - 5, height() - 1),
                           QPoint(x + 5, height() - 1)};
    p.setPen(Qt::black);
    p.setBrush(palette().button());
    p.drawPolygon(tri, 3);
    const QPoint top[3] = {QPoint(x, ch.top() - 1), QPoint(x - 5, 0), QPoint(x + 5, 0)};
    p.drawPolygon(top, 3);
}

// --- row ----------------------------------------------------------------------

SoMfcFullSlider::SoMfcFullSlider(QWidget *parent)
    : QWidget(parent),
      m_track(new SoMfcColorSlider(this)),
      m_label(new QLabel(this)),
      m_edit(new SoMfcFloatEdit(this))
{
    m_edit->setObjectName(QStringLiteral("1"));
    m_track->setObjectName(QStringLiteral("2"));
    m_label->setObjectName(QStringLiteral("3"));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFocusProxy(m_edit);
    connect(m_track, &QSlider::valueChanged, this, [this](int pos) {
        if (!m_setting)
            OnHScroll(pos);
    });
}

bool SoMfcFullSlider::Create(const QString &label, const QRect &rect, int style, QWidget *parent,
                             int id)
{
    setParent(parent);
    m_id = id;
    setObjectName(QString::number(id));
    m_etched = (style & 0x800000) != 0;
    setGeometry(rect);
    const int W = rect.width(), H = rect.height();
    // The controls are placed from the right edge: for W = 300 the field starts at 252, the track
    // at 136, and the label gets 128 pixels from 6. W must exceed 172 for the label to have any
    // width.
    m_edit->setGeometry(W - 48, (H - 20) / 2, 40, 20);
    m_edit->SetValue(0);
    m_track->Create(QRect(W - 164, 4, 110, H - 8), this, 2);
    m_label->setGeometry(6, (H - 18) / 2, W - 172, 18);
    m_label->setText(label);
    return true;
}

void SoMfcFullSlider::SetValue(float v)
{
    if (v == m_value || v < 0.0f || v > 1.0f)
        return;
    m_value = v;
    m_edit->SetValue(v);
    // int() cuts 0.456 to position 45; without the flag, OnHScroll would read that back as 0.45
    // and replace the finer value.
    m_setting = true;
    m_track->setValue(int(v * 100));
    m_setting = false;
}

void SoMfcFullSlider::OnHScroll(int position)
{
    const float v = position * 0.01f;
    if (v == m_value)
        return;
    m_value = v;
    changed = true;
    m_edit->SetValue(v);
    Notify();
}

void SoMfcFullSlider::CommitEdit()
{
    const float v = m_edit->GetValue();
    // The -1 of a refused text ends here, as does a value equal to the stored one; neither sends
    // the signal.
    if (v < 0.0f || v > 1.0f || v == m_value)
        return;
    m_value = v;
    changed = true;
    m_setting = true;
    m_track->setValue(int(v * 100));
    m_setting = false;
    Notify();
}

void SoMfcFullSlider::Notify() { emit colorRowChanged(m_id); }

// Commits the first row that is not hidden and whose field is being edited; null entries are
// skipped. True means such a row was found, even if its value did not change. CommitEdit leaves
// `editing` set.
bool soMfcCommitTypedRow(SoMfcFullSlider *const *rows, int n)
{
    for (int i = 0; i < n; i++)
        if (rows[i] && !rows[i]->isHidden() && rows[i]->edit()->editing) {
            rows[i]->CommitEdit();
            return true;
        }
    return false;
}

void SoMfcFullSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_etched) {
        QStyleOptionFrame opt;
        opt.initFrom(this);
        opt.rect = rect();
        opt.frameShape = QFrame::Box;
        opt.state |= QStyle::State_Sunken;
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        style()->drawPrimitive(QStyle::PE_Frame, &opt, &p, this);
    }
    // The edge lies just outside the field, so the row has to paint it.
    drawSunkenEdge(p, m_edit->geometry().adjusted(-2, -2, 1, 1));
}

void SoMfcFullSlider::focusInEvent(QFocusEvent *) { m_edit->setFocus(); }
