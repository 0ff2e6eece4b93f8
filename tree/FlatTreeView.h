// A view of a flat list of rows of one height: a tree's rows as its owner
// lays them out, each row drawing its own branches. Laying the rows out,
// scrolling and finding a row take the same time however many rows there
// are: the view keeps nothing for each row.
#pragma once

#include <QAbstractItemView>

#include <utility>

class FlatTreeView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit FlatTreeView(QWidget *parent = nullptr);

    // The width of one level of a tree's branches.
    int indentation() const { return m_indent; }
    // The height of every row (measured from the first).
    int rowHeight() const;

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void doItemsLayout() override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Draws one row: its background and its item through the delegate.
    virtual void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

private:
    int rowCount() const;
    // The rows that fit whole in the viewport (at least one).
    int rowsShown() const;
    QModelIndex row(int r) const;
    // The rectangle of row `r` in the viewport.
    QRect rowRect(int r) const;
    // The first and last rows met by the viewport's lines `top` to `bottom`
    // (first > last for none).
    std::pair<int, int> rowsAcross(int top, int bottom) const;
    void setHover(int r);

    int m_indent;
    mutable int m_rowHeight = 0;   // 0 until measured
    int m_hover = -1;              // the row under the pointer
};
