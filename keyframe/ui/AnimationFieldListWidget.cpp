/*
 * Shows the rows of an AnimationFieldList with their ticks and key dots, and passes clicks,
 * scrolling and resizing on to it. The model holds the rows, the first visible row and the label
 * rectangles; the widget adds the labels, the scroll bar and the index of the hovered label, -1
 * for none. A resize gives the model its size and then builds the labels from its answers. After
 * that, changes reach the screen through the model's repaint callback, and each paint brings
 * labels and scroll bar back in step.
 */
#include "keyframe/ui/AnimationFieldListWidget.h"

#include "keyframe/AnimationFieldList.h"
#include "keyframe/ui/KeyFrameTimeLineWidget.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

AnimationFieldListWidget::AnimationFieldListWidget(AnimationFieldList *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_scroll(new QScrollBar(Qt::Vertical, this)),
      m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("1002"));
    m_menu->setObjectName(QStringLiteral("17900"));
    QAction *del = m_menu->addAction(QStringLiteral("&Delete\tDel"));
    del->setObjectName(QStringLiteral("33060"));
    connect(del, &QAction::triggered, this, [this] {
        m_model->OnDeleteRow();
        refresh();
    });
    connect(m_scroll, &QScrollBar::actionTriggered, this, [this](int action) {
        if (m_refreshing)
            return;
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINE_DOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINE_UP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGE_DOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGE_UP; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TO_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_TO_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = SB_THUMB_POSITION; break;
        default: return;
        }
        // Qt has already moved the slider position here but not yet the value, so the position set
        // below is the one that becomes the value.
        m_model->OnVScroll(code, m_scroll->sliderPosition());
        // The model decides the position; the bar follows it.
        m_scroll->setSliderPosition(m_model->firstRow);
        refresh();
    });
    m_model->repaint = [this] { update(); };
    // Without tracking, moves arrive only while a button is down and labels would not widen under
    // a passing pointer.
    setMouseTracking(true);
}

// The text after the last blank is kept whole and the part before it is shortened in the middle.
// With a width of 100 and a last word of 60 pixels, 40 are left for the front; if not even "W..."
// fits there, only the last word is shown, cut at its right.
QString AnimationFieldListWidget::fittedLabel(const QFontMetrics &metrics, const QString &label, int width)
{
    if (metrics.horizontalAdvance(label) <= width)
        return label;
    const int blank = label.lastIndexOf(QLatin1Char(' '));
    if (blank <= 0)
        return metrics.elidedText(label, Qt::ElideMiddle, width);
    const QString field = label.mid(blank);
    const int room = width - metrics.horizontalAdvance(field);
    if (room < metrics.horizontalAdvance(QStringLiteral("W...")))
        return metrics.elidedText(label.mid(blank + 1), Qt::ElideRight, width);
    return metrics.elidedText(label.left(blank), Qt::ElideMiddle, room) + field;
}

void AnimationFieldListWidget::showLabelText(int i, bool whole)
{
    QLabel *l = m_labels[static_cast<size_t>(i)];
    const QString full = QString::fromStdString(m_model->labelText(i));
    const QString shown = whole ? full : fittedLabel(l->fontMetrics(), full, m_model->labelRect(i).width() - 2);
    // Each paint comes through here for all labels, so unchanged text is not set again.
    if (l->text() != shown)
        l->setText(shown);
}

void AnimationFieldListWidget::restoreLabel(int i)
{
    if (i < 0 || i >= static_cast<int>(m_labels.size()))
        return;
    const KeyRect r = m_model->labelRect(i);
    m_labels[i]->setFrameStyle(QFrame::NoFrame);
    m_labels[i]->setAutoFillBackground(false);
    m_labels[i]->setGeometry(r.left, r.top, r.width(), r.height());
    showLabelText(i, false);
}

// The test uses the label's normal rectangle, not the widened one, so a widened label shrinks
// again once the pointer leaves its own cell, even if it is still over the text.
void AnimationFieldListWidget::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->pos();
    if (m_hoverLabel >= 0) {
        if (pos.x() >= AnimationFieldList::LabelColumn) {
            for (int i = 0; i < static_cast<int>(m_labels.size()); i++)
                restoreLabel(i);
            m_hoverLabel = -1;
            return;
        }
        if (m_model->labelRect(m_hoverLabel).contains(pos.x(), pos.y()))
            return;
        restoreLabel(m_hoverLabel);
        m_hoverLabel = -1;
    }
    for (int i = 0; i < static_cast<int>(m_labels.size()); i++) {
        const KeyRect r = m_model->labelRect(i);
        if (!r.contains(pos.x(), pos.y())) {
            restoreLabel(i);
            continue;
        }
        QLabel *l = m_labels[i];
        showLabelText(i, true);
        // An estimate of the right edge: 20 characters averaging 7 pixels give 126. The width set
        // below never falls under the normal one.
        const int right = static_cast<int>(0.9 * l->text().size() * fontMetrics().averageCharWidth());
        m_hoverLabel = i;
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        l->setAutoFillBackground(true);
        l->setGeometry(r.left, r.top, std::max(r.width(), right - r.left), r.height());
        // The labels are siblings, so the widened one must be on top to cover what lies beside it.
        l->raise();
    }
}

void AnimationFieldListWidget::leaveEvent(QEvent *)
{
    for (int i = 0; i < static_cast<int>(m_labels.size()); i++)
        restoreLabel(i);
    m_hoverLabel = -1;
}

