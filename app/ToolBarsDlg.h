// The Tool Bars dialog: one row per tool bar (a click shows or hides it at
// once) and the tool-tip switch.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QListWidget;
class QListWidgetItem;

class ToolBarsDlg : public QDialog {
    Q_OBJECT
public:
    enum Row { RowStandard, RowGeometry, RowCommon, RowSensor, RowGroup, RowMode, RowKeyFrame };

    explicit ToolBarsDlg(QWidget *parent = nullptr);

    // Filled before the dialog runs.
    int visible[7] = {};
    int showToolTips = 1;
    bool keyFrameMode = false;
    // Shows or hides the bar of a row at once.
    std::function<void(int row, bool show)> applyRow;

    void OnInitDialog();
    // A click on a row; rows that do not apply in this mode do nothing.
    void toggleRow(int row);
    static const char *rowName(int row);

private:
    void onItemClicked(QListWidgetItem *item);
    QListWidget *m_list;
    QCheckBox *m_toolTips;
};
