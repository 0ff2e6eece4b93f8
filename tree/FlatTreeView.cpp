/*
 * Shows the rows directly under the view's root index as a flat list, with every row given the
 * height of the first one, so that positions and row numbers convert into each other by plain
 * arithmetic. Painting, hit testing, selection and scrolling all rest on that one cached height
 * and on the scroll bar's offset in pixels. A new layout drops the cached height, and the next
 * call that needs it measures again. The scroll bar counts rows or pixels depending on the scroll
 * mode, and the offset method hides the difference from the other code.
 */
#include "tree/FlatTreeView.h"

#include <QAbstractItemModel>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

FlatTreeView::FlatTreeView(QWidget *parent)
    : QAbstractItemView(parent), m_indent(style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this))
{
    // Makes Qt send the viewport the hover events that viewportEvent turns into the hovered row.
    viewport()->setAttribute(Qt::WA_Hover);
}

int FlatTreeView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

QModelIndex FlatTreeView::row(int r) const { return model() ? model()->index(r, 0, rootIndex()) : QModelIndex(); }

int FlatTreeView::rowHeight() const
{
    if (m_rowHeight > 0)
        return m_rowHeight;
    int height = std::max(iconSize().height(), fontMetrics().height()) + 2;
    if (const QModelIndex first = row(0); first.isValid()) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // At least 1, because other methods divide by this height.
        height = std::max(1, itemDelegateForIndex(first)->sizeHint(option, first).height());
        m_rowHeight = height;
    }
    return height;
}

// Whole rows that fit, but at least one so that paging still moves: a viewport of 110 pixels with
// rows of 20 gives 5.
int FlatTreeView::rowsShown() const { return std::max(1, viewport()->height() / rowHeight()); }

QRect FlatTreeView::rowRect(int r) const
{
    const int h = rowHeight();
    return QRect(-horizontalOffset(), r * h - verticalOffset(), viewport()->width(), h);
}

// First and last row touched by a span of viewport pixels, both inclusive; first > last means
// none, as in an empty model. With rows of 20 and an offset of 40, the span 10 to 59 gives rows 2
// to 4.
std::pair<int, int> FlatTreeView::rowsAcross(int top, int bottom) const
{
    const int h = rowHeight();
    const int offset = verticalOffset();
    // Integer division rounds towards zero, so a span just above the first row would otherwise
    // count as row 0.
    if (bottom + offset < 0)
        return {0, -1};
    return {std::max(0, (top + offset) / h), std::min(rowCount() - 1, (bottom + offset) / h)};
}

QRect FlatTreeView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || index.column() != 0)
        return QRect();
    return rowRect(index.row());
}

QModelIndex FlatTreeView::indexAt(const QPoint &point) const
{
    const int y = point.y() + verticalOffset();
    if (y < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return QModelIndex();
    // A point under the last row yields what the model returns for a row number past its end.
    return row(y / rowHeight());
}

void FlatTreeView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The scroll bar's range follows the rows given so far.
    executeDelayedItemsLayout();
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    QScrollBar *bar = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        // Here the bar's value is the top row's number. With 5 rows shown and a value of 3, rows 3
        // to 7 are visible; EnsureVisible for row 8 sets 4, the smallest move that brings it in.
        const int shown = rowsShown();
        const int r = index.row();
        switch (hint) {
        case PositionAtTop: bar->setValue(r); break;
        case PositionAtBottom: bar->setValue(r - shown + 1); break;
        case PositionAtCenter: bar->setValue(r - (shown - 1) / 2); break;
        case EnsureVisible:
            if (r < bar->value())
                bar->setValue(r);
            else if (r >= bar->value() + shown)
                bar->setValue(r - shown + 1);
            break;
        }
        return;
    }
    // Back from viewport to content coordinates, which are what the bar counts in this mode.
    const int top = rect.top() + verticalOffset();
    const int height = viewport()->height();
    switch (hint) {
    case PositionAtTop: bar->setValue(top); break;
    case PositionAtBottom: bar->setValue(top + rect.height() - height); break;
    case PositionAtCenter: bar->setValue(top - (height - rect.height()) / 2); break;
    case EnsureVisible:
        if (rect.top() < 0)
            bar->setValue(top);
        else if (rect.bottom() >= height)
            bar->setValue(top + rect.height() - height);
        break;
    }
}

void FlatTreeView::doItemsLayout()
{
    // Cleared before the base class lays out, since that leads to updateGeometries, which needs
    // the new height.
    m_rowHeight = 0;
    QAbstractItemView::doItemsLayout();
}