void AnimationFieldListWidget::refresh()
{
    m_refreshing = true;
    const AnimationFieldList::Scroll &s = m_model->scrollBar();
    m_scroll->setEnabled(s.enabled);
    // Qt's maximum is inclusive: a model maximum of 8 lets the bar reach 7.
    m_scroll->setRange(s.min, s.enabled ? s.max - 1 : 0);
    m_scroll->setPageStep(std::max(1, s.page));
    // Set after the range, because Qt clamps the value to the range in force.
    m_scroll->setValue(m_model->firstRow);
    m_refreshing = false;
    const int n = static_cast<int>(m_labels.size());
    for (int i = 0; i < n; i++)
        showLabelText(i, i == m_hoverLabel);
    update();
}

void AnimationFieldListWidget::resizeEvent(QResizeEvent *)
{
    const int sw = m_scroll->sizeHint().width();
    m_scroll->setGeometry(width() - sw, 0, sw, height());
    // The model needs the new size before its label count and rectangles are read below.
    m_model->OnSize(width() - sw, height());
    for (QLabel *l : m_labels)
        delete l;
    m_labels.clear();
    // The old index would refer to a label that has just been deleted.
    m_hoverLabel = -1;
    for (int j = 0; j < m_model->labelCount; j++) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::number(100 + j));
        l->setWordWrap(false);
        const KeyRect r = m_model->labelRect(j);
        l->setGeometry(r.left, r.top, r.width(), r.height());
        // Mouse events fall through to this widget, whose handlers do the hovering and the clicks.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child created after its parent is visible stays hidden until shown.
        l->show();
        m_labels.push_back(l);
    }
    refresh();
}

void AnimationFieldListWidget::paintEvent(QPaintEvent *)
{
    // Rows come and go through the time line: labels and scroll bar follow.
    for (size_t i = 0; i < m_labels.size(); i++)
        showLabelText(static_cast<int>(i), static_cast<int>(i) == m_hoverLabel);
    const AnimationFieldList::Scroll &s = m_model->scrollBar();
    // Called only on a difference, since refresh() asks for another paint and would otherwise keep
    // the widget painting without end.
    if (m_scroll->isEnabled() != s.enabled || m_scroll->value() != m_model->firstRow)
        refresh();
    QPainter p(this);
    const int cw = width() - m_scroll->width();
    p.fillRect(QRect(0, 0, cw, height()), palette().button());
    p.fillRect(QRect(AnimationFieldList::LabelColumn, 0, cw - AnimationFieldList::LabelColumn, height()),
               palette().base());
    // Comes before the drawing because keys with an empty rectangle get no dot.
    m_model->LayoutKeys();
    // Rows keep their unscrolled coordinates and the painter is shifted instead: with first row 2
    // and a row height of 17, a track at 34 is drawn at 0.
    const int dy = m_model->firstRow * m_model->rowHeight();
    p.translate(0, -dy);
    for (int r = 0; r < m_model->rowCount(); r++) {
        const FieldListRow &row = m_model->row(r);
        const int L = row.track.left, R = row.track.right, T = row.track.top;
        const int h = row.track.height();
        p.setPen(palette().text().color());
        // Kept as a float so that rounding does not add up along the track; only each x is cut to
        // a whole pixel.
        const float step = static_cast<float>(R - L) / m_model->tickCount;
        for (int u = 0; static_cast<float>(u) <= m_model->tickCount; u++) {
            const int x = static_cast<int>(static_cast<float>(u) * step) + L;
            // Every fifth tick is longer: for a track 16 high it runs from T + 1 to T + 13, the
            // others from T + 3 to T + 12.
            if (u % 5 == 0)
                p.drawLine(x, T + h / 2 - h / 4 - 3, x, T + h / 2 - h / 4 - 3 + h / 2 + 4);
            else
                p.drawLine(x, T + h / 2 - h / 6 - 3, x, T + h / 2 - h / 6 - 3 + h / 3 + 4);
        }
        p.drawLine(L, T + h / 2, R, T + h / 2);
        p.setPen(Qt::NoPen);
        for (const KeyFrameKey &k : row.keys) {
            if (k.rect.isEmpty())
                continue;
            p.setBrush(k.selected ? QColor(255, 0, 0) : QColor(0, 0, 255));
            p.drawEllipse(QRect(k.rect.left + 1, k.rect.top + 1, k.rect.width() - 2, k.rect.height() - 2));
        }
    }
    // The frame belongs to the window and must not scroll with the rows.
    p.resetTransform();
    p.setPen(palette().dark().color());
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(AnimationFieldList::LabelColumn, 0, cw - AnimationFieldList::LabelColumn - 1,
                     height() - 1));
}

void AnimationFieldListWidget::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->pos();
    if (e->button() == Qt::LeftButton) {
        m_model->OnLButtonDown(pos.x(), pos.y(), keyFrameMouseFlags(e->modifiers()));
        update();
    } else if (e->button() == Qt::RightButton) {
        // The menu's action carries no row, so OnDeleteRow() relies on what the model knows from
        // this press.
        if (m_model->OnRButtonDown(pos.x(), pos.y()))
            m_menu->popup(e->globalPosition().toPoint());
    }
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so the model
// gets one OnLButtonDown and then this call.
void AnimationFieldListWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        m_model->OnLButtonDblClk(e->pos().x(), e->pos().y());
}
