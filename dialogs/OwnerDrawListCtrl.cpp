/*
 * A table whose rows carry their own selected flag, with Qt's selection switched off. The flag
 * sits in the item data of column 0; SelectItem sets it on one row and clears it on the others,
 * and the delegate reads it to colour every cell of the row. A mouse press selects first and
 * signals afterwards, so a listener already finds the new row selected.
 */
#include "dialogs/OwnerDrawListCtrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
const int SelectedRole = Qt::UserRole + 1;

// Draws a row's cells in the window or highlight colours by the row's own
// selected flag, the text 4 pixels from the cell's left edge.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // Only column 0 stores the flag, so a cell in another column has to look it up there.
        const bool selected = index.siblingAtColumn(0).data(SelectedRole).toBool();
        const QPalette &pal = option.palette;
        p->save();
        p->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        p->setFont(option.font);
        p->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data().toString());
        p->restore();
    }
};
}  // namespace

OwnerDrawListCtrl::OwnerDrawListCtrl(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // Qt's own selection would be a second state beside the flag, and the delegate does not draw
    // it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setItemDelegate(new RowDelegate(this));
    header()->setSectionsClickable(false);
    header()->setSortIndicatorShown(false);
    setColumnCount(0);
}

OwnerDrawListCtrl::~OwnerDrawListCtrl() = default;

void OwnerDrawListCtrl::InsertColumn(int column, const QString &heading, int width)
{
    // Columns are added but never shifted: column 2 on an empty list makes three columns, and an
    // existing column just gets the new heading and width.
    if (QTreeWidget::columnCount() <= column)
        QTreeWidget::setColumnCount(column + 1);
    headerItem()->setText(column, heading);
    setColumnWidth(column, width);
}

void OwnerDrawListCtrl::InsertItem(int row, const QString &text)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    // Out-of-range rows are clamped: row 9 in a list of three is appended, and a negative row goes
    // first.
    insertTopLevelItem(qBound(0, row, topLevelItemCount()), item);
}

void OwnerDrawListCtrl::SetItemText(int row, int column, const QString &text)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setText(column, text);
}

QString OwnerDrawListCtrl::GetItemText(int row, int column) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

// Taking the item hands over its ownership, hence the delete; for a row that does not exist it
// yields null and nothing happens.
void OwnerDrawListCtrl::DeleteItem(int row) { delete takeTopLevelItem(row); }

void OwnerDrawListCtrl::DeleteAllItems() { clear(); }

int OwnerDrawListCtrl::GetSelectedItem() const
{
    // SetItemSelected can flag several rows; the lowest one is reported.
    for (int r = 0; r < topLevelItemCount(); ++r)
        if (IsItemSelected(r))
            return r;
    return -1;
}

void OwnerDrawListCtrl::SelectItem(int row)
{
    // A negative row keeps the current selection, whereas a row past the end clears it.
    if (row < 0)
        return;
    for (int r = 0; r < topLevelItemCount(); ++r)
        SetItemSelected(r, r == row);
    // The flag changes in column 0 but colours the whole row, so all visible cells are repainted.
    viewport()->update();
}

bool OwnerDrawListCtrl::IsItemSelected(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item && item->data(0, SelectedRole).toBool();
}

void OwnerDrawListCtrl::SetItemSelected(int row, bool selected)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setData(0, SelectedRole, selected);
}

int OwnerDrawListCtrl::rowAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? index.row() : -1;
}

void OwnerDrawListCtrl::mousePressEvent(QMouseEvent *e)
{
    const int row = rowAt(e->position().toPoint());
    // Any button selects the row, but only the left one emits rowClicked; a press below the last
    // row does neither.
    if (row >= 0)
        SelectItem(row);
    QTreeWidget::mousePressEvent(e);
    if (row >= 0 && e->button() == Qt::LeftButton)
        emit rowClicked(row);
}

void OwnerDrawListCtrl::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTreeWidget::mouseDoubleClickEvent(e);
    const int row = rowAt(e->position().toPoint());
    if (row >= 0)
        emit rowDoubleClicked(row);
}