void FlatTreeView::updateGeometries()
{
    const int rows = rowCount();
    const int h = rowHeight();
    QScrollBar *bar = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        const int shown = rowsShown();
        bar->setSingleStep(1);
        bar->setPageStep(shown);
        // The last value puts the final row at the bottom: 12 rows with 5 shown give 0 to 7.
        bar->setRange(0, std::max(0, rows - shown));
    } else {
        const int height = viewport()->height();
        bar->setSingleStep(h);
        bar->setPageStep(height);
        bar->setRange(0, std::max(0, rows * h - height));
    }
    // The rows are as wide as the view.
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

int FlatTreeView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int FlatTreeView::verticalOffset() const
{
    // Always in pixels: per item, a value of 3 with rows of 20 gives 60.
    const int value = verticalScrollBar()->value();
    return verticalScrollMode() == ScrollPerItem ? value * rowHeight() : value;
}

bool FlatTreeView::isIndexHidden(const QModelIndex &) const { return false; }

QModelIndex FlatTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0)
        return QModelIndex();
    const QModelIndex current = currentIndex();
    // Without a current row, any cursor key goes to the first one.
    if (!current.isValid())
        return row(0);
    int r = current.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: r--; break;
    case MoveDown:
    case MoveNext: r++; break;
    case MovePageUp: r -= rowsShown(); break;
    case MovePageDown: r += rowsShown(); break;
    case MoveHome: r = 0; break;
    case MoveEnd: r = rows - 1; break;
    case MoveLeft:
    case MoveRight: break;
    }
    // Steps past either end stop at the first or last row; left and right keep the current one.
    return row(std::clamp(r, 0, rows - 1));
}

void FlatTreeView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    // A rectangle dragged upwards can have a negative height. Its horizontal extent plays no part,
    // as whole rows are selected.
    const QRect area = rect.normalized();
    const auto [first, last] = rowsAcross(area.top(), area.bottom());
    QItemSelection selection;
    if (first <= last)
        selection.select(row(first), row(last));
    // An empty selection is passed on too, so that a command with the Clear flag still deselects.
    selectionModel()->select(selection, command);
}

QRegion FlatTreeView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        // The rows of a range are adjacent, so one rectangle from the first to the last covers
        // them, clipped to the viewport.
        const QRect top = visualRect(row(range.top()));
        const QRect bottom = visualRect(row(range.bottom()));
        region += QRect(top.topLeft(), bottom.bottomRight()).intersected(shown);
    }
    return region;
}

// Repaints everything instead of shifting pixels by the given distance, which counts rows in
// per-item mode.
void FlatTreeView::scrollContentsBy(int, int)
{
    updateEditorGeometries();
    viewport()->update();
}

void FlatTreeView::paintEvent(QPaintEvent *event)
{
    const auto [first, last] = rowsAcross(event->rect().top(), event->rect().bottom());
    if (first > last)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The states that differ by row or window are stripped here and set again for each row, so
    // none carries over from the widget.
    const QStyle::State base = option.state & ~(QStyle::State_Selected | QStyle::State_HasFocus |
                                                QStyle::State_MouseOver | QStyle::State_Active |
                                                QStyle::State_Enabled);
    const QModelIndex current = currentIndex();
    const QItemSelectionModel *selected = selectionModel();
    const bool enabled = isEnabled();
    const bool active = isActiveWindow();
    if (!active)
        option.palette.setCurrentColorGroup(QPalette::Inactive);
    for (int r = first; r <= last; r++) {
        const QModelIndex index = row(r);
        QStyleOptionViewItem o = option;
        o.rect = rowRect(r);
        o.state = base;
        if (enabled)
            o.state |= QStyle::State_Enabled;
        if (active)
            o.state |= QStyle::State_Active;
        if (selected && selected->isSelected(index))
            o.state |= QStyle::State_Selected;
        if (index == current && hasFocus())
            o.state |= QStyle::State_HasFocus;
        if (r == m_hover)
            o.state |= QStyle::State_MouseOver;
        drawRow(&painter, o, index);
    }
}

void FlatTreeView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, painter, this);
    itemDelegateForIndex(index)->paint(painter, option, index);
}

// Takes -1 for no row. Both the row left and the row entered are repainted; moves within one row
// cost nothing.
void FlatTreeView::setHover(int r)
{
    if (r == m_hover)
        return;
    for (int changed : {m_hover, r})
        if (changed >= 0)
            viewport()->update(rowRect(changed));
    m_hover = r;
}

bool FlatTreeView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QModelIndex index = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        setHover(index.isValid() ? index.row() : -1);
        break;
    }
    case QEvent::HoverLeave:
    case QEvent::Leave: setHover(-1); break;
    default: break;
    }
    // The base class still gets every event, hover ones included.
    return QAbstractItemView::viewportEvent(event);
}

void FlatTreeView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Both font and style can change the delegate's size hint, so the height is dropped before
        // the base class reacts.
        m_rowHeight = 0;
        if (event->type() == QEvent::StyleChange)
            m_indent = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
    }
    QAbstractItemView::changeEvent(event);
}
