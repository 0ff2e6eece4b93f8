// A report list that draws its own rows (columns of text, the system's
// highlight colours for the selected row) and keeps one selected row of its
// own, independent of the item view's current item.
#pragma once

#include <QTreeWidget>

class OwnerDrawListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit OwnerDrawListCtrl(QWidget *parent = nullptr);
    ~OwnerDrawListCtrl() override;

    // Set by the owner after inserting its columns.
    int columnCount = 0;

    // Columns: heading and width in pixels.
    void InsertColumn(int column, const QString &heading, int width);
    // Rows.
    int GetItemCount() const { return topLevelItemCount(); }
    void InsertItem(int row, const QString &text);
    void SetItemText(int row, int column, const QString &text);
    QString GetItemText(int row, int column) const;
    void DeleteItem(int row);
    void DeleteAllItems();

    // The first selected row, -1 when none.
    int GetSelectedItem() const;
    // A negative row is ignored; otherwise only row is selected.
    void SelectItem(int row);
    bool IsItemSelected(int row) const;
    void SetItemSelected(int row, bool selected);

    // The row under a point of the viewport, -1 below the last row.
    int rowAt(const QPoint &pos) const;

signals:
    // A left click on a row (after it is selected).
    void rowClicked(int row);
    void rowDoubleClicked(int row);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};
